#include "engine/text/interface_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <sys/stat.h>

#include "engine/text/added_texts.h"
#include "engine/util/file_io.h"
#include "layout/number_text.h"

CInterfaceText theInterfaceText;

namespace {

constexpr size_t kMaxBlocks = 99;          // segment blocks used from one file
constexpr size_t kMaxEntriesPerBlock = 199;  // entries used from one block

// Reads a number the way the standard decimal conversion does on at most three
// characters starting at pos.
int ReadNumber(std::string_view s, size_t pos) {
    char buf[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 3 && pos + i < s.size(); ++i) buf[i] = s[pos + i];
    return ParseNumber<int>(buf);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const std::string kEmpty;

}  // namespace

CInterfaceText::CInterfaceText() {
    for (int s = 0; s < kTextSegments; ++s) m_aTexts[s].resize(SegmentSize(s));
}

int CInterfaceText::SegmentSize(int nSegment) {
    if (nSegment < 0 || nSegment >= kTextSegments) return 0;
    if (nSegment < kBaseTextSegments) return corvexa_text_detail::kSegmentSizes[nSegment];
    return static_cast<int>(AddedTexts(nSegment).size());
}

void CInterfaceText::FillBuiltInTexts() {
    using namespace corvexa_text_detail;
    int k = 0;
    for (int s = 0; s < kBaseTextSegments; ++s)
        for (int e = 0; e < kSegmentSizes[s]; ++e) m_aTexts[s][e] = kBuiltInTexts[k++];
    for (int s = kBaseTextSegments; s < kTextSegments; ++s) {
        const std::span<const AddedText> added = AddedTexts(s);
        for (size_t e = 0; e < added.size(); ++e) m_aTexts[s][e] = added[e].pszBuiltIn;
    }
}

const std::string& CInterfaceText::Get(int nSegment, int nEntry) const {
    if (nSegment < 0 || nSegment >= kTextSegments) return kEmpty;
    if (nEntry < 0 || nEntry >= static_cast<int>(m_aTexts[nSegment].size())) return kEmpty;
    return m_aTexts[nSegment][nEntry];
}

void CInterfaceText::SetText(int nSegment, int nEntry, std::string strText) {
    if (nSegment < 0 || nSegment >= kTextSegments) return;
    if (nSegment <= 2) {
        // One entry each; the entry number is not looked at.
        m_aTexts[nSegment][0] = std::move(strText);
        return;
    }
    if (nEntry < 0 || nEntry >= static_cast<int>(m_aTexts[nSegment].size())) return;
    m_aTexts[nSegment][nEntry] = std::move(strText);
}

std::string CInterfaceText::FormatLanguageFile() const {
    std::string out;
    for (int s = 0; s < kTextSegments; ++s) {
        if (s >= kBaseTextSegments && m_aTexts[s].empty()) continue;  // an added segment not in use
        out += "segment" + std::to_string(s) + ";\n";
        for (size_t e = 0; e < m_aTexts[s].size(); ++e) out += "No" + std::to_string(e) + ";[" + m_aTexts[s][e] + "];\n";
    }
    return out;
}

void CInterfaceText::WriteLanguageFile(const std::string& strPath) const {
    struct stat st;
    if (::stat(strPath.c_str(), &st) == 0) return;
    WriteWholeFile(strPath, FormatLanguageFile());
}

void CInterfaceText::ReadLanguageFile(const std::string& strPath) {
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes)) return;
    ReadLanguageBytes(TextFromFileBytes(bytes));
}

void CInterfaceText::ReadLanguageBytes(std::string_view bytes) {
    if (bytes.empty()) return;
    // The last byte lies outside every search.
    const std::string_view text = bytes.substr(0, bytes.size() - 1);
    constexpr std::string_view kSegment = "segment";

    std::vector<size_t> blocks;
    for (size_t pos = text.find(kSegment); pos != std::string_view::npos && blocks.size() < kMaxBlocks;
         pos = text.find(kSegment, pos + kSegment.size()))
        blocks.push_back(pos);

    for (size_t b = 0; b < blocks.size(); ++b) {
        const size_t blockEnd = b + 1 < blocks.size() ? blocks[b + 1] : text.size();
        const std::string_view block = text.substr(blocks[b], blockEnd - blocks[b]);
        size_t digit = kSegment.size();
        while (digit < block.size() && !IsDigit(block[digit])) ++digit;
        if (digit >= block.size()) continue;
        const int nSegment = ReadNumber(block, digit);

        std::vector<size_t> entries;
        for (size_t pos = block.find("No"); pos != std::string_view::npos && entries.size() < kMaxEntriesPerBlock;
             pos = block.find("No", pos + 1)) {
            if (pos + 2 < block.size() && IsDigit(block[pos + 2])) entries.push_back(pos);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t entryEnd = i + 1 < entries.size() ? entries[i + 1] : block.size();
            const std::string_view range = block.substr(entries[i], entryEnd - entries[i]);
            const int nEntry = ReadNumber(range, 2);
            const size_t open = range.find('[');
            if (open == std::string_view::npos) continue;
            const size_t close = range.find(']', open + 1);
            if (close == std::string_view::npos || close == open + 1) continue;
            SetText(nSegment, nEntry, std::string(range.substr(open + 1, close - open - 1)));
        }
    }
}

const char* LanguageFileName(int nIndex) {
    switch (nIndex) {
        case 1: return "che2.txt";
        case 2: return "eng.txt";
        case 3: return "jan.txt";
        default: return "che1.txt";
    }
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string Gb18030ToUtf8(std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // no converter: the ASCII bytes alone
        std::string ascii;
        for (char c : bytes)
            if (static_cast<unsigned char>(c) < 0x80) ascii.push_back(c);
        return ascii;
    }
    std::string out;
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                ++in;  // drop one undecodable byte and go on
                --inLeft;
                continue;
            }
            break;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string TextFromFileBytes(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Gb18030ToUtf8(bytes);
}
