corvexa_gtest(test_text SOURCES engine/text/interface_text_test.cpp)
