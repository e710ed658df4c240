// Several drawings open at once over the one parameter store: each writes back only
// what it changed, at the pen sheet's OK and on closing, and takes the others' changes
// the next time its sheets or its job read the records.
#include <gtest/gtest.h>

#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "engine/params/sheet_results.h"
#include "engine/settings/data_dir.h"
#include "engine/view/view_model.h"
#include "support/temp_dir.h"

namespace {

constexpr char kThreePens[] = "IN;SP1;PU0,0;PD1000,0;SP2;PU0,100;PD1000,100;SP3;PU0,200;PD1000,200;SP0;";

class PrecisionPrompts : public QuietPrompts {
public:
    int AskPrecision(int) override { return 1016; }
    void ShowMessage(const std::string& strText) override { m_arrMessages.push_back(strText); }
    std::vector<std::string> m_arrMessages;
};

// An open drawing in a window: the document and the view that took its data over.
struct OpenDrawing {
    explicit OpenDrawing(const std::string& strPath) {
        PrecisionPrompts prompts;
        bOpened = OpenDocumentFile(doc, strPath, prompts);
        view.OnInitialUpdate();
    }
    ~OpenDrawing() { Close(); }
    void Close() {
        if (bClosed) return;
        bClosed = true;
        doc.OnCloseDocument(&view.PenColors());
    }
    PenColor& Color(uint32_t nPen) {
        for (PenColor& pc : view.PenColors())
            if (pc.nPen == nPen) return pc;
        throw std::runtime_error("no such pen");
    }
    // The pen sheet opened, pen nPen's outline speed and name typed, OK.
    void EditPen(uint32_t nPen, float fSpeed, const std::string& strName) {
        TakeStoreChanges(view);
        view.Params()[nPen].fOutlineSpeed = fSpeed;
        Color(nPen).strName = strName;
        CommitPenSheet(view, true);
    }
    CCorvexaDoc doc;
    CViewModel view{doc};
    bool bOpened = false;
    bool bClosed = false;
};

// Pen nPen's outline speed and name as a drawing opened now gets them.
void ExpectNextOpenGets(const std::string& strFile, uint32_t nPen, float fSpeed, const std::string& strName) {
    OpenDrawing next(strFile);
    ASSERT_TRUE(next.bOpened);
    EXPECT_EQ(next.doc.m_pParams[nPen].fOutlineSpeed, fSpeed) << "pen " << nPen;
    EXPECT_EQ(next.Color(nPen).strName, strName) << "pen " << nPen;
    next.bClosed = true;  // looked at, not closed: nothing written
}

}  // namespace

TEST(SharedStore, TwoDrawingsEditedAndClosedInEitherOrderKeepBothEdits) {
    for (const bool bAFirst : {true, false}) {
        SCOPED_TRACE(bAFirst ? "A closed first" : "B closed first");
        TempDataDir data;
        const std::string a = data.Write("a.plt", kThreePens);
        const std::string b = data.Write("b.plt", kThreePens);
        {
            auto pA = std::make_unique<OpenDrawing>(a);
            auto pB = std::make_unique<OpenDrawing>(b);
            ASSERT_TRUE(pA->bOpened && pB->bOpened);
            pB->EditPen(3, 1.25f, "Mark");
            pA->EditPen(2, 0.6f, "Cut");
            // The OK took effect in the store at once.
            ExpectNextOpenGets(a, 2, 0.6f, "Cut");
            ExpectNextOpenGets(a, 3, 1.25f, "Mark");
            // B's records of pen 2 are those it read before A's OK: stale, and never written.
            EXPECT_EQ(pB->doc.m_pParams[2].fOutlineSpeed, 0.0f);
            if (bAFirst) {
                pA->Close();
                pB->Close();
            } else {
                pB->Close();
                pA->Close();
            }
        }
        ExpectNextOpenGets(a, 2, 0.6f, "Cut");
        ExpectNextOpenGets(a, 3, 1.25f, "Mark");

        // A project saved from a drawing opened now keeps both, whatever the store says later.
        const std::string project = data.File("p.carve");
        {
            OpenDrawing c(b);
            SaveSource src{c.view.PenList(), &c.view.PenColors(), &c.view.Pairs()};
            PrecisionPrompts prompts;
            ASSERT_TRUE(SaveDocumentTo(c.doc, src, project, SaveType::Project, prompts));
        }
        {
            OpenDrawing other(a);
            other.EditPen(2, 3.0f, "Other");
            other.EditPen(3, 4.0f, "Other");
        }
        ExpectNextOpenGets(project, 2, 0.6f, "Cut");
        ExpectNextOpenGets(project, 3, 1.25f, "Mark");
    }
}

TEST(SharedStore, SheetsAndJobsSeeWhatOtherDrawingsCommitted) {
    TempDataDir data;
    const std::string file = data.Write("a.plt", kThreePens);
    OpenDrawing a(file), b(file);
    a.EditPen(2, 0.6f, "Cut");
    // B has changed pen 3 itself: that stays; pen 2 comes from the store.
    b.view.Params()[3].fCarveSpeed = 2.0f;
    CommitPenSheet(b.view, true);
    TakeStoreChanges(b.view);
    EXPECT_EQ(b.doc.m_pParams[2].fOutlineSpeed, 0.6f);
    EXPECT_EQ(b.view.Params()[2].fOutlineSpeed, 0.6f) << "the sheet shows it";
    EXPECT_EQ(b.Color(2).strName, "Cut");
    EXPECT_EQ(b.doc.m_pParams[3].fCarveSpeed, 2.0f);
    // A takes B's pen 3 in turn.
    TakeStoreChanges(a.view);
    EXPECT_EQ(a.doc.m_pParams[3].fCarveSpeed, 2.0f);
}

TEST(SharedStore, OpeningAndClosingWithoutEditsWritesNothing) {
    TempDataDir data;
    const std::string file = data.Write("a.plt", kThreePens);
    const std::string before = data.Read("RegMsg");
    {
        OpenDrawing a(file);
        a.doc.m_pParams[2].nSequence = 5;  // not a stored field
    }
    EXPECT_EQ(data.Read("RegMsg"), before);
}

TEST(SharedStore, AProjectDoesNotFollowTheStore) {
    TempDataDir data;
    const std::string file = data.Write("a.plt", kThreePens);
    const std::string project = data.File("p.carve");
    {
        OpenDrawing a(file);
        a.EditPen(2, 0.6f, "Cut");
        SaveSource src{a.view.PenList(), &a.view.PenColors(), &a.view.Pairs()};
        PrecisionPrompts prompts;
        ASSERT_TRUE(SaveDocumentTo(a.doc, src, project, SaveType::Project, prompts));
    }
    OpenDrawing p(project);
    ASSERT_TRUE(p.bOpened);
    const std::string before = data.Read("RegMsg");
    OpenDrawing other(file);
    other.EditPen(2, 5.0f, "Other");
    TakeStoreChanges(p.view);
    EXPECT_EQ(p.doc.m_pParams[2].fOutlineSpeed, 0.6f) << "the project's own parameters stay";
    EXPECT_EQ(p.Color(2).strName, "Cut");
    other.Close();
    const std::string afterOther = data.Read("RegMsg");
    EXPECT_NE(afterOther, before);
    p.Close();
    EXPECT_EQ(data.Read("RegMsg"), afterOther) << "a project closed unchanged writes nothing";
}

// The extra fields (power, passes, ...) travel like the records: a vector project
// opens with those of its block, and each drawing writes back only its own.
TEST(SharedStore, ExtraFieldsFollowTheRecords) {
    TempDataDir data;
    const std::string file = data.Write("a.plt", kThreePens);
    const std::string project = data.File("p.carve");
    {
        OpenDrawing a(file), b(file);
        a.view.Extras()[2].laser.power = 40.0;  // typed into A's pen sheet
        a.view.Extras()[2].laser.passes = 3;
        CommitPenSheet(a.view, true);
        b.doc.m_arrExtras[3].laser.airAssist = true;  // B never saw A's pen 2
        b.Close();
        SaveSource src{a.view.PenList(), &a.view.PenColors(), &a.view.Pairs()};
        PrecisionPrompts prompts;
        ASSERT_TRUE(SaveDocumentTo(a.doc, src, project, SaveType::Project, prompts));
    }
    {
        OpenDrawing next(file);
        EXPECT_EQ(next.doc.m_arrExtras[2].laser.power, 40.0);
        EXPECT_EQ(next.doc.m_arrExtras[2].laser.passes, 3);
        EXPECT_EQ(next.doc.m_arrExtras[3].laser.airAssist, true);
        next.doc.m_arrExtras[2].laser = LaserFields();  // the store's pen 2 goes back to unset
        next.Close();
    }
    OpenDrawing p(project);
    ASSERT_TRUE(p.bOpened);
    EXPECT_EQ(p.doc.m_arrExtras[2].laser.power, 40.0) << "the project's own";
    EXPECT_EQ(p.doc.m_arrExtras[2].laser.passes, 3);
    EXPECT_FALSE(p.doc.m_arrExtras[3].laser.airAssist.has_value());
}

// A drawing's own pen colours (SVG, DXF) are not edits: closing writes none of them
// over a colour another drawing committed, and the other's commit shows in its sheet.
TEST(SharedStore, ADrawingsOwnColoursAreNotWrittenBack) {
    TempDataDir data;
    const std::string file = data.Write("a.plt", kThreePens);
    const std::string before = data.Read("RegMsg");
    {
        OpenDrawing a(file);
        a.Color(2).crColor = MakeColor(0, 0, 255);  // as an SVG drawing's colours come in
        a.doc.MarkColorsOpened(a.view.PenColors());
        a.Close();
    }
    EXPECT_EQ(data.Read("RegMsg"), before) << "opened and closed: nothing written";

    OpenDrawing a(file), b(file);
    a.Color(2).crColor = MakeColor(0, 0, 255);
    a.doc.MarkColorsOpened(a.view.PenColors());
    TakeStoreChanges(a.view);
    EXPECT_EQ(a.Color(2).crColor, MakeColor(0, 0, 255)) << "its own colour stays while the store's is unchanged";
    b.Color(2).crColor = MakeColor(255, 0, 0);
    b.EditPen(2, 0.5f, "Red");
    a.Close();
    ExpectNextOpenGets(file, 2, 0.5f, "Red");
    OpenDrawing next(file);
    EXPECT_EQ(next.Color(2).crColor, MakeColor(255, 0, 0));
    next.bClosed = true;
}
