include(${CMAKE_CURRENT_LIST_DIR}/vector_sources.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/bitmap_sources.cmake OPTIONAL)
