# The commands of corvexa-cli (main.cpp is the program's own).
set(CORVEXA_SOURCES
  cli_context.cpp
  document_json.cpp
  json_number.cpp
  cmd_version.cpp
  cmd_open.cpp
  cmd_save.cpp
  job_options.cpp
  cmd_job.cpp
  link_run.cpp
  cmd_gcode.cpp
  cmd_send.cpp
  cmd_machine.cpp
  param_sets.cpp
  cmd_params.cpp
  cmd_presets.cpp
)
