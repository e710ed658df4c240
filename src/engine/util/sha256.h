// SHA-256 of a byte buffer, as lower-case hex (libcrypto).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string Sha256Hex(const uint8_t* pData, size_t nBytes);
