set(CORVEXA_SOURCES corvexa_view.cpp qt_canvas.cpp view_renderer.cpp view_cache.cpp view_tool_commands.cpp view_machine_commands.cpp
    view_output_commands.cpp view_zoom_commands.cpp view_sheet_commands.cpp view_print.cpp view_ruler.cpp cursors/cursors.qrc)
