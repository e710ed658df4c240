list(APPEND CORVEXA_SOURCES
  plt_reader.cpp
  path_cleanup.cpp
  stitch_reader.cpp
)
