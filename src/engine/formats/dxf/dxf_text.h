// Text of TEXT and MTEXT entities: from the file's bytes to lines of UTF-8.
#pragma once

#include <string>
#include <vector>

// Decodes the raw text of a drawing: drawings before AutoCAD 2007 (version below
// "AC1021") are in their $DWGCODEPAGE (ANSI_n is code page n), later ones in UTF-8.
// Then \U+XXXX escapes and the %%c, %%d, %%p, %%% codes are expanded and the %%u,
// %%o switches dropped.
std::string DecodeDxfText(const std::string& strRaw, const std::string& strVersion, const std::string& strCodePage);

// The lines of an MTEXT text (already decoded): \P breaks lines, formatting codes
// and grouping braces are removed, \\ \{ \} and \~ give their characters.
std::vector<std::string> MTextLines(const std::string& strText);
