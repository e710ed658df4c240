#include "cli/document_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include "cli/cli_context.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/util/sha256.h"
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

namespace {

std::string Written(const Json& document, const PenNode* pHead) {
    std::string out;
    WriteDocumentJson(document, pHead, [&out](std::string_view s) { out += s; });
    return out;
}

}  // namespace

// Numbers of every kind (random bits, three decimals, floats widened, integers,
// signed zeros, the largest and smallest, what is not finite) in a drawing of several
// megabytes, one pen large enough to be written by several threads in several rounds
// of batches: the blocks written read exactly as the dump of the whole tree.
TEST(DocumentJson, LargeDrawingWithEveryKindOfNumberAsTheTreeDumps) {
    std::mt19937_64 rng(11);
    auto number = [&rng](int kind) -> double {
        const uint64_t bits = rng();
        switch (kind % 8) {
            case 0: { double d; std::memcpy(&d, &bits, sizeof d); return d; }  // any bits, NaN and infinities too
            case 1: return static_cast<double>(static_cast<int64_t>(bits % 2000000) - 1000000) / 1000.0;
            case 2: { float f; const uint32_t b = static_cast<uint32_t>(bits); std::memcpy(&f, &b, sizeof f); return f; }
            case 3: return static_cast<double>(static_cast<int64_t>(bits % 100000) - 50000);
            case 4: return (bits & 1) ? -0.0 : 0.0;
            case 5: return (bits & 1) ? std::numeric_limits<double>::max() : std::numeric_limits<double>::denorm_min();
            case 6: return static_cast<double>(bits % 1000000) * 1e-7;
            default: return static_cast<double>(bits >> 11) * 0x1p-53 * 500.0;
        }
    };
    CCorvexaDoc doc;
    for (int p = 0; p < 3; ++p) {
        PenNode* pPen = AppendPen(&doc.m_pPenList, static_cast<uint16_t>(p + 1));
        pPen->fSpeedA = static_cast<float>(number(p + 1));
        const int nPaths = p == 1 ? 70001 : 6000;
        const int nSegs = p == 1 ? 1 : 4;
        for (int i = 0; i < nPaths; ++i) {
            PathNode* pPath = AppendPath(pPen);
            pPath->bClosed = static_cast<uint32_t>(i & 1);
            pPath->bHitPoint = (i % 5 == 0) ? -p : 0;
            for (int k = 0; k < nSegs; ++k) {
                SegNode* s = AppendSeg(pPath, number(i + k), number(i + 2 * k), number(i + 3 * k + 1), number(k));
                s->wWord2 = static_cast<uint16_t>(rng());
                s->wWord3 = 65535;
            }
            pPath->dMinX = number(i);
            pPath->dMaxY = number(i + 5);
        }
    }
    const std::string written = Written(DocumentToJson(doc, false, false), doc.m_pPenList);
    EXPECT_GT(written.size(), 4u << 20);
    EXPECT_EQ(written, DocumentToJson(doc, false).dump());
}

// Every vector fixture and the seeds of the vector fuzz corpora, opened as the program
// does: the document written in blocks equals the dump of the whole tree.
TEST(DocumentJson, EveryVectorFixtureAsTheTreeDumps) {
    const std::filesystem::path root = CORVEXA_FIXTURES;
    size_t opened = 0;
    for (const char* dir : {"plt", "dxf", "stitch", "fuzz/plt", "fuzz/dxf", "fuzz/dst", "fuzz/dsb"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root / dir)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || (std::string_view(dir).starts_with("fuzz/") && !name.starts_with("seed")))
                continue;
            SCOPED_TRACE(entry.path().string());
            CCorvexaDoc doc;
            CliPrompts prompts;
            prompts.m_nPrecision = 1016;
            if (!OpenDocumentFile(doc, entry.path().string(), prompts)) continue;
            ++opened;
            EXPECT_EQ(Written(DocumentToJson(doc, true, false), doc.m_pPenList), DocumentToJson(doc, true).dump());
        }
    }
    EXPECT_GE(opened, 6u);
}

// The picture's hash is SHA-256: the standard's own examples, and a buffer of many
// blocks against its known digest.
TEST(DocumentJson, PictureHashIsSha256) {
    EXPECT_EQ(Sha256Hex(nullptr, 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string abc = "abc";
    EXPECT_EQ(Sha256Hex(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Sha256Hex(reinterpret_cast<const uint8_t*>(two.data()), two.size()),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const std::string million(1000000, 'a');
    EXPECT_EQ(Sha256Hex(reinterpret_cast<const uint8_t*>(million.data()), million.size()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
