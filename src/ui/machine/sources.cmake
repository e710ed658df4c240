set(CORVEXA_SOURCES machine_dlg.cpp machine_dlg_ops.cpp)
