corvexa_gtest(test_model SOURCES engine/model/pen_list_test.cpp engine/model/geometry_test.cpp
  engine/model/node_pool_test.cpp)

