include(${CMAKE_CURRENT_LIST_DIR}/vector_libraries.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_libraries.cmake OPTIONAL)
