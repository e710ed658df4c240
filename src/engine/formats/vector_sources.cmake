list(APPEND CORVEXA_SOURCES
  plt_reader.cpp
  path_cleanup.cpp
  stitch_reader.cpp
  dxf/dxf_reader.cpp
  dxf/dxf_parse.cpp
  dxf/dxf_convert.cpp
  dxf/dxf_geometry.cpp
  dxf/dxf_text.cpp
  svg_reader.cpp
  svg_plan.cpp
)
