corvexa_gtest(test_document SOURCES engine/document/param_store_test.cpp)
