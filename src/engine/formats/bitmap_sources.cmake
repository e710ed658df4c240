list(APPEND CORVEXA_SOURCES bmp_file.cpp plt_writer.cpp project_file.cpp image_decoder.cpp pcx_file.cpp)
