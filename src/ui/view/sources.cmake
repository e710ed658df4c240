set(CORVEXA_SOURCES corvexa_view.cpp qt_canvas.cpp view_output_commands.cpp)
