set(CORVEXA_SOURCES precision_dialog.cpp dxf_output_dialog.cpp sheet_widgets.cpp sheet_frame.cpp plt_sheet.cpp preset_dialog.cpp
    whole_sheet.cpp group_sheet.cpp laser_fields_box.cpp image_page.cpp images/params.qrc)
