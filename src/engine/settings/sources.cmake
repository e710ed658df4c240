set(CORVEXA_SOURCES data_dir.cpp interface_msg.cpp reg_msg.cpp reg_msg_extra.cpp startup.cpp)
