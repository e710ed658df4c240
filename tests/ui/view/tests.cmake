corvexa_qtest(test_ui_view SOURCES ui/view/view_widget_test.cpp)
corvexa_qtest(test_ui_view_tools SOURCES ui/view/view_tools_widget_test.cpp)
corvexa_qtest(test_ui_view_cache SOURCES ui/view/view_cache_test.cpp)
