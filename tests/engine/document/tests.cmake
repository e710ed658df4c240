corvexa_gtest(test_document SOURCES engine/document/param_store_test.cpp)
corvexa_gtest(test_open_document SOURCES engine/document/open_document_test.cpp)
