set(CORVEXA_SOURCES machine_dlg.cpp)
