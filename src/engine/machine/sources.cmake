set(CORVEXA_SOURCES machine_dlg_model.cpp machine_ops_model.cpp library_machine_link.cpp frame_box.cpp port_choice.cpp)
