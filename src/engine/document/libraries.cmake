target_link_libraries(engine PUBLIC ${CMAKE_DL_LIBS})
