// The millimetres per second shown beside the sheets' speeds in metres per minute.
#include "engine/params/speed_units.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(SpeedUnits, MetresPerMinuteAsTheMachineGetsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.6", "10.0"}, {"6", "100.0"},    {"1", "16.7"},   {"1,5", "16.7"},  // the field reads up to the comma
        {"0", "0.0"},    {"-3", "0.0"},     {"abc", "0.0"},  {" 12.5", "208.3"},
        {"", ""},        {"   ", ""},        {"3e1", "500.0"},
    };
    for (const auto& [text, mmps] : cases) EXPECT_EQ(SpeedMmPerSecondText(text), mmps) << text;
    // Never the user's decimal comma.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(SpeedMmPerSecondText("0.6"), "10.0");
        std::setlocale(LC_NUMERIC, "C");
    }
}
