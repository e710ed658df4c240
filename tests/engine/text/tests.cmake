corvexa_gtest(test_text SOURCES engine/text/interface_text_test.cpp engine/text/shipped_translations_test.cpp
              engine/text/language_choice_test.cpp)
