list(APPEND GUI_SOURCES svg_renderer_qt.cpp)
