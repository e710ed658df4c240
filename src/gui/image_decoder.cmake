list(APPEND GUI_SOURCES image_decoder_qt.cpp)
