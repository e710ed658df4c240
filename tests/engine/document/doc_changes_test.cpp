// Unsaved work: what counts as a change, the title's mark and the close question.
#include <gtest/gtest.h>

#include <functional>

#include "../view/view_fixtures.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/doc_changes.h"
#include "engine/params/sheet_results.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "engine/view/view_model.h"
#include "support/temp_dir.h"

namespace {

SaveSource SourceOf(const CViewModel& view) { return {view.PenList(), &view.PenColors(), &view.Pairs()}; }

// Answers the question with a fixed choice and keeps it.
class ChoicePrompts : public QuietPrompts {
public:
    explicit ChoicePrompts(SaveChoice choice) : m_choice(choice) {}
    SaveChoice AskSaveChanges(const std::string& strQuestion) override {
        m_strQuestion = strQuestion;
        ++m_nAsked;
        return m_choice;
    }
    SaveChoice m_choice;
    std::string m_strQuestion;
    int m_nAsked = 0;
};

}  // namespace

TEST(DocChanges, EveryKindOfEditCountsAndUndoingItDoesNot) {
    struct Case {
        const char* what;
        bool bPicture;
        std::function<void(CCorvexaDoc&, CViewModel&)> edit;
        std::function<void(CCorvexaDoc&, CViewModel&)> undo;  // null: not undone
    };
    const Case cases[] = {
        {"a move", false, [](CCorvexaDoc&, CViewModel& v) { v.PenList()->pFirstPath->pFirstSeg->x1 += 5; },
         [](CCorvexaDoc&, CViewModel& v) { v.PenList()->pFirstPath->pFirstSeg->x1 -= 5; }},
        {"an import", false, [](CCorvexaDoc&, CViewModel& v) { MakePen(v.PenListAddress(), 357, {{0, 0}, {3, 3}}); }, nullptr},
        {"a pen colour", false, [](CCorvexaDoc&, CViewModel& v) { v.PenColors()[0].nOrder = 9; }, nullptr},
        {"a block", true, [](CCorvexaDoc& d, CViewModel&) { d.m_arrGroupRects.emplace_back(1, 1, 20, 20); },
         [](CCorvexaDoc& d, CViewModel&) { d.m_arrGroupRects.clear(); }},
        {"a polygon", true,
         [](CCorvexaDoc& d, CViewModel&) {
             d.m_arrGroupPoints = {{1, 1}, {9, 1}, {5, 8}};
             d.m_arrGroupPointCounts = {3};
         },
         nullptr},
        {"a group", true, [](CCorvexaDoc&, CViewModel& v) { v.Pairs().push_back({1, 2}); }, nullptr},
        {"the general settings", true, [](CCorvexaDoc& d, CViewModel&) { d.m_pParams[0].nPrecision = 77; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCorvexaDoc doc;
        if (c.bPicture) MakeBitmapDoc(doc, 40, 30);
        else MakeVectorDoc(doc, {{{0, 0}, {10, 10}}, {{0, 0}, {5, 5}}});
        CViewModel view(doc);
        view.OnInitialUpdate();
        CDocChanges changes;
        changes.MarkSaved(doc, SourceOf(view));
        EXPECT_FALSE(changes.IsModified(doc, SourceOf(view)));
        c.edit(doc, view);
        EXPECT_TRUE(changes.IsModified(doc, SourceOf(view)));
        if (c.undo) {
            c.undo(doc, view);
            EXPECT_FALSE(changes.IsModified(doc, SourceOf(view)));
        }
        c.edit(doc, view);
        changes.MarkSaved(doc, SourceOf(view));
        EXPECT_FALSE(changes.IsModified(doc, SourceOf(view))) << "saved";
    }
}

TEST(DocChanges, OwnSheetCommitsCountAndOtherDrawingsCommitsDoNot) {
    TempDataDir data;
    CCorvexaDoc a, b;
    for (CCorvexaDoc* p : {&a, &b}) {
        MakeVectorDoc(*p, {{{0, 0}, {10, 10}}, {{0, 0}, {5, 5}}});
        p->m_arrPenColors.clear();
        p->ReadParamsFromStore();
        p->ReadPenColorsFromStore();
    }
    CViewModel va(a), vb(b);
    va.OnInitialUpdate();
    vb.OnInitialUpdate();
    CDocChanges ca, cb;
    ca.MarkSaved(a, SourceOf(va));
    cb.MarkSaved(b, SourceOf(vb));
    TakeStoreChanges(va);
    va.Params()[2].fOutlineSpeed = 0.6f;
    va.PenColors()[1].strName = "Cut";
    CommitPenSheet(va, true);
    EXPECT_TRUE(ca.IsModified(a, SourceOf(va)));
    TakeStoreChanges(vb);
    EXPECT_EQ(b.m_pParams[2].fOutlineSpeed, 0.6f);
    EXPECT_FALSE(cb.IsModified(b, SourceOf(vb))) << "another drawing's commit is not this one's change";
}

TEST(DocChanges, TitleMarkAndTheCloseQuestion) {
    TempDataDir data;  // the texts
    EXPECT_EQ(MarkedTitle("logo.carve", true), "logo.carve*");
    EXPECT_EQ(MarkedTitle("logo.carve", false), "logo.carve");
    struct Case {
        bool bModified;
        SaveChoice choice;
        bool bSaves;    // what the save does
        bool bCloses;   // expected
        int nAsked;
        int nSaved;
    };
    for (const Case& c : {Case{false, SaveChoice::kCancel, true, true, 0, 0},
                          Case{true, SaveChoice::kDiscard, true, true, 1, 0},
                          Case{true, SaveChoice::kCancel, true, false, 1, 0},
                          Case{true, SaveChoice::kSave, true, true, 1, 1},
                          Case{true, SaveChoice::kSave, false, false, 1, 1}}) {
        ChoicePrompts prompts(c.choice);
        int nSaved = 0;
        EXPECT_EQ(ConfirmClose(c.bModified, "logo.carve", prompts,
                               [&] {
                                   ++nSaved;
                                   return c.bSaves;
                               }),
                  c.bCloses);
        EXPECT_EQ(prompts.m_nAsked, c.nAsked);
        EXPECT_EQ(nSaved, c.nSaved);
        if (c.nAsked > 0) {
            std::string strWant = IText(kPresetSegment, kTextSaveChanges);
            strWant.replace(strWant.find("%1"), 2, "logo.carve");
            EXPECT_EQ(prompts.m_strQuestion, strWant);
        }
    }
    QuietPrompts quiet;
    EXPECT_TRUE(ConfirmClose(true, "x", quiet, [] { return false; })) << "without a person: discarded, as before";
}
