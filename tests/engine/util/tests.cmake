corvexa_gtest(test_file_io SOURCES engine/util/file_io_test.cpp engine/util/cores_test.cpp)
