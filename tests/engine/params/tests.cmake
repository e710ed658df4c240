corvexa_gtest(test_params SOURCES engine/params/param_fields_test.cpp engine/params/plt_sheet_test.cpp engine/params/picture_sheets_test.cpp engine/params/sheet_results_test.cpp
              engine/params/laser_fields_model_test.cpp
              engine/params/image_fields_test.cpp engine/params/presets_test.cpp engine/params/speed_units_test.cpp
              engine/params/precision_model_test.cpp)
