corvexa_qtest(test_ui_app SOURCES ui/app/startup_test.cpp)
