set(CORVEXA_SOURCES dialog_controls.cpp link_dispatcher.cpp)
