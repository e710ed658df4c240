set(CORVEXA_SOURCES tool_hits.cpp rubber_band.cpp arrow_tool.cpp line_tool.cpp rectangle_tool.cpp zoom_tool.cpp adjust_rect_tool.cpp adjust_line_tool.cpp)
