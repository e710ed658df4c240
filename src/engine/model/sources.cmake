set(CORVEXA_SOURCES pen_list.cpp node_pool.cpp)
