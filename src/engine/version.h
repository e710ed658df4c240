#pragma once

// The program's version and the edition text shown when no "edition" file exists.
inline constexpr const char* kCorvexaVersion = "3.002";
inline constexpr const char* kDefaultEdition = "Corvexa 3.002";
