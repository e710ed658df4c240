list(APPEND GUI_SOURCES text_outline_qt.cpp)
