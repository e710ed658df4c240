// Opening pictures and bitmap projects, and saving documents of both kinds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <iterator>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_bitmap.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "engine/formats/bmp_builder.h"
#include "engine/formats/plt_writer.h"
#include "engine/formats/project_file.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "support/builders.h"
#include "support/temp_dir.h"

namespace {

std::string Fixture(const char* name) { return std::string(CORVEXA_FIXTURES) + "/bmp/" + name; }

// Answers the save dialog with a fixed path and filter entry and records the question.
class SavePrompts : public QuietPrompts {
public:
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override {
        m_strFilterAsked = strFilter;
        ++m_nAsked;
        strPath = m_strPath;
        nFilterIndex = m_nFilter;
        return !m_strPath.empty();
    }
    int AskPrecision(int) override { return m_nPrecision; }

    std::string m_strPath;
    int m_nFilter = 0;
    int m_nPrecision = 1016;
    std::string m_strFilterAsked;
    int m_nAsked = 0;
};

TEST(OpenBitmap, PictureBecomesABitmapDocumentWithDefaultRecords) {
    struct Case {
        const char* file;
        double dUnits;
        uint16_t nPrecision;
    };
    for (const Case& c : {Case{"rgb24.bmp", 1016, 1016}, Case{"rgb24_300dpi.bmp", 300, 300}}) {
        TempDataDir data;
        CCorvexaDoc doc;
        QuietPrompts prompts;
        ASSERT_EQ(TryOpenBitmap(doc, Fixture(c.file), prompts), BitmapOpenResult::Opened) << c.file;
        EXPECT_EQ(doc.m_nDocKind, DocKind::Bitmap);
        EXPECT_EQ(doc.m_dUnitsPerInch, c.dUnits) << c.file;
        EXPECT_EQ(doc.m_dWidth, 9.0);
        EXPECT_EQ(doc.m_dHeight, 5.0);
        ASSERT_TRUE(doc.m_pBmpInfo);
        EXPECT_EQ(doc.m_pBmpInfo->nBitCount, 8u);
        EXPECT_EQ(doc.BitsSize(), 60u);
        EXPECT_EQ(doc.m_pPalette[4 * 100], 100);
        EXPECT_EQ(doc.m_pPalette[4 * 254 + 2], 254);
        EXPECT_EQ(doc.m_pPalette[4 * 255 + 1], 255);

        const ParamRecord* p = doc.m_pParams.get();
        EXPECT_EQ(p[0].nNo, 0);
        EXPECT_EQ(p[0].nMethod, 1);
        struct Rec {
            int i;
            uint8_t nMethod;
        };
        for (const Rec& r : {Rec{1, 5}, Rec{256, 5}, Rec{257, 6}, Rec{456, 6}}) {
            EXPECT_EQ(p[r.i].nNo, r.i);
            EXPECT_EQ(p[r.i].nMethod, r.nMethod) << r.i;
        }
        for (int i : {0, 1, 456}) {
            EXPECT_EQ(p[i].nSweep, 1);
            EXPECT_EQ(p[i].nPrecision, c.nPrecision);
            EXPECT_EQ(p[i].bHitPoint, 1u);
            EXPECT_EQ(p[i].nBlockCount, 0);
        }
    }
}

TEST(OpenBitmap, OtherFilesAreLeftToTheOtherReaders) {
    TempDataDir data;
    CCorvexaDoc doc;
    QuietPrompts prompts;
    const std::string plot = data.Write("a.plt", "IN;SP1;PU0,0;PD100,0;SP0;");
    EXPECT_EQ(TryOpenBitmap(doc, plot, prompts), BitmapOpenResult::NotBitmap);
    EXPECT_EQ(prompts.m_strLastMessage, "");
    EXPECT_EQ(doc.m_nDocKind, DocKind::None);

    BmpSpec s;
    s.nBitCount = 4;
    s.nHeight = 2;
    const std::string four = data.Write("four.bmp", MakeBmpBytes(s));
    EXPECT_EQ(TryOpenBitmap(doc, four, prompts), BitmapOpenResult::Failed);
    EXPECT_EQ(prompts.m_strLastMessage, IText(3, 1));
    EXPECT_EQ(TryOpenBitmap(doc, data.File("missing.bmp"), prompts), BitmapOpenResult::Failed);
    EXPECT_EQ(prompts.m_strLastMessage, IText(3, 0));
    EXPECT_EQ(doc.m_nDocKind, DocKind::None);
}

// A bitmap document with three rectangles and one triangle, opened from a fixture.
void MakeBlocks(CCorvexaDoc& doc) {
    doc.m_arrGroupRects = {CDRect(1, 1, 3, 2), CDRect(4, 0, 8, 4), CDRect(0.5, 2.5, 1.5, 4.25)};
    doc.m_arrGroupPointCounts = {3};
    doc.m_arrGroupPoints = {CDPoint(0, 0), CDPoint(8, 0), CDPoint(4, 4)};
    doc.m_arrGroupPairs = {{1, 2}, {2, 2}, {4, 7}};
    doc.m_pParams[2].nBlockCount = 2;
    doc.m_pParams[2].fSpeed = 12.5f;
    doc.m_pParams[7].nMethod = 3;
}

TEST(BitmapProject, SavedProjectReopensWithItsBlocks) {
    TempDataDir data;
    CCorvexaDoc doc;
    QuietPrompts prompts;
    ASSERT_EQ(TryOpenBitmap(doc, Fixture("rgb24.bmp"), prompts), BitmapOpenResult::Opened);
    MakeBlocks(doc);
    const std::string path = data.File("p.carve");
    ASSERT_TRUE(SaveDocumentTo(doc, DocumentSaveSource(doc), path, SaveType::Project, prompts));
    const std::string bytes = data.Read("p.carve");
    const size_t F = 60 + 1078;
    EXPECT_EQ(bytes.size(), F + 27648 + 72);
    EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 2), F);

    CCorvexaDoc again;
    ASSERT_TRUE(OpenDocumentFile(again, path, prompts));
    EXPECT_EQ(again.m_nDocKind, DocKind::Bitmap);
    EXPECT_EQ(again.m_arrGroupRects, doc.m_arrGroupRects);
    EXPECT_EQ(again.m_arrGroupPointCounts, std::vector<int32_t>{3});
    EXPECT_EQ(again.m_arrGroupPoints, doc.m_arrGroupPoints);
    ASSERT_EQ(again.m_arrGroupPairs.size(), 3u);
    EXPECT_EQ(again.m_arrGroupPairs[2].nBlock, 4);
    EXPECT_EQ(again.m_arrGroupPairs[2].nGroup, 7);
    EXPECT_EQ(std::memcmp(again.m_pParams.get(), doc.m_pParams.get(), kProjectParamBytes), 0);
    EXPECT_EQ(std::memcmp(again.m_pBits.get(), doc.m_pBits.get(), doc.BitsSize()), 0);
    EXPECT_EQ(again.m_pParams[300].nMethod, 0) << "records behind 255 are not in the project";
}

TEST(BitmapProject, TrailingBytesDecideBetweenProjectAndDefaults) {
    TempDataDir data;
    QuietPrompts prompts;
    std::string picture;
    ASSERT_TRUE(ReadWholeFile(Fixture("rgb24.bmp"), picture));

    // First pair with block 0: no pairs, although a later entry is set.
    std::string blocks(kBitmapProjectBlockBytes, '\0');
    PutI32(reinterpret_cast<uint8_t*>(blocks.data()) + kProjectParamBytes + 8, 1);
    PutI32(reinterpret_cast<uint8_t*>(blocks.data()) + kProjectParamBytes + 12, 3);
    CCorvexaDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, data.Write("zero.carve", picture + blocks), prompts));
    EXPECT_TRUE(doc.m_arrGroupPairs.empty());
    EXPECT_EQ(doc.m_pParams[1].nMethod, 0) << "records come from the project";

    // The name does not matter: a picture called .plt is a picture.
    CCorvexaDoc renamed;
    ASSERT_TRUE(OpenDocumentFile(renamed, data.Write("picture.plt", picture), prompts));
    EXPECT_EQ(renamed.m_nDocKind, DocKind::Bitmap);

    // A few stray bytes behind a picture are no project.
    CCorvexaDoc stray;
    ASSERT_TRUE(OpenDocumentFile(stray, data.Write("stray.bmp", picture + "xy"), prompts));
    EXPECT_EQ(stray.m_pParams[1].nMethod, 5) << "default records";
}

TEST(SaveDocument, EnableRuleAndFilters) {
    TempDataDir data;
    CCorvexaDoc empty;
    SavePrompts prompts;
    prompts.m_strPath = data.File("never.carve");
    EXPECT_FALSE(CanSave(empty));
    EXPECT_FALSE(OnFileSave(empty, DocumentSaveSource(empty), prompts));
    EXPECT_EQ(prompts.m_nAsked, 1);
    EXPECT_EQ(prompts.m_strFilterAsked, "");
    EXPECT_FALSE(PathExists(prompts.m_strPath));

    CCorvexaDoc bitmap;
    ASSERT_EQ(TryOpenBitmap(bitmap, Fixture("rgb24.bmp"), prompts), BitmapOpenResult::Opened);
    EXPECT_TRUE(CanSave(bitmap));
    EXPECT_TRUE(OnFileSave(bitmap, DocumentSaveSource(bitmap), prompts));
    EXPECT_EQ(prompts.m_strFilterAsked, "CARVE(*.carve)|*.carve||");

    CCorvexaDoc vector;
    vector.m_nDocKind = DocKind::Vector;
    vector.m_dUnitsPerInch = 1016;
    EXPECT_EQ(SaveFilter(vector), "CARVE(*.carve)|*.carve|PLT (*.plt)|*.plt||");

    prompts.m_strPath.clear();  // Cancel
    EXPECT_FALSE(OnFileSave(bitmap, DocumentSaveSource(bitmap), prompts));
}

TEST(SaveDocument, VectorProjectIsPlotTextAndTrailer) {
    TempDataDir data;
    CCorvexaDoc doc;
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
    MakePen(&doc.m_pPenList, 1, {{0, 0}, {10, 0}});
    MakePen(&doc.m_pPenList, 3, {{0, 5}, {0, 10}, {4, 10}});
    doc.m_pParams[3].fSpeed = 2.5f;
    doc.m_arrPenColors = {PenColor{MakeColor(255, 0, 0), 1, 1, "Red"}, PenColor{0, 3, 2, "AVeryLongPenName"}};
    SavePrompts prompts;
    prompts.m_strPath = data.File("v.carve");
    ASSERT_TRUE(OnFileSave(doc, DocumentSaveSource(doc), prompts));
    const std::string bytes = data.Read("v.carve");

    const std::string plot = BuildPltText(doc.m_pPenList, 1016, 1016);
    ASSERT_EQ(bytes.compare(0, plot.size(), plot), 0);
    const size_t T = plot.size();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    ASSERT_EQ(bytes.size(), T + 4 + kParamBlockBytes + 2 * kPenColorRecordBytes + 8);
    EXPECT_EQ(GetU32(p + T), 0u) << "low bytes of 1016.0";
    EXPECT_EQ(std::memcmp(p + T + 4, doc.m_pParams.get(), kParamBlockBytes), 0);
    const uint8_t* c = p + T + 4 + kParamBlockBytes;
    EXPECT_EQ(GetU32(c), MakeColor(255, 0, 0));
    EXPECT_EQ(GetU32(c + 4), 1u);
    EXPECT_EQ(GetU32(c + 8), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c + 12), 10), std::string("Red\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c + 22 + 12), 10), "AVeryLongP");
    EXPECT_EQ(GetU32(p + bytes.size() - 8), 2u);
    EXPECT_EQ(GetU32(p + bytes.size() - 4), T + 4);

    // The plot filter exports the drawing alone at the chosen precision.
    prompts.m_strPath = data.File("v.plt");
    prompts.m_nFilter = 1;
    prompts.m_nPrecision = 1000;
    ASSERT_TRUE(OnFileSave(doc, DocumentSaveSource(doc), prompts));
    EXPECT_EQ(data.Read("v.plt"), BuildPltText(doc.m_pPenList, 1016, 1000));
    prompts.m_nPrecision = 0;  // the precision dialog cancelled
    prompts.m_strPath = data.File("cancelled.plt");
    EXPECT_FALSE(OnFileSave(doc, DocumentSaveSource(doc), prompts));
    EXPECT_FALSE(PathExists(prompts.m_strPath));
}

TEST(SaveDocument, VectorProjectReopensAsThePlotItBeginsWithAndItsParameters) {
    TempDataDir data;
    CCorvexaDoc doc;
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
    MakePen(&doc.m_pPenList, 2, {{0, 0}, {50, 0}, {50, 20}});
    doc.m_pParams[2].fSpeed = 9.0f;
    SavePrompts prompts;
    prompts.m_strPath = data.File("v.carve");
    ASSERT_TRUE(OnFileSave(doc, DocumentSaveSource(doc), prompts));

    CCorvexaDoc again;
    ASSERT_TRUE(OpenDocumentFile(again, prompts.m_strPath, prompts));
    EXPECT_EQ(again.m_nDocKind, DocKind::Vector);
    EXPECT_EQ(again.m_dUnitsPerInch, 1016) << "asked like a plot file";
    EXPECT_EQ(CountSegments(again.m_pPenList), 2u);
    EXPECT_EQ(again.m_dWidth, 50);
    EXPECT_EQ(again.m_dHeight, 20);
    EXPECT_EQ(again.m_pParams[2].fSpeed, 9.0f) << "records come from the trailer";
    EXPECT_FALSE(again.m_bParamsFromStore);
    const std::string store = data.Read("RegMsg");
    again.OnCloseDocument();
    EXPECT_EQ(data.Read("RegMsg"), store) << "a project opened and closed leaves the store";
}

// Writes larger than nBytes fail within the scope, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t nBytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = nBytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
};

TEST(SaveDocument, FailedWriteKeepsTheOldFile) {
    TempDataDir data;
    QuietPrompts prompts;
    CCorvexaDoc bitmap;
    ASSERT_EQ(TryOpenBitmap(bitmap, Fixture("rgb24.bmp"), prompts), BitmapOpenResult::Opened);
    CCorvexaDoc vector;
    vector.m_nDocKind = DocKind::Vector;
    vector.m_dUnitsPerInch = 1016;
    MakePen(&vector.m_pPenList, 1, {{0, 0}, {10, 0}});

    struct Case {
        const CCorvexaDoc* doc;
        SaveType type;
        std::string message;
    };
    for (const Case& c : {Case{&bitmap, SaveType::Project, "无法创建该文件!"},
                          Case{&vector, SaveType::Project, IText(3, 8)}}) {
        TempDir target;
        const std::string path = target.Write("old.carve", "the previous project");
        bool bSaved = true;
        {
            FileSizeLimit full(100);
            bSaved = SaveDocumentTo(*c.doc, DocumentSaveSource(*c.doc), path, c.type, prompts);
        }
        EXPECT_FALSE(bSaved);
        EXPECT_EQ(prompts.m_strLastMessage, c.message);
        EXPECT_EQ(target.Read("old.carve"), "the previous project");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.Path()), std::filesystem::directory_iterator()),
                  1) << "no temporary file left behind";

        // A save that succeeds keeps the old file's permissions.
        ::chmod(path.c_str(), 0600);
        EXPECT_TRUE(SaveDocumentTo(*c.doc, DocumentSaveSource(*c.doc), path, c.type, prompts));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

}  // namespace
