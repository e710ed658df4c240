corvexa_qtest(test_ui_machine SOURCES ui/machine/machine_dlg_test.cpp link/pty_controller.cpp)
add_dependencies(test_ui_machine dravikon)
