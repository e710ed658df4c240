corvexa_gtest(test_vector_formats SOURCES
  engine/formats/plt_reader_test.cpp
  engine/formats/path_cleanup_test.cpp
  engine/formats/stitch_reader_test.cpp
  engine/formats/dxf_reader_test.cpp
  engine/formats/dxf_parse_test.cpp
)
