corvexa_qtest(test_ui_output SOURCES ui/output/output_dialog_test.cpp cli/run_cli.cpp)
target_compile_definitions(test_ui_output PRIVATE CORVEXA_CLI="$<TARGET_FILE:corvexa-cli>")
add_dependencies(test_ui_output corvexa-cli dravikon)
