corvexa_gtest(test_document SOURCES engine/document/param_store_test.cpp engine/document/shared_store_test.cpp engine/document/doc_changes_test.cpp)
corvexa_gtest(test_open_document SOURCES engine/document/open_document_test.cpp)
# With the picture decoder and SVG renderer the program installs.
corvexa_gtest(test_reader_rules SOURCES engine/document/reader_rules_test.cpp LIBS gui_support)
corvexa_gtest(test_bitmap_document SOURCES engine/document/bitmap_document_test.cpp engine/document/record_extras_test.cpp)
