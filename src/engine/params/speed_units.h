// Speeds as operators of other laser programs read them: the sheets keep metres per
// minute, and show beside each speed the millimetres per second the machine is given.
#pragma once

#include <string>
#include <string_view>

// The speed a speed edit's text stores (metres per minute, read as the field reads it,
// a negative value giving 0) in millimetres per second as the job hands it to the
// machine, with one decimal and without the user's locale: "0.6" gives "10.0", "1,5"
// gives "16.7" (the field reads up to the comma); "" for an empty text.
std::string SpeedMmPerSecondText(std::string_view strMetresPerMinute);
