corvexa_gtest(test_job SOURCES engine/job/vector_prep_test.cpp engine/job/raster_test.cpp engine/job/job_run_test.cpp
              engine/job/job_test_util.cpp)
corvexa_gtest(test_image_modes SOURCES engine/job/image_modes_test.cpp engine/job/photo_sweep_test.cpp)
