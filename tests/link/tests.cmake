corvexa_gtest(test_link
  SOURCES link/link_jobs.cpp link/pty_controller.cpp link/gcode_writer_test.cpp link/grbl_streamer_test.cpp link/grbl_protocol_test.cpp
          link/machine_profile_test.cpp link/path_order_test.cpp
          link/link_service_test.cpp link/controller_states_test.cpp link/sim_answers_test.cpp link/loader_test.cpp link/time_estimate_test.cpp
          link/motion_test.cpp link/laser_fields_test.cpp link/network_test.cpp link/port_list_test.cpp link/machines_test.cpp
          link/work_area_test.cpp link/run_control_test.cpp link/power_range_test.cpp link/jog_bound_test.cpp link/program_check_test.cpp
  LIBS dravikon_core)
add_dependencies(test_link dravikon)
# Not a test: holds a jog until it is killed (jog_bound_test).
add_executable(jog_child link/jog_child.cpp)
target_link_libraries(jog_child PRIVATE dravikon_core corvexa_layout)
corvexa_warnings(jog_child)
add_dependencies(test_link jog_child)
target_compile_definitions(test_link PRIVATE CORVEXA_JOG_CHILD="$<TARGET_FILE:jog_child>")
