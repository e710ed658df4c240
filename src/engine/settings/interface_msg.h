// "InterfaceMsg": the 68-byte record of dialog settings, seventeen 32-bit
// little-endian words.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

enum class InterfaceWord : int {
    Mirror = 0,          // mirror the job left-right (0/1)
    PathOrder = 1,       // 0 as drawn, 1 shortest path, 2 inner to outer
    Port = 2,            // serial port 1..8
    Anchor = 3,          // anchor point 1..9 (low byte)
    JogLight = 4,        // jog light-on switch (0/1)
    JogPower = 5,        // jog intensity
    JogSpeed = 6,        // jog speed, metres per minute, 32-bit float
    PltPrecision = 7,    // plot-file precision, units per inch, 1..2000
    Unused8 = 8,
    Unused9 = 9,
    CurrentPosition = 10,  // cut/engrave dialog's current-position switch (0/1)
    SheetWidth = 11,     // millimetres
    SheetHeight = 12,    // millimetres
    StartX = 13,         // job start point on the sheet, millimetres
    StartY = 14,         // millimetres
    DxfAnnotations = 15, // DXF import: output the annotations (0/1)
    DxfText = 16,        // DXF import: output the text (0/1)
};

inline constexpr size_t kInterfaceMsgBytes = 68;

struct InterfaceMsgRecord {
    std::array<uint32_t, 17> aWords{};

    // The record every reader starts from.
    static InterfaceMsgRecord Defaults();

    uint32_t Get(InterfaceWord w) const { return aWords[static_cast<int>(w)]; }
    int32_t GetInt(InterfaceWord w) const { return static_cast<int32_t>(Get(w)); }
    void Set(InterfaceWord w, uint32_t v) { aWords[static_cast<int>(w)] = v; }
    float GetFloat(InterfaceWord w) const { float f; std::memcpy(&f, &aWords[static_cast<int>(w)], 4); return f; }
    void SetFloat(InterfaceWord w, float f) { std::memcpy(&aWords[static_cast<int>(w)], &f, 4); }

    // The plot precision, units per inch: word 7 when it lies within 1..2000, else the
    // default 1016.
    int32_t PltPrecision() const;

    // Little-endian bytes of the record and back.
    void ToBytes(uint8_t out[kInterfaceMsgBytes]) const;
    void FromBytes(const uint8_t in[kInterfaceMsgBytes]);
};

// Start-up check: creates the file when missing (never truncating it); when its length
// is not 68 the defaults are written over its first 68 bytes. Failures are silent.
void EnsureInterfaceMsg(const std::string& strPath);

// Fills rec with the defaults, then with the file's first 68 bytes when the file opens
// and holds at least 68 bytes. Returns false when the file does not open.
bool ReadInterfaceMsg(const std::string& strPath, InterfaceMsgRecord& rec);

// Reads the record as above, lets change() alter its own words and writes all 68 bytes
// back at offset 0. The file is never created; false when it does not open or the write fails.
bool UpdateInterfaceMsg(const std::string& strPath, const std::function<void(InterfaceMsgRecord&)>& change);
