/*
 * Checks how a document reads cutting parameters, pen colours and the anchor from the RegMsg store
 * and writes them back when it closes. Most tests build a document by hand with OpenVector, change
 * some fields, call OnCloseDocument, then inspect the raw bytes of the store or read them into a
 * second document. The store is a binary file at a global path, with parameter slots at the start,
 * colour records from byte 50000 and the anchor at byte 53000.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/document/corvexa_doc.h"
#include "engine/settings/data_dir.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"
#include "support/builders.h"
#include "support/temp_dir.h"

namespace {

// A vector document with pens 1, 3 and 12, colours read from the store.
void OpenVector(CCorvexaDoc& doc) {
    // The pens are made before the colours are read, since the tests expect one colour entry per
    // pen, in list order.
    MakePen(&doc.m_pPenList, 1, {{0, 0}, {1, 1}});
    MakePen(&doc.m_pPenList, 3, {{0, 0}, {2, 2}});
    MakePen(&doc.m_pPenList, 12, {{0, 0}, {3, 3}});
    doc.m_nDocKind = DocKind::Vector;
    doc.ReadAnchorFromStore();
    doc.ReadParamsFromStore();
    doc.ReadPenColorsFromStore();
}

}  // namespace

TEST(Document, ConstructionDefaults) {
    CCorvexaDoc doc;
    EXPECT_EQ(doc.m_nDocKind, DocKind::None);
    EXPECT_EQ(doc.m_nAnchor, 3);
    EXPECT_EQ(doc.m_nScaleDiv, 1);
    EXPECT_EQ(doc.m_pPenList, nullptr);
    // Both names reach the same storage, so a change through one shows in the other.
    EXPECT_EQ(&doc.m_pPenList, &doc.m_JobHeader.pFirstPen);
    ASSERT_TRUE(doc.m_pPalette && doc.m_pParams);
    EXPECT_EQ(doc.m_pParams[456].nMethod, 0);
    EXPECT_EQ(doc.BitsSize(), 0u);
}

TEST(Document, FreshStoreGivesDefaultRecordsAndColours) {
    TempDataDir data;
    CCorvexaDoc doc;
    OpenVector(doc);
    EXPECT_EQ(doc.m_pParams[3].nMethod, 6);
    EXPECT_EQ(doc.m_pParams[3].nSweep, 1);
    EXPECT_EQ(doc.m_pParams[3].nPrecision, 1000);
    ASSERT_EQ(doc.m_arrPenColors.size(), 3u);
    EXPECT_EQ(doc.m_arrPenColors[1].nPen, 3u);
    // The order counts from 1 by place in the list: pen 3 is second.
    EXPECT_EQ(doc.m_arrPenColors[1].nOrder, 2u);
    EXPECT_EQ(doc.m_arrPenColors[1].strName, "未命名");
    EXPECT_EQ(doc.m_arrPenColors[2].strName, "未命名");
    EXPECT_EQ(doc.m_nAnchor, 3);
}

TEST(Document, ClosedPenColourReachesNextDocument) {
    TempDataDir data;
    {
        CCorvexaDoc doc;
        OpenVector(doc);
        doc.m_arrPenColors[1].crColor = MakeColor(255, 0, 0);
        doc.m_arrPenColors[1].strName = "Cut";
        // Colour records are 279 bytes each and indexed by pen number less one. A record for pen
        // 12 would start at 50000 + 11 * 279 = 53069, past the anchor byte, so this name is
        // expected to be lost.
        doc.m_arrPenColors[2].strName = "Twelve";  // pen 12 has no colour record
        doc.m_pParams[3].fCarveSpeed = 1.5f;
        doc.m_pParams[3].nSequence = 9;  // not stored
        doc.OnCloseDocument();
        EXPECT_EQ(doc.m_pPenList, nullptr);
    }
    const std::string reg = data.Read("RegMsg");
    ASSERT_EQ(reg.size(), 55000u);
    // Pen 3 has index 2, and the name begins 24 bytes into its record. Building the string from a
    // pointer stops at the terminating zero.
    EXPECT_EQ(std::string(reg.data() + 50000 + 2 * 279 + 24), "Cut");
    // A slot's tail repeats the record bytes after the field.
    EXPECT_EQ(GetF32(reinterpret_cast<const uint8_t*>(reg.data() + 3 * 96 + 3 * 8)), 1.5f);
    // Fields sit 8 bytes apart but hold 4 bytes of value. The speed is field 3, at offset 24 of
    // the slot; the tail of field 2, at offset 20, holds it as well.
    EXPECT_EQ(GetF32(reinterpret_cast<const uint8_t*>(reg.data() + 3 * 96 + 2 * 8 + 4)), 1.5f);

    CCorvexaDoc next;
    OpenVector(next);
    EXPECT_EQ(next.m_arrPenColors[1].crColor, MakeColor(255, 0, 0));
    EXPECT_EQ(next.m_arrPenColors[1].strName, "Cut");
    EXPECT_EQ(next.m_arrPenColors[2].strName, "未命名");
    EXPECT_EQ(next.m_pParams[3].fCarveSpeed, 1.5f);
    EXPECT_EQ(next.m_pParams[3].nSequence, 0u);
}

TEST(Document, LongNameIsCutAndBitmapDocumentsNeverWrite) {
    TempDataDir data;
    {
        CCorvexaDoc doc;
        OpenVector(doc);
        doc.m_arrPenColors[0].strName = std::string(400, 'n');
        doc.OnCloseDocument();
    }
    const std::string reg = data.Read("RegMsg");
    // The name has 279 - 24 = 255 bytes, of which the last is kept for the terminating zero.
    EXPECT_EQ(std::string(reg.data() + 50000 + 24).size(), 254u);

    const std::string before = data.Read("RegMsg");
    CCorvexaDoc bitmap;
    bitmap.m_nDocKind = DocKind::Bitmap;
    // A changed parameter makes an unwanted write visible in the comparison below.
    bitmap.m_pParams[1].nMethod = 99;
    bitmap.OnCloseDocument();
    EXPECT_EQ(data.Read("RegMsg"), before);
}

// Without a store the reads must not fall back to defaults: the preset 42 and 7 survive. Closing
// must not create the file either, even though the document is of the vector kind, which otherwise
// writes.
TEST(Document, MissingStoreLeavesDocumentAlone) {
    TempDir empty;
    g_strRegMsgPath = empty.File("RegMsg");
    CCorvexaDoc doc;
    doc.m_pParams[5].nMethod = 42;
    doc.m_nAnchor = 7;
    OpenVector(doc);
    EXPECT_EQ(doc.m_pParams[5].nMethod, 42);
    EXPECT_EQ(doc.m_nAnchor, 7);
    EXPECT_TRUE(doc.m_arrPenColors.empty());
    doc.OnCloseDocument();
    EXPECT_FALSE(PathExists(empty.File("RegMsg")));
}

TEST(Document, ShortStoreIsExtendedBeforeWriting) {
    TempDataDir data;
    data.Write("RegMsg", std::string(100, '\0'));
    CCorvexaDoc doc;
    MakePen(&doc.m_pPenList, 2, {{0, 0}, {1, 1}});
    doc.m_nDocKind = DocKind::Vector;
    doc.m_pParams[0].nMethod = 1;
    doc.OnCloseDocument();
    const std::string reg = data.Read("RegMsg");
    // The file grows only as far as the parameters need. This document read no pen colours, and
    // the size stays below byte 50000, where their records begin.
    EXPECT_EQ(reg.size(), 46104u);
    EXPECT_EQ(reg[0], 1);
}

TEST(Document, StoreOfBytesThatAreNotTextGivesValidNamesAndTheDefaultAnchor) {
    TempDataDir data;
    // A store of 0xFF throughout (its exact length keeps it as it is), then one of
    // random bytes: names come out as UTF-8, the anchor as 3.
    std::string bytes(55000, '\xFF');
    ASSERT_TRUE(WriteWholeFile(g_strRegMsgPath, bytes));
    {
        CCorvexaDoc doc;
        OpenVector(doc);
        EXPECT_EQ(doc.m_nAnchor, 3);
        for (const PenColor& pc : doc.m_arrPenColors) EXPECT_TRUE(IsValidUtf8(pc.strName)) << pc.strName;
    }
    // A fixed seed makes the bytes the same on every run, and unsigned arithmetic lets the product
    // wrap without undefined behaviour.
    uint32_t nSeed = 12345;
    for (char& c : bytes) {
        nSeed = nSeed * 1103515245u + 12345u;
        c = static_cast<char>(nSeed >> 24);
    }
    // A GB18030 name ("切割") stays readable; the anchor byte 10 counts as 3, 9 is kept.
    bytes.replace(50000 + 24, 5, "\xC7\xD0\xB8\xEE\0", 5);
    for (uint8_t nAnchor : {uint8_t{10}, uint8_t{0}, uint8_t{9}}) {
        bytes[53000] = static_cast<char>(nAnchor);
        ASSERT_TRUE(WriteWholeFile(g_strRegMsgPath, bytes));
        CCorvexaDoc doc;
        OpenVector(doc);
        EXPECT_EQ(doc.m_nAnchor, nAnchor == 9 ? 9 : 3);
        EXPECT_EQ(doc.m_arrPenColors[0].strName, "\u5207\u5272");
        for (const PenColor& pc : doc.m_arrPenColors) EXPECT_TRUE(IsValidUtf8(pc.strName));
    }
}
