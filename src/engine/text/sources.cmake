set(CORVEXA_SOURCES interface_text.cpp builtin_texts.cpp added_texts.cpp file_reason.cpp language_choice.cpp shipped_translations.cpp
    texts_window.cpp texts_machine.cpp texts_output.cpp texts_tools.cpp texts_sheets.cpp texts_formats.cpp
    texts_laser.cpp texts_image.cpp texts_presets.cpp texts_run.cpp
    texts_motion.cpp texts_ports.cpp texts_checks.cpp texts_welcome.cpp)
