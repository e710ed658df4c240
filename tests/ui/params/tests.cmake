corvexa_qtest(test_import_dialogs SOURCES ui/params/import_dialogs_test.cpp)
