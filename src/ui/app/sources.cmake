set(CORVEXA_SOURCES corvexa_app.cpp main_frame.cpp child_frame.cpp about_dlg.cpp menus.cpp ui_prompts.cpp save_filter.cpp lock_keys.cpp quit_signals.cpp
    caption_fit.cpp window_commands.cpp window_list_dlg.cpp print_commands.cpp qt_translations.cpp test_card_dlg.cpp
    icons/icons.qrc)
