set(CORVEXA_SOURCES param_fields.cpp)
