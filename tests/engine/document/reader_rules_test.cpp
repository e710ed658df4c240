// Every reader over the rules all of them keep: an empty file, one byte, a header
// with nothing behind it, a drawing whose one path has no length, a picture of one
// pixel. Each file goes through the opener the window and corvexa-cli use, with the
// picture decoder and SVG renderer they install, so the messages are the ones the
// user sees. Each either opens a document of its kind with no message, or fails with
// one that says why and leaves the document empty; none crashes or hangs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/formats/bmp_builder.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_window.h"
#include "engine/util/little_endian.h"
#include "gui/image_decoder_qt.h"
#include "gui/svg_renderer_qt.h"
#include "support/temp_dir.h"

namespace {

std::string StitchHeader(bool bDsb) {
    std::string s(512, ' ');
    if (bDsb)
        s.replace(34, 3, "001");
    else
        s.replace(0, 7, "LA:TEST");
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

std::string OnePixelBmp(uint16_t nBitCount, std::vector<uint32_t> palette = {}) {
    BmpSpec s;
    s.nWidth = 1;
    s.nHeight = 1;
    s.nBitCount = nBitCount;
    s.palette = std::move(palette);
    return MakeBmpBytes(s);
}

std::string BmpHeaderOnly() { return OnePixelBmp(24).substr(0, 54); }

// A vector project: its plot text, then the trailer with no pen colour records.
std::string VectorProject(const std::string& strPlot) {
    std::string s = strPlot + std::string(4 + 25592, '\0');
    std::string tail(8, '\0');
    PutU32(reinterpret_cast<uint8_t*>(tail.data()), 0);
    PutU32(reinterpret_cast<uint8_t*>(tail.data()) + 4, static_cast<uint32_t>(strPlot.size() + 4));
    return s + tail;
}

const char* const kSvgHead = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"";

enum class Says { Nothing, FileError, EmptyFile, EmptyFileText };

struct ReaderCase {
    const char* pszName;  // file name: its extension picks the reader
    std::string bytes;
    DocKind nKind;        // the document kind it opens as, DocKind::None when it fails
    Says says;            // the message a failure shows (Nothing when it opens)
};

// The message the user reads for what.
std::string Message(Says what) {
    switch (what) {
        case Says::Nothing: return "";
        case Says::FileError: return IText(3, 2);
        case Says::EmptyFile: return IText(kWindowSegment, kTextEmptyFile);
        case Says::EmptyFileText: return "empty file!";  // the SVG opener's own, untranslated
    }
    return "?";
}

class ReaderRules : public ::testing::Test {
protected:
    void SetUp() override {
        InstallImageDecoder();
        InstallSvgRenderer();
    }

    TempDataDir m_data;
};

}  // namespace

TEST_F(ReaderRules, EveryReaderOpensOrRefusesWithAMessage) {
    const ReaderCase kCases[] = {
        // plot
        {"empty.plt", "", DocKind::None, Says::FileError},
        {"byte.plt", "I", DocKind::None, Says::FileError},
        {"header.plt", "IN;", DocKind::None, Says::FileError},
        {"zero.plt", "IN;SP1;PU10,10;PD10,10;SP0;", DocKind::Vector, Says::Nothing},
        // DXF: read, but nothing to draw, is the DXF reader's own "empty file!"
        {"empty.dxf", "", DocKind::None, Says::FileError},
        {"byte.dxf", "0", DocKind::None, Says::FileError},
        {"header.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", DocKind::None, Says::EmptyFile},
        {"zero.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n5\n20\n5\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n",
         DocKind::Vector, Says::Nothing},
        // stitch files: a DSB file needs more than its header; a DST file that is only
        // its header is read, and holds no stitch
        {"empty.dst", "", DocKind::None, Says::FileError},
        {"byte.dst", "L", DocKind::None, Says::FileError},
        {"header.dst", StitchHeader(false), DocKind::None, Says::EmptyFile},
        {"zero.dst", StitchHeader(false) + std::string("\x00\x00\x03\x00\x00\x03\x00\x00\xF3", 9), DocKind::Vector,
         Says::Nothing},
        {"empty.dsb", "", DocKind::None, Says::FileError},
        {"byte.dsb", " ", DocKind::None, Says::FileError},
        {"header.dsb", StitchHeader(true), DocKind::None, Says::FileError},
        {"end.dsb", StitchHeader(true) + std::string("\xF8\x00\x00", 3), DocKind::None, Says::EmptyFile},
        {"zero.dsb", StitchHeader(true) + std::string("\x80\x00\x00\x80\x00\x00\xF8\x00\x00", 9), DocKind::Vector,
         Says::Nothing},
        // bitmap: the smallest whole bitmaps are 58 bytes, one pixel of 24 or 32 bits
        {"empty.bmp", "", DocKind::None, Says::FileError},
        {"byte.bmp", "B", DocKind::None, Says::FileError},
        {"header.bmp", BmpHeaderOnly(), DocKind::None, Says::FileError},
        {"pixel.bmp", OnePixelBmp(24), DocKind::Bitmap, Says::Nothing},
        {"pixel32.bmp", OnePixelBmp(32), DocKind::Bitmap, Says::Nothing},
        {"pixel1.bmp", OnePixelBmp(1, {0x000000, 0xFFFFFF}), DocKind::Bitmap, Says::Nothing},
        {"pixel8.bmp", OnePixelBmp(8, {0x808080}), DocKind::Bitmap, Says::Nothing},
        // project: a bitmap project that is only its bitmap takes the default records;
        // a vector project opens as its plot text
        {"empty.carve", "", DocKind::None, Says::FileError},
        {"byte.carve", "I", DocKind::None, Says::FileError},
        {"header.carve", OnePixelBmp(24), DocKind::Bitmap, Says::Nothing},
        {"nothing.carve", VectorProject("IN;SP0;"), DocKind::None, Says::FileError},
        {"zero.carve", VectorProject("IN;SP1;PU10,10;PD10,10;SP0;"), DocKind::Vector, Says::Nothing},
        // PCX
        {"empty.pcx", "", DocKind::None, Says::FileError},
        {"byte.pcx", "\x0A", DocKind::None, Says::FileError},
        {"header.pcx", PcxHeader(1, 1), DocKind::None, Says::FileError},
        {"pixel.pcx", PcxHeader(1, 1) + std::string("\x80\x00", 2), DocKind::Bitmap, Says::Nothing},
        // SVG: XML that is not well formed is "File Error!" with the parser's reason; a
        // path of no length draws nothing, like a drawing without shapes
        {"empty.svg", "", DocKind::None, Says::FileError},
        {"byte.svg", "<", DocKind::None, Says::FileError},
        {"header.svg", std::string(kSvgHead) + "/>", DocKind::None, Says::EmptyFileText},
        {"zero.svg", std::string(kSvgHead) + "><path d=\"M5 5 L5 5\" stroke=\"black\"/></svg>", DocKind::None,
         Says::EmptyFileText},
        {"dot.svg", std::string(kSvgHead) + "><path d=\"M5 5 L5.1 5\" stroke=\"black\"/></svg>", DocKind::Vector,
         Says::Nothing},
    };
    for (const ReaderCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string path = m_data.Write(c.pszName, c.bytes);
        CCorvexaDoc doc;
        QuietPrompts prompts;
        const bool bOpened = OpenDocumentFile(doc, path, prompts);
        EXPECT_EQ(bOpened, c.nKind != DocKind::None) << prompts.m_strLastMessage;
        EXPECT_EQ(doc.m_nDocKind, c.nKind);
        // The message, or for "File Error!" its first line (a reason may follow).
        const std::string strWanted = Message(c.says);
        const std::string& strGot = prompts.m_strLastMessage;
        if (c.says == Says::FileError) {
            EXPECT_EQ(strGot.substr(0, strGot.find('\n')), strWanted);
        } else {
            EXPECT_EQ(strGot, strWanted);
        }
        if (!bOpened) {
            EXPECT_EQ(doc.m_pPenList, nullptr);
        }
    }
}
