corvexa_qtest(test_ui_dialog SOURCES ui/dialog/link_dispatcher_test.cpp)
