include(${CMAKE_CURRENT_LIST_DIR}/vector_formats.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_formats.cmake OPTIONAL)
