set(CORVEXA_SOURCES machine_dlg_model.cpp library_machine_link.cpp)
