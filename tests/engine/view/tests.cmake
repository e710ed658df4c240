corvexa_gtest(test_view SOURCES engine/view/view_test.cpp engine/view/paint_test.cpp)
