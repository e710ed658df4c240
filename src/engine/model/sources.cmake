set(CORVEXA_SOURCES pen_list.cpp)
