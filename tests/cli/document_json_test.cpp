#include "cli/document_json.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/document/corvexa_doc.h"
#include "support/builders.h"

// The document written one path at a time reads exactly as the dump of the whole tree,
// for every shape of pen list: none, one pen, several pens with odd paths, and extra
// keys after the pens.
TEST(DocumentJson, WrittenByPathsAsTheWholeTreeDumps) {
    auto written = [](const Json& document, const PenNode* pHead) {
        std::string out;
        WriteDocumentJson(document, pHead, [&out](std::string_view s) { out += s; });
        return out;
    };
    CCorvexaDoc doc;
    EXPECT_EQ(written(DocumentToJson(doc, true, false), doc.m_pPenList), DocumentToJson(doc, true).dump());

    MakePen(&doc.m_pPenList, 1, {{0, 0}, {1.5, -2.25}, {1e-9, 3e20}});
    EXPECT_EQ(written(DocumentToJson(doc, false, false), doc.m_pPenList), DocumentToJson(doc, false).dump());

    PenNode* pPen = MakePen(&doc.m_pPenList, 7, {{5, 5}}, true);
    pPen->fSpeedA = 12.5f;
    pPen->nExtracted = 3;
    AppendPath(pPen)->bHitPoint = -7;  // a path without segments
    AppendPen(&doc.m_pPenList, 9);     // a pen without paths
    doc.m_arrPenColors.push_back(PenColor{});
    Json document = DocumentToJson(doc, false, false);
    document["header"] = Json{{"width", 2.0}};
    Json whole = DocumentToJson(doc, false);
    whole["header"] = Json{{"width", 2.0}};
    EXPECT_EQ(written(document, doc.m_pPenList), whole.dump());
}
