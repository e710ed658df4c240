set(CORVEXA_SOURCES
  dxf_reader.cpp
  dxf_parse.cpp
  dxf_convert.cpp
  dxf_geometry.cpp
  dxf_text.cpp
  dxf_colors.cpp
)
