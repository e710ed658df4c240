corvexa_qtest(test_import_dialogs SOURCES ui/params/import_dialogs_test.cpp)
corvexa_qtest(test_sheets SOURCES ui/params/sheets_test.cpp)
add_dependencies(test_sheets corvexa-cli)
corvexa_qtest(test_stored_fields SOURCES ui/params/stored_fields_test.cpp)
