// The interface-text table: the 328 texts of segments 0..23, followed by the
// segments added since (24..39, see added_texts.h), filled from the built-in wording
// and then replaced entry by entry from the selected language file.
// Texts are UTF-8. Text S.E names entry E of segment S.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kBaseTextSegments = 24;  // the original table
inline constexpr int kTextEntries = 328;      // entries of segments 0..23
inline constexpr int kTextSegments = 40;      // with the added segments 24..39

class CInterfaceText {
public:
    CInterfaceText();
    virtual ~CInterfaceText() = default;

    // Fills all 328 entries with the built-in wording.
    void FillBuiltInTexts();

    // Creates strPath with the current table when it does not exist yet; an existing
    // file, or one that cannot be created, is left alone.
    void WriteLanguageFile(const std::string& strPath) const;

    // Replaces entries with the texts found in the file; a file that does not open
    // changes nothing. A file that is not valid UTF-8 is read as GB18030.
    void ReadLanguageFile(const std::string& strPath);

    // Parses language-file bytes (already UTF-8) into the table.
    void ReadLanguageBytes(std::string_view bytes);

    // The language file's text for the current table.
    std::string FormatLanguageFile() const;

    // Stores one text. Segments outside 0..39 and entries outside the segment are
    // ignored; for segments 0, 1 and 2 the entry number is not tested.
    void SetText(int nSegment, int nEntry, std::string strText);

    // Text S.E; an empty string for numbers outside the table.
    const std::string& Get(int nSegment, int nEntry) const;

    // Number of entries of a segment (0 outside 0..39 and for added segments not in use).
    static int SegmentSize(int nSegment);

private:
    std::vector<std::string> m_aTexts[kTextSegments];
};

// The one table of the program, filled at start-up.
extern CInterfaceText theInterfaceText;

// Shorthand for theInterfaceText.Get(s, e).
inline const std::string& IText(int nSegment, int nEntry) { return theInterfaceText.Get(nSegment, nEntry); }

// Language file chosen by a language index: 0 che1, 1 che2, 2 eng, 3 jan, other che1.
const char* LanguageFileName(int nIndex);

// True when the bytes form valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// GB18030 bytes converted to UTF-8 (undecodable bytes dropped).
std::string Gb18030ToUtf8(std::string_view bytes);

// Text read from a file: the bytes when they are valid UTF-8, else their reading as
// GB18030. The result is always valid UTF-8.
std::string TextFromFileBytes(std::string_view bytes);

namespace corvexa_text_detail {
extern const int kSegmentSizes[kBaseTextSegments];
extern const char* const kBuiltInTexts[kTextEntries];
}  // namespace corvexa_text_detail
