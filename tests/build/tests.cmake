# The build itself: a listed file that is missing fails the configure with its name.
add_test(NAME ConfigureNamesMissingFile
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build/missing_source_test.sh ${CMAKE_SOURCE_DIR})
