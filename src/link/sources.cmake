# The link's parts (dravikon.cpp, the C entry points, is the shared library's own).
set(CORVEXA_SOURCES
  machine_profile.cpp
  program.cpp
  path_order.cpp
  gcode_writer.cpp
  grbl_streamer.cpp
  grbl_protocol.cpp
  serial_port.cpp
  sim_controller.cpp
  grbl_session.cpp
  time_estimate.cpp
  link_service.cpp
  job_file.cpp
  program_check.cpp
  machine_commands.cpp
  link_motion.cpp
)
