set(CORVEXA_SOURCES view_model.cpp view_paint.cpp view_zoom.cpp)
