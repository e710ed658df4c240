#include "engine/formats/dxf/dxf_text.h"

#include <iconv.h>

#include <cctype>
#include <cstdlib>

#include "engine/text/interface_text.h"

namespace {

void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Latin1ToUtf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) AppendUtf8(out, c);
    return out;
}

// Bytes of code page strCodePage ("ANSI_1252") as UTF-8; empty on failure.
bool FromCodePage(const std::string& s, const std::string& strCodePage, std::string& out) {
    std::string cp = strCodePage;
    for (char& c : cp) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (cp.rfind("ANSI_", 0) != 0) return false;
    const std::string strName = "CP" + cp.substr(5);
    iconv_t cd = iconv_open("UTF-8", strName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = s;
    out.assign(in.size() * 4 + 16, '\0');
    char* pIn = in.data();
    size_t nIn = in.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    const size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - nOut);
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string DecodeDxfText(const std::string& strRaw, const std::string& strVersion, const std::string& strCodePage) {
    std::string s;
    const bool bUnicodeFile = strVersion >= "AC1021";
    if (bUnicodeFile && IsValidUtf8(strRaw)) {
        s = strRaw;
    } else if (!FromCodePage(strRaw, strCodePage, s)) {
        s = IsValidUtf8(strRaw) ? strRaw : Latin1ToUtf8(strRaw);
    }
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 6 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
            unsigned long cp = 0;
            int nDigits = 0;
            while (nDigits < 4 && i + 3 + nDigits < s.size() && HexValue(s[i + 3 + nDigits]) >= 0)
                cp = cp * 16 + static_cast<unsigned long>(HexValue(s[i + 3 + nDigits++]));
            if (nDigits == 4) {
                AppendUtf8(out, cp);
                i += 6;
                continue;
            }
        }
        if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
            const char* pRep = nullptr;
            if (c == 'c') pRep = "\u2300";
            if (c == 'd') pRep = "\u00B0";
            if (c == 'p') pRep = "\u00B1";
            if (c == '%') pRep = "%";
            if (c == 'u' || c == 'o') pRep = "";
            if (pRep != nullptr) {
                out += pRep;
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<std::string> MTextLines(const std::string& s) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= s.size()) {
            lines.back() += c;
            continue;
        }
        const char k = s[++i];
        switch (k) {
            case 'P': lines.emplace_back(); break;
            case '\\': case '{': case '}': lines.back() += k; break;
            case '~': lines.back() += ' '; break;
            case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
            case 'S': {  // stacked fraction a^b or a/b: shown as a/b
                const size_t e = s.find(';', i);
                std::string frac = s.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
                for (char& f : frac)
                    if (f == '^' || f == '#') f = '/';
                lines.back() += frac;
                i = e == std::string::npos ? s.size() : e;
                break;
            }
            default: {  // \f...; \H...; \C...; \A...; \W...; \Q...; \T... and others up to ';'
                const size_t e = s.find(';', i);
                i = e == std::string::npos ? s.size() : e;
                break;
            }
        }
    }
    return lines;
}
