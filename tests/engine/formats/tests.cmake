include(${CMAKE_CURRENT_LIST_DIR}/vector_tests.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_tests.cmake OPTIONAL)
