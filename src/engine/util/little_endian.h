// Little-endian field access in byte buffers.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline uint64_t GetU64(const uint8_t* p) { return GetU32(p) | (static_cast<uint64_t>(GetU32(p + 4)) << 32); }
inline float GetF32(const uint8_t* p) { uint32_t u = GetU32(p); float f; std::memcpy(&f, &u, 4); return f; }
inline double GetF64(const uint8_t* p) { uint64_t u = GetU64(p); double d; std::memcpy(&d, &u, 8); return d; }

inline void PutU16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
inline void PutU64(uint8_t* p, uint64_t v) { PutU32(p, static_cast<uint32_t>(v)); PutU32(p + 4, static_cast<uint32_t>(v >> 32)); }
inline void PutF32(uint8_t* p, float f) { uint32_t u; std::memcpy(&u, &f, 4); PutU32(p, u); }
inline void PutF64(uint8_t* p, double d) { uint64_t u; std::memcpy(&u, &d, 8); PutU64(p, u); }
