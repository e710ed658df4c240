set(CORVEXA_SOURCES param_fields.cpp record_extras.cpp presets.cpp preset_dlg_model.cpp page_controls.cpp plt_sheet_model.cpp whole_sheet_model.cpp group_sheet_model.cpp sheet_results.cpp)
