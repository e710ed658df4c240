# corvexa_fuzz(NAME SOURCE [LIBS ...]): with CORVEXA_FUZZ_MODE "libfuzzer" a libFuzzer
# program fuzz_NAME; in the test build a replay program that runs every file of
# tests/fixtures/fuzz/NAME/ through the same entry point (registered with CTest).
function(corvexa_fuzz name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(src ${CMAKE_SOURCE_DIR}/fuzz/${source})
  if(CORVEXA_FUZZ_MODE STREQUAL "libfuzzer")
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE engine ${ARG_LIBS})
  else()
    add_executable(replay_${name} ${src} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(replay_${name} PRIVATE engine ${ARG_LIBS})
    add_test(NAME fuzz_replay_${name} COMMAND replay_${name} ${CMAKE_SOURCE_DIR}/tests/fixtures/fuzz/${name})
  endif()
endfunction()
corvexa_fuzz(bmp fuzz_bmp.cpp)
corvexa_fuzz(project fuzz_project.cpp)
