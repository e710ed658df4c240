corvexa_gtest(test_file_io SOURCES engine/util/file_io_test.cpp engine/util/cores_test.cpp)
corvexa_gtest(test_shares SOURCES engine/util/shares_test.cpp)
corvexa_gtest(test_number_text SOURCES engine/util/number_text_test.cpp)
