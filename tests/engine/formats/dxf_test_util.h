// Small DXF texts for the tests: groups written as code and value lines.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

using Group = std::pair<int, std::string>;

inline std::string Groups(std::initializer_list<Group> groups) {
    std::string s;
    for (const auto& [code, value] : groups) s += std::to_string(code) + "\n" + value + "\n";
    return s;
}

// A drawing with the given header variables, tables, blocks and entities (each
// already written as groups) and its closing EOF group.
inline std::string DxfFile(const std::string& strEntities, const std::string& strTables = "",
                           const std::string& strBlocks = "", const std::string& strHeader = "") {
    return Groups({{0, "SECTION"}, {2, "HEADER"}}) + strHeader + Groups({{0, "ENDSEC"}}) +
           Groups({{0, "SECTION"}, {2, "TABLES"}}) + strTables + Groups({{0, "ENDSEC"}}) +
           Groups({{0, "SECTION"}, {2, "BLOCKS"}}) + strBlocks + Groups({{0, "ENDSEC"}}) +
           Groups({{0, "SECTION"}, {2, "ENTITIES"}}) + strEntities + Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

inline std::string DxfLine(double x1, double y1, double x2, double y2, int nColour = 256, const char* pszLayer = "0") {
    return Groups({{0, "LINE"}, {8, pszLayer}, {62, std::to_string(nColour)}, {10, std::to_string(x1)},
                   {20, std::to_string(y1)}, {11, std::to_string(x2)}, {21, std::to_string(y2)}});
}

inline std::string DxfCircle(double cx, double cy, double r, int nColour = 1) {
    return Groups({{0, "CIRCLE"}, {8, "0"}, {62, std::to_string(nColour)}, {10, std::to_string(cx)},
                   {20, std::to_string(cy)}, {40, std::to_string(r)}});
}
