corvexa_include(${CMAKE_CURRENT_LIST_DIR}/vector_tests.cmake)
corvexa_include(${CMAKE_CURRENT_LIST_DIR}/bitmap_tests.cmake)
