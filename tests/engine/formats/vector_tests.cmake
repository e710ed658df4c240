corvexa_gtest(test_vector_formats SOURCES
  engine/formats/plt_reader_test.cpp
  engine/formats/path_cleanup_test.cpp
  engine/formats/stitch_reader_test.cpp
  engine/formats/dxf_reader_test.cpp
  engine/formats/dxf_parse_test.cpp
)
corvexa_gtest(test_svg SOURCES engine/formats/svg_reader_test.cpp LIBS gui_support)
