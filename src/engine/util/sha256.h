// SHA-256 (FIPS 180-4) of a byte buffer, as lower-case hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string Sha256Hex(const uint8_t* pData, size_t nBytes);
