// Every reader over the rules all of them keep: an empty file, one byte, a header
// with nothing behind it, a drawing whose one path has no length, a picture of one
// pixel. Each either opens a document of its kind or fails, says why and leaves the
// document empty; none crashes or hangs. (A DST file that is only its header is
// refused without a word.)
#include <gtest/gtest.h>

#include <string>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/formats/bmp_builder.h"
#include "engine/util/little_endian.h"
#include "support/temp_dir.h"

namespace {

std::string StitchHeader(bool bDsb) {
    std::string s(512, ' ');
    if (bDsb) s.replace(34, 3, "001");
    else s.replace(0, 7, "LA:TEST");
    return s;
}

std::string PcxHeader(int nWidth, int nHeight) {
    std::string b(128, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    p[0] = 0x0A;
    p[1] = 5;
    p[2] = 1;
    p[3] = 1;
    PutU16(p + 8, static_cast<uint16_t>(nWidth - 1));
    PutU16(p + 10, static_cast<uint16_t>(nHeight - 1));
    p[65] = 1;
    PutU16(p + 66, 2);
    return b;
}

std::string OnePixelBmp() {
    BmpSpec s;
    s.nWidth = 1;
    s.nHeight = 1;
    return MakeBmpBytes(s);
}

std::string BmpHeaderOnly() { return OnePixelBmp().substr(0, 54); }

const char* const kSvgHead = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"";

struct ReaderCase {
    const char* pszName;   // file name: its extension picks the reader
    std::string bytes;
    DocKind nKind;         // the document kind it opens as, DocKind::None when it fails
    bool bMessage = true;  // a failure says why
};

}  // namespace

TEST(ReaderRules, EveryReaderOpensOrRefusesWithAMessage) {
    TempDataDir data;
    const ReaderCase kCases[] = {
        // plot
        {"empty.plt", "", DocKind::None},
        {"byte.plt", "I", DocKind::None},
        {"header.plt", "IN;", DocKind::None},
        {"zero.plt", "IN;SP1;PU10,10;PD10,10;SP0;", DocKind::Vector},
        // DXF
        {"empty.dxf", "", DocKind::None},
        {"byte.dxf", "0", DocKind::None},
        {"header.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", DocKind::None},
        {"zero.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n5\n20\n5\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n", DocKind::Vector},
        // stitch files
        {"empty.dst", "", DocKind::None},
        {"byte.dst", "L", DocKind::None},
        {"header.dst", StitchHeader(false), DocKind::None, false},
        {"zero.dst", StitchHeader(false) + std::string("\x00\x00\x03\x00\x00\x03\x00\x00\xF3", 9), DocKind::Vector},
        {"empty.dsb", "", DocKind::None},
        {"byte.dsb", " ", DocKind::None},
        {"header.dsb", StitchHeader(true), DocKind::None},
        {"zero.dsb", StitchHeader(true) + std::string("\x80\x00\x00\x80\x00\x00\xF8\x00\x00", 9), DocKind::Vector},
        // bitmap
        {"empty.bmp", "", DocKind::None},
        {"byte.bmp", "B", DocKind::None},
        {"header.bmp", BmpHeaderOnly(), DocKind::None},
        {"pixel.bmp", OnePixelBmp(), DocKind::None},
        // project
        {"empty.carve", "", DocKind::None},
        {"byte.carve", "I", DocKind::None},
        {"header.carve", OnePixelBmp(), DocKind::None},
        // PCX
        {"empty.pcx", "", DocKind::None},
        {"byte.pcx", "\x0A", DocKind::None},
        {"header.pcx", PcxHeader(1, 1), DocKind::None},
        {"pixel.pcx", PcxHeader(1, 1) + std::string("\x80\x00", 2), DocKind::Bitmap},
        // SVG
        {"empty.svg", "", DocKind::None},
        {"byte.svg", "<", DocKind::None},
        {"header.svg", std::string(kSvgHead) + "/>", DocKind::None},
        {"zero.svg", std::string(kSvgHead) + "><path d=\"M5 5 L5 5\" stroke=\"black\"/></svg>", DocKind::None},
    };
    for (const ReaderCase& c : kCases) {
        const std::string path = data.Write(c.pszName, c.bytes);
        CCorvexaDoc doc;
        QuietPrompts prompts;
        const bool bOpened = OpenDocumentFile(doc, path, prompts);
        EXPECT_EQ(bOpened, c.nKind != DocKind::None) << c.pszName << ": " << prompts.m_strLastMessage;
        EXPECT_EQ(doc.m_nDocKind, c.nKind) << c.pszName;
        if (bOpened) {
            EXPECT_TRUE(prompts.m_strLastMessage.empty()) << c.pszName;
        } else {
            EXPECT_EQ(!prompts.m_strLastMessage.empty(), c.bMessage) << c.pszName;
            EXPECT_EQ(doc.m_nDocKind, DocKind::None) << c.pszName;
            EXPECT_EQ(doc.m_pPenList, nullptr) << c.pszName;
        }
    }
}
