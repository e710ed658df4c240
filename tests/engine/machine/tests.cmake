corvexa_gtest(test_machine_model
  SOURCES engine/machine/machine_dlg_model_test.cpp engine/machine/machine_ops_model_test.cpp
          engine/machine/frame_box_test.cpp engine/machine/port_choice_test.cpp
  LIBS dravikon_core)
