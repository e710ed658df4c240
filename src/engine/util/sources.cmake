set(CORVEXA_SOURCES cores.cpp file_io.cpp sha256.cpp shares.cpp text_buffer.cpp)
