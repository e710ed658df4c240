# The installed program: cmake --install into a temporary prefix, then run from there.
# link_without_folder: a caller of the installed link that names no data folder.
add_executable(link_without_folder install/link_without_folder.cpp)
target_link_libraries(link_without_folder PRIVATE corvexa_layout ${CMAKE_DL_LIBS})
corvexa_warnings(link_without_folder)
add_test(NAME InstallIntoPrefix
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh ${CMAKE_BINARY_DIR} ${CORVEXA_FIXTURES}
                 $<TARGET_FILE:link_without_folder>)
set_tests_properties(InstallIntoPrefix PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
