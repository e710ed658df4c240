corvexa_gtest(test_params SOURCES engine/params/param_fields_test.cpp)
