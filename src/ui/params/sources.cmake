set(CORVEXA_SOURCES precision_dialog.cpp dxf_output_dialog.cpp)
