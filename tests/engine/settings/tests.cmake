corvexa_gtest(test_settings SOURCES engine/settings/settings_test.cpp engine/settings/store_lock_test.cpp)
