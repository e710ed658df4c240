corvexa_include(${CMAKE_CURRENT_LIST_DIR}/vector_formats.cmake)
corvexa_include(${CMAKE_CURRENT_LIST_DIR}/bitmap_formats.cmake)
