// The extra fields of the parameter records: their JSON, the store's own file beside
// RegMsg and the extension block of projects, with old stores and projects opening
// as they did.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_bitmap.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "engine/formats/plt_writer.h"
#include "engine/formats/project_file.h"
#include "engine/params/record_extras.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/reg_msg.h"
#include "engine/settings/reg_msg_extra.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"
#include "support/builders.h"
#include "support/temp_dir.h"

namespace {

std::string Fixture(const char* name) { return std::string(CORVEXA_FIXTURES) + "/bmp/" + name; }

// A vector document with pens 1, 2 and 3, records and colours read from the store.
void OpenVector(CCorvexaDoc& doc) {
    MakePen(&doc.m_pPenList, 1, {{0, 0}, {1, 1}});
    MakePen(&doc.m_pPenList, 2, {{0, 0}, {2, 2}});
    MakePen(&doc.m_pPenList, 3, {{0, 0}, {3, 3}});
    doc.m_nDocKind = DocKind::Vector;
    doc.ReadAnchorFromStore();
    doc.ReadParamsFromStore();
    doc.ReadPenColorsFromStore();
}

LaserFields EveryField() {
    LaserFields f;
    f.power = 45.25;
    f.minPower = 10;
    f.passes = 3;
    f.passDepth = 0.5;
    f.airAssist = true;
    f.powerMode = PowerMode::kConstant;
    return f;
}

class SavePrompts : public QuietPrompts {
public:
    bool AskSavePath(const std::string&, std::string& strPath, int& nFilterIndex) override {
        strPath = m_strPath;
        nFilterIndex = 0;
        return true;
    }
    int AskPrecision(int) override { return 1016; }
    std::string m_strPath;
};

}  // namespace

TEST(RecordExtras, UnsetFieldsGiveTodaysBehaviour) {
    const LaserFields f;
    EXPECT_FALSE(f.AnySet());
    EXPECT_EQ(f.Power(), 100.0);
    EXPECT_EQ(f.MinPower(), 0.0);
    EXPECT_EQ(f.Passes(), 1);
    EXPECT_EQ(f.PassDepth(), 0.0);
    EXPECT_FALSE(f.AirAssist());
    EXPECT_EQ(f.Mode(), PowerMode::kDynamic);
    const RecordExtrasTable table = MakeRecordExtrasTable();
    EXPECT_EQ(table.size(), 457u);
    EXPECT_FALSE(AnyExtrasSet(table.data(), table.size()));
}

TEST(RecordExtras, JsonListsOnlySetFieldsAndReadsBack) {
    RecordExtrasTable table = MakeRecordExtrasTable();
    table[3].laser.power = 30;
    table[3].laser.passes = 2;
    EXPECT_EQ(RecordExtrasJson(table.data(), table.size(), kStoreExtrasFormat),
              "{\"format\":\"corvexa-record-extras\",\"records\":{\"3\":{\"passes\":2,\"power\":30}},\"version\":1}\n");
    table[456].laser = EveryField();
    const std::string text = RecordExtrasJson(table.data(), table.size(), kStoreExtrasFormat);
    RecordExtrasTable back = MakeRecordExtrasTable();
    back[7].laser.power = 5;  // reading starts from unset records
    std::vector<std::string> notes;
    EXPECT_TRUE(ReadRecordExtrasJson(text, kStoreExtrasFormat, back.data(), back.size(), notes));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(back, table);
}

TEST(RecordExtras, BadValuesStayUnsetWithANote) {
    struct Case {
        const char* json;     // the record's fields
        LaserFields expected;
        size_t nNotes;
    };
    LaserFields power45;
    power45.power = 45;
    LaserFields min20;
    min20.minPower = 20;
    LaserFields rounded;
    rounded.power = 33.33;
    const Case cases[] = {
        {R"({"power":45,"colour":"red"})", power45, 0},      // unknown keys are ignored
        {R"({"power":150})", LaserFields(), 1},
        {R"({"power":-1})", LaserFields(), 1},
        {R"({"power":"30"})", LaserFields(), 1},
        {R"({"power":33.333})", rounded, 0},
        {R"({"power":10,"minPower":20})", [] { LaserFields f; f.power = 10; return f; }(), 1},
        {R"({"minPower":20})", min20, 0},
        {R"({"passes":0})", LaserFields(), 1},
        {R"({"passes":1e9})", LaserFields(), 1},
        {R"({"passes":2.5})", LaserFields(), 1},
        {R"({"airAssist":2,"powerMode":7})", LaserFields(), 2},
        {R"({"passDepth":null})", LaserFields(), 1},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"format":"corvexa-record-extras","version":1,"records":{"2":)") +
                                 c.json + "}}";
        RecordExtrasTable table = MakeRecordExtrasTable();
        std::vector<std::string> notes;
        EXPECT_TRUE(ReadRecordExtrasJson(text, kStoreExtrasFormat, table.data(), table.size(), notes)) << c.json;
        EXPECT_EQ(table[2].laser, c.expected) << c.json;
        EXPECT_EQ(notes.size(), c.nNotes) << c.json;
    }
}

TEST(RecordExtras, DamagedTextLeavesEverythingUnset) {
    for (const char* text : {"", "{", "[]", "nan", R"({"format":"other","records":{"1":{"power":5}}})",
                             R"({"records":{"1":{"power":5}}})"}) {
        RecordExtrasTable table = MakeRecordExtrasTable();
        table[1].laser.power = 7;
        std::vector<std::string> notes;
        EXPECT_FALSE(ReadRecordExtrasJson(text, kStoreExtrasFormat, table.data(), table.size(), notes)) << text;
        EXPECT_FALSE(AnyExtrasSet(table.data(), table.size())) << text;
        EXPECT_EQ(notes.size(), 1u) << text;
    }
    // Records that do not exist are skipped, the others read.
    RecordExtrasTable table = MakeRecordExtrasTable();
    std::vector<std::string> notes;
    EXPECT_TRUE(ReadRecordExtrasJson(
        R"({"format":"corvexa-record-extras","version":9,"records":{"457":{"power":1},"x":{},"-1":{},"4":{"power":4}}})",
        kStoreExtrasFormat, table.data(), table.size(), notes));
    EXPECT_EQ(notes.size(), 3u);
    EXPECT_EQ(table[4].laser.power, 4.0);
}

TEST(RecordExtrasStore, ClosingWritesTheFileBesideTheStoreAndOpeningReadsIt) {
    TempDataDir data;
    {
        CCorvexaDoc doc;
        OpenVector(doc);
        doc.OnCloseDocument();
    }
    EXPECT_FALSE(PathExists(data.File("RegMsgExtra.json"))) << "nothing set: no file";
    const std::string regUnset = data.Read("RegMsg");
    {
        CCorvexaDoc doc;
        OpenVector(doc);
        doc.m_arrExtras[2].laser = EveryField();
        doc.m_arrExtras[3].laser.power = 30;
        doc.OnCloseDocument();
    }
    EXPECT_EQ(data.Read("RegMsg"), regUnset) << "RegMsg keeps every byte";
    EXPECT_EQ(RegMsgExtraPath(g_strRegMsgPath), data.File("RegMsgExtra.json"));
    const std::string extra = data.Read("RegMsgExtra.json");
    EXPECT_NE(extra.find("\"format\":\"corvexa-record-extras\""), std::string::npos);
    EXPECT_NE(extra.find("\"3\":{\"power\":30}"), std::string::npos);

    CCorvexaDoc again;
    OpenVector(again);
    EXPECT_EQ(again.m_arrExtras[2].laser, EveryField());
    EXPECT_EQ(again.m_arrExtras[3].laser.power, 30.0);
    EXPECT_FALSE(again.m_arrExtras[1].AnySet());
    EXPECT_TRUE(again.m_arrNotes.empty());
}

TEST(RecordExtrasStore, OldStoreOpensUnchangedAndDamagedFileIsUnset) {
    TempDataDir data;
    // A store as written before the extra fields: records only.
    {
        CCorvexaDoc doc;
        OpenVector(doc);
        doc.m_pParams[2].fOutlineSpeed = 0.6f;
        doc.OnCloseDocument();
    }
    const std::string before = data.Read("RegMsg");
    CCorvexaDoc old;
    OpenVector(old);
    EXPECT_EQ(old.m_pParams[2].fOutlineSpeed, 0.6f);
    EXPECT_FALSE(AnyExtrasSet(old.m_arrExtras.data(), old.m_arrExtras.size()));
    EXPECT_TRUE(old.m_arrNotes.empty());
    old.OnCloseDocument();
    EXPECT_EQ(data.Read("RegMsg"), before);
    EXPECT_FALSE(PathExists(data.File("RegMsgExtra.json")));

    data.Write("RegMsgExtra.json", "{\"format\":\"corvexa-record-extras\",\"records\":{\"2\":{\"power\":");
    CCorvexaDoc damaged;
    OpenVector(damaged);
    EXPECT_FALSE(AnyExtrasSet(damaged.m_arrExtras.data(), damaged.m_arrExtras.size()));
    EXPECT_EQ(damaged.m_arrNotes.size(), 2u) << "what was wrong, and where the file is kept";
    EXPECT_EQ(damaged.m_pParams[2].fOutlineSpeed, 0.6f);
    EXPECT_EQ(data.Read("RegMsgExtra.json.damaged"),
              "{\"format\":\"corvexa-record-extras\",\"records\":{\"2\":{\"power\":") << "nothing is lost";
    damaged.OnCloseDocument();
    EXPECT_NE(data.Read("RegMsgExtra.json"), data.Read("RegMsgExtra.json.damaged"));
}

TEST(RecordExtrasStore, AStoreMadeAnewAtStartUpUnsetsTheFields) {
    TempDataDir data;
    {
        CCorvexaDoc doc;
        OpenVector(doc);
        doc.m_arrExtras[2].laser.power = 30;
        doc.OnCloseDocument();
    }
    data.Write("RegMsg", "short");  // a damaged store: start-up writes the defaults
    EnsureRegMsg(g_strRegMsgPath, "x");
    CCorvexaDoc doc;
    OpenVector(doc);
    EXPECT_FALSE(AnyExtrasSet(doc.m_arrExtras.data(), doc.m_arrExtras.size()));
    EXPECT_EQ(data.Read("RegMsgExtra.json").find("\"2\""), std::string::npos);
}

TEST(RecordExtrasProject, BlockFramesItsJsonAndIsFoundFromTheEnd) {
    std::string out = "head";
    AppendProjectExtrasBlock(out, "{}");
    ASSERT_EQ(out.size(), 4 + 16 + 2u);
    EXPECT_EQ(out.substr(4, 4), "CVXX");
    EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(out.data()) + 8), 2u);
    EXPECT_EQ(out.substr(out.size() - 4), "CVXX");
    const auto* p = reinterpret_cast<const uint8_t*>(out.data());
    size_t nStart = 0;
    std::string json;
    EXPECT_EQ(FindProjectExtrasBlock(p, out.size(), nStart, json), ExtrasBlock::kFound);
    EXPECT_EQ(nStart, 4u);
    EXPECT_EQ(json, "{}");
    EXPECT_EQ(FindProjectExtrasBlock(p, out.size() - 1, nStart, json), ExtrasBlock::kNone);
    std::string bad = out;
    PutU32(reinterpret_cast<uint8_t*>(bad.data()) + bad.size() - 8, 1000);  // longer than the region
    EXPECT_EQ(FindProjectExtrasBlock(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), nStart, json),
              ExtrasBlock::kDamaged);
    bad = out;
    PutU32(reinterpret_cast<uint8_t*>(bad.data()) + 8, 3);  // the two lengths differ
    EXPECT_EQ(FindProjectExtrasBlock(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), nStart, json),
              ExtrasBlock::kDamaged);
    EXPECT_EQ(FindProjectExtrasBlock(reinterpret_cast<const uint8_t*>("CVXX"), 4, nStart, json), ExtrasBlock::kDamaged);
}

TEST(RecordExtrasProject, PictureProjectKeepsGroupFieldsAndOldReadersSeeTheSameBlocks) {
    TempDataDir data;
    QuietPrompts prompts;
    CCorvexaDoc doc;
    ASSERT_EQ(TryOpenBitmap(doc, Fixture("rgb24.bmp"), prompts), BitmapOpenResult::Opened);
    doc.m_arrGroupRects = {CDRect(0, 0, 3, 3)};
    doc.m_arrGroupPointCounts = {3};
    doc.m_arrGroupPoints = {CDPoint(1, 1), CDPoint(4, 1), CDPoint(4, 4)};
    doc.m_arrGroupPairs = {{1, 2}, {2, 2}};
    doc.m_pParams[2].fSpeed = 12.5f;
    const std::string plain = data.File("plain.carve");
    ASSERT_TRUE(SaveDocumentTo(doc, DocumentSaveSource(doc), plain, SaveType::Project, prompts));
    const size_t F = 60 + 1078;
    EXPECT_EQ(data.Read("plain.carve").size(), F + 27648 + 72) << "nothing set: no block";

    doc.m_arrExtras[0].laser.power = 80;
    doc.m_arrExtras[2].laser = EveryField();
    doc.m_arrExtras[300].laser.power = 5;  // not a record of a picture project
    const std::string path = data.File("p.carve");
    ASSERT_TRUE(SaveDocumentTo(doc, DocumentSaveSource(doc), path, SaveType::Project, prompts));
    const std::string bytes = data.Read("p.carve");
    const std::string plainBytes = data.Read("plain.carve");
    ASSERT_GT(bytes.size(), plainBytes.size());
    EXPECT_EQ(bytes.compare(0, plainBytes.size(), plainBytes), 0) << "the block only follows the vertices";

    CCorvexaDoc again;
    ASSERT_TRUE(OpenDocumentFile(again, path, prompts));
    EXPECT_EQ(again.m_arrGroupPoints, doc.m_arrGroupPoints) << "the block is not read as vertices";
    EXPECT_EQ(again.m_arrExtras[0].laser.power, 80.0);
    EXPECT_EQ(again.m_arrExtras[2].laser, EveryField());
    EXPECT_FALSE(again.m_arrExtras[300].AnySet());
    EXPECT_TRUE(again.m_arrNotes.empty());

    // The readers of the fixed layout, given everything behind the bitmap, take the
    // same records, lists and named vertices.
    BitmapProjectBlocks withBlock, without;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    ASSERT_TRUE(ReadBitmapProjectBlocks(p + F, bytes.size() - F, withBlock));
    ASSERT_TRUE(ReadBitmapProjectBlocks(reinterpret_cast<const uint8_t*>(plainBytes.data()) + F,
                                        plainBytes.size() - F, without));
    EXPECT_EQ(std::memcmp(withBlock.aParams, without.aParams, sizeof without.aParams), 0);
    EXPECT_EQ(withBlock.arrPairs.size(), without.arrPairs.size());
    EXPECT_EQ(withBlock.arrRects, without.arrRects);
    EXPECT_EQ(withBlock.arrCounts, without.arrCounts);
    ASSERT_GE(withBlock.arrPoints.size(), 3u);
    EXPECT_EQ(std::vector<CDPoint>(withBlock.arrPoints.begin(), withBlock.arrPoints.begin() + 3), without.arrPoints);

    // A block that does not add up is ignored with a note; the picture and its blocks open.
    std::string broken = bytes;
    PutU32(reinterpret_cast<uint8_t*>(broken.data()) + broken.size() - 8, 7);
    CCorvexaDoc damaged;
    ASSERT_TRUE(OpenDocumentFile(damaged, data.Write("broken.carve", broken), prompts));
    EXPECT_EQ(damaged.m_nDocKind, DocKind::Bitmap);
    EXPECT_EQ(damaged.m_arrGroupPointCounts, std::vector<int32_t>{3});
    EXPECT_FALSE(AnyExtrasSet(damaged.m_arrExtras.data(), damaged.m_arrExtras.size()));
    EXPECT_EQ(damaged.m_arrNotes.size(), 1u);
}

TEST(RecordExtrasProject, VectorProjectCarriesTheBlockBeforeItsLastEightBytes) {
    TempDataDir data;
    CCorvexaDoc doc;
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
    MakePen(&doc.m_pPenList, 2, {{0, 0}, {50, 0}, {50, 20}});
    doc.m_arrPenColors = {PenColor{MakeColor(255, 0, 0), 2, 1, "Red"}};
    SavePrompts prompts;
    prompts.m_strPath = data.File("plain.carve");
    ASSERT_TRUE(OnFileSave(doc, DocumentSaveSource(doc), prompts));
    const std::string plain = data.Read("plain.carve");
    const std::string plot = BuildPltText(doc.m_pPenList, 1016, 1016);
    const size_t T = plot.size();
    EXPECT_EQ(plain.size(), T + 4 + kParamBlockBytes + kPenColorRecordBytes + 8) << "nothing set: no block";
    std::string json;
    EXPECT_EQ(FindVectorProjectExtras(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), json),
              ExtrasBlock::kNone);

    doc.m_arrExtras[2].laser = EveryField();
    prompts.m_strPath = data.File("v.carve");
    ASSERT_TRUE(OnFileSave(doc, DocumentSaveSource(doc), prompts));
    const std::string bytes = data.Read("v.carve");
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t nTable = T + 4 + kParamBlockBytes + kPenColorRecordBytes;
    EXPECT_EQ(bytes.compare(0, nTable, plain, 0, nTable), 0) << "everything before the block as before";
    EXPECT_EQ(GetU32(p + bytes.size() - 8), 1u) << "N";
    EXPECT_EQ(GetU32(p + bytes.size() - 4), T + 4) << "T + 4";
    EXPECT_EQ(bytes.substr(nTable, 4), "CVXX");
    ASSERT_EQ(FindVectorProjectExtras(p, bytes.size(), json), ExtrasBlock::kFound);
    RecordExtrasTable back = MakeRecordExtrasTable();
    std::vector<std::string> notes;
    ASSERT_TRUE(ReadRecordExtrasJson(json, kProjectExtrasFormat, back.data(), back.size(), notes));
    EXPECT_EQ(back[2].laser, EveryField());

    // The opener of today reads the plot text it begins with, as for a project without a block.
    CCorvexaDoc withBlock, without;
    ASSERT_TRUE(OpenDocumentFile(withBlock, data.File("v.carve"), prompts));
    ASSERT_TRUE(OpenDocumentFile(without, data.File("plain.carve"), prompts));
    EXPECT_EQ(CountSegments(withBlock.m_pPenList), CountSegments(without.m_pPenList));
    EXPECT_EQ(withBlock.m_dWidth, without.m_dWidth);
    EXPECT_EQ(std::memcmp(withBlock.m_pParams.get(), without.m_pParams.get(), kParamBlockBytes), 0);

    // Pen colours that do not end where the block starts: the block does not add up.
    std::string moved = bytes;
    PutU32(reinterpret_cast<uint8_t*>(moved.data()) + moved.size() - 8, 2);
    EXPECT_EQ(FindVectorProjectExtras(reinterpret_cast<const uint8_t*>(moved.data()), moved.size(), json),
              ExtrasBlock::kDamaged);
}
