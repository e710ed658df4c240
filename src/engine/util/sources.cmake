set(CORVEXA_SOURCES file_io.cpp sha256.cpp)
