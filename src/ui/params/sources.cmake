set(CORVEXA_SOURCES precision_dlg.cpp dxf_output_dlg.cpp sheet_widgets.cpp sheet_frame.cpp plt_sheet.cpp preset_dlg.cpp
    whole_sheet.cpp group_sheet.cpp laser_fields_box.cpp image_page.cpp images/params.qrc)
