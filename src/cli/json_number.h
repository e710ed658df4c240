// Doubles in the text the JSON library's serializer gives them (its Grisu2 digits
// and its layout: "12.0", "0.001", "1e+20"), produced faster than its own
// conversion, byte for byte the same.
#pragma once

// Room a call may write into, bytes.
constexpr int kJsonDoubleRoom = 32;

// Writes the finite v at p (at most kJsonDoubleRoom bytes) and returns the end.
char* WriteJsonDouble(char* p, double v);
