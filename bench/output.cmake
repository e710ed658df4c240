# Output: the running-time estimate, the job preview, the copies preview and the
# user-interface thread while a picture job builds. Its own main (a QApplication).
if(TARGET corvexa_ui)
  add_executable(bench_output output_bench.cpp)
  target_link_libraries(bench_output PRIVATE corvexa_ui dravikon_core benchmark::benchmark)
  target_include_directories(bench_output PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  corvexa_warnings(bench_output)
  add_dependencies(bench_output dravikon)
endif()
