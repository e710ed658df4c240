corvexa_qtest(test_import_dialogs SOURCES ui/params/import_dialogs_test.cpp)
corvexa_qtest(test_sheets SOURCES ui/params/sheets_test.cpp)
add_dependencies(test_sheets corvexa-cli)
corvexa_qtest(test_presets_dialog SOURCES ui/params/presets_dialog_test.cpp)
