set(CORVEXA_SOURCES interface_text.cpp builtin_texts.cpp)
