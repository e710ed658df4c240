set(CORVEXA_SOURCES
  gui_support.cpp
  image_decoder_qt.cpp
  text_outline_qt.cpp
  svg_renderer_qt.cpp
)
