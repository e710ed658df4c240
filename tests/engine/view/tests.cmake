corvexa_gtest(test_view SOURCES engine/view/view_test.cpp engine/view/paint_test.cpp engine/view/tools_test.cpp engine/view/selection_edits_test.cpp engine/view/view_zoom_test.cpp)
