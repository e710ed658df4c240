corvexa_gtest(test_output SOURCES engine/output/output_model_test.cpp engine/output/copies_model_test.cpp
              engine/output/path_edit_model_test.cpp engine/output/job_preview_test.cpp
              engine/output/job_progress_test.cpp)
