corvexa_gtest(test_file_io SOURCES engine/util/file_io_test.cpp engine/util/cores_test.cpp)
corvexa_gtest(test_shares SOURCES engine/util/shares_test.cpp)
