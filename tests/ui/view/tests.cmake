corvexa_qtest(test_ui_view SOURCES ui/view/view_widget_test.cpp)
