corvexa_qtest(test_ui_app SOURCES ui/app/startup_test.cpp)

# Not a test: renders the window to PNGs for a look (scripts/screenshot.sh).
add_executable(corvexa_screenshot ui/app/screenshot_main.cpp)
target_link_libraries(corvexa_screenshot PRIVATE corvexa_ui test_support)
corvexa_warnings(corvexa_screenshot)
corvexa_qtest(test_ui_save SOURCES ui/app/save_command_test.cpp)
corvexa_gtest(test_ui_quit_signals SOURCES ui/app/quit_signals_test.cpp)
target_compile_definitions(test_ui_quit_signals PRIVATE CORVEXA_PROGRAM="$<TARGET_FILE:corvexa>")
add_dependencies(test_ui_quit_signals corvexa)
corvexa_qtest(test_ui_window SOURCES ui/app/window_test.cpp)

# Not a test: screenshots of the window, its menus and dialogs under a real X server
# (scripts/window-screens.sh).
add_executable(corvexa_window_screens ui/app/window_screens.cpp)
target_link_libraries(corvexa_window_screens PRIVATE corvexa_ui)
corvexa_warnings(corvexa_window_screens)
corvexa_qtest(test_ui_save_changes SOURCES ui/app/save_changes_test.cpp)
corvexa_qtest(test_ui_test_card SOURCES ui/app/test_card_dlg_test.cpp)
