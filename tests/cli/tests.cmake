# A test program that runs corvexa-cli: corvexa_cli_test(NAME SOURCES a.cpp LIBS x DEPENDS y).
# Each gets run_cli.cpp, cli_core and the path of the built program.
function(corvexa_cli_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  corvexa_gtest(${name} SOURCES ${ARG_SOURCES} cli/run_cli.cpp LIBS cli_core ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE CORVEXA_CLI="$<TARGET_FILE:corvexa-cli>")
  add_dependencies(${name} corvexa-cli ${ARG_DEPENDS})
endfunction()

corvexa_cli_test(test_cli SOURCES cli/cli_test.cpp cli/document_json_test.cpp cli/json_number_test.cpp)
corvexa_cli_test(test_cli_bitmap SOURCES cli/bitmap_cli_test.cpp)
corvexa_cli_test(test_cli_open_vector SOURCES cli/open_vector_cli_test.cpp)
corvexa_cli_test(test_cli_job SOURCES cli/job_cli_test.cpp)
corvexa_cli_test(test_cli_link SOURCES cli/link_cli_test.cpp cli/machine_cli_test.cpp link/pty_controller.cpp
  LIBS dravikon_core DEPENDS dravikon)
corvexa_cli_test(test_cli_bad_input SOURCES cli/bad_input_cli_test.cpp DEPENDS dravikon)
corvexa_cli_test(test_cli_params SOURCES cli/params_cli_test.cpp cli/laser_cli_test.cpp DEPENDS dravikon)
corvexa_cli_test(test_cli_checks SOURCES cli/checks_cli_test.cpp LIBS dravikon_core DEPENDS dravikon)
corvexa_cli_test(test_cli_photo SOURCES cli/photo_cli_test.cpp DEPENDS dravikon)
corvexa_cli_test(test_cli_project SOURCES cli/project_cli_test.cpp)
corvexa_cli_test(test_cli_presets SOURCES cli/presets_cli_test.cpp)
corvexa_cli_test(test_cli_material_test SOURCES cli/material_test_cli_test.cpp DEPENDS dravikon)
