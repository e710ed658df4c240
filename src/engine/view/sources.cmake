set(CORVEXA_SOURCES view_model.cpp view_paint.cpp polygon_region.cpp selection_edits.cpp view_tools.cpp plot_commands.cpp view_commands.cpp view_zoom.cpp view_measure.cpp)
