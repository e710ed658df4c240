set(CORVEXA_SOURCES corvexa_view.cpp qt_canvas.cpp view_sheet_commands.cpp)
