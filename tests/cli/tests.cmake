corvexa_gtest(test_cli SOURCES cli/cli_test.cpp cli/run_cli.cpp LIBS cli_core)
target_compile_definitions(test_cli PRIVATE CORVEXA_CLI="$<TARGET_FILE:corvexa-cli>")
add_dependencies(test_cli corvexa-cli)
