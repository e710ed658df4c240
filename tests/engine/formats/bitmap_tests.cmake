corvexa_gtest(test_bitmap_formats SOURCES engine/formats/bmp_file_test.cpp engine/formats/plt_writer_test.cpp
              engine/formats/project_file_test.cpp
              engine/formats/pcx_file_test.cpp)
