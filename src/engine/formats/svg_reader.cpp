#include "engine/formats/svg_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/formats/pen_walk.h"
#include "engine/formats/svg_plan.h"
#include "engine/model/node_pool.h"
#include "engine/model/pen_list.h"
#include "engine/util/box_of_points.h"
#include "engine/util/cores.h"
#include "engine/util/file_io.h"

namespace {

SvgRenderer* g_pSvgRenderer = nullptr;  // installed by the program or the command line

// Parts of about this many bytes are drawn in parallel.
constexpr size_t kPartBytes = size_t{64} << 10;
// At most this many parts are drawn at once.
constexpr unsigned kMaxRenderThreads = 8;

bool IsGzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// Inflates gzip data (members one after another) into out, up to kSvgMaxXmlBytes.
bool Inflate(std::string_view in, std::string& out, SvgFailure& failure) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) {
        failure = {SvgProblem::DamagedCompression, {}};
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT32_MAX));
    size_t nLeft = in.size() - z.avail_in;
    out.clear();
    int rc = Z_OK;
    char buf[1 << 16];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t nOut = sizeof buf - z.avail_out;
        if (out.size() + nOut > kSvgMaxXmlBytes) {
            inflateEnd(&z);
            failure = {SvgProblem::InflatesTooLarge, {}};
            return false;
        }
        out.append(buf, nOut);
        if (z.avail_in == 0 && nLeft > 0) {
            const size_t n = std::min<size_t>(nLeft, UINT32_MAX);
            z.avail_in = static_cast<uInt>(n);
            nLeft -= n;
        }
        if (rc == Z_STREAM_END) {
            if (z.avail_in == 0 && nLeft == 0) break;
            if (inflateReset(&z) != Z_OK) break;  // a further gzip member
            continue;
        }
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && nOut > 0)) break;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        failure = {SvgProblem::DamagedCompression, {}};
        return false;
    }
    return true;
}

// Builds the pen list from the renderer's outlines, in drawing order.
class PenListBuilder {
public:
    // False when the drawing is beyond the point budget.
    bool Add(const SvgCapture& cap) {
        for (const SvgCapture::Outline& o : cap.aOutlines) {
            const double* p = cap.aXY.data() + 2 * o.nFirst;
            if (o.nPoints < 2) continue;
            m_nPoints += o.nPoints;
            if (m_nPoints > kSvgMaxPoints) return false;
            PenNode* pPen = PenFor(o.crColor);
            if (pPen == nullptr) return false;
            PathNode* pPath = AppendPath(pPen);
            pPath->bClosed = o.bClosed ? 1u : 0u;
            BoxOfPoints<double> box(p[0], -p[1]);
            for (size_t i = 1; i < o.nPoints; ++i) {
                const double x = p[2 * i], y = -p[2 * i + 1];
                AppendSeg(pPath, p[2 * i - 2], -p[2 * i - 1], x, y);
                box.Add(x, y);
            }
            pPath->dMinX = box.minX;
            pPath->dMinY = box.minY;
            pPath->dMaxX = box.maxX;
            pPath->dMaxY = box.maxY;
        }
        return !cap.bOverflow;
    }

    // Appends the drawing another builder made of a later part: its paths join the
    // pens of their colours, new colours become new pens. False beyond the budget.
    bool Merge(PenListBuilder& part) {
        m_nPoints += part.m_nPoints;
        if (m_nPoints > kSvgMaxPoints) return false;
        while (PenNode* pSrc = part.m_list.Get()) {
            PenNode* pHead = pSrc;
            RingUnlink(&pHead, pSrc);
            *part.m_list.Address() = pHead;
            PenNode* pPen = PenFor(part.m_aColors[pSrc->nPen - 1u]);
            if (pPen == nullptr) {
                FreePenList(&pSrc);
                return false;
            }
            if (pPen->pFirstPath == nullptr) pPen->pFirstPath = pSrc->pFirstPath;
            else if (pSrc->pFirstPath != nullptr) RingSpliceAfter(pPen->pFirstPath->pPrev, pSrc->pFirstPath);
            pSrc->pFirstPath = nullptr;
            delete pSrc;
        }
        return true;
    }

    PenListHandle m_list;
    std::vector<uint32_t> m_aColors;

private:
    PenNode* PenFor(uint32_t crColor) {
        const auto it = m_mapPens.find(crColor);
        if (it != m_mapPens.end()) return it->second;
        if (m_aColors.size() >= UINT16_MAX) return nullptr;
        m_aColors.push_back(crColor);
        PenNode* pPen = FindOrInsertPen(m_list.Address(), static_cast<uint16_t>(m_aColors.size()));
        m_mapPens.emplace(crColor, pPen);
        return pPen;
    }

    std::unordered_map<uint32_t, PenNode*> m_mapPens;
    size_t m_nPoints = 0;
};

}  // namespace

void SetSvgRenderer(SvgRenderer* pRenderer) { g_pSvgRenderer = pRenderer; }
SvgRenderer* GetSvgRenderer() { return g_pSvgRenderer; }

bool IsSvgFileName(const std::string& strPath) {
    std::string strEnd = strPath.substr(strPath.size() >= 5 ? strPath.size() - 5 : 0);
    for (char& c : strEnd) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view e(strEnd);
    return e.ends_with(".svg") || e == ".svgz";
}

namespace {

// Frees a string's storage.
void Release(std::string& s) { std::string().swap(s); }

void AppendUtf8(std::string& out, uint32_t cp) {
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

// UTF-16 text (bBigEndian, without its byte-order mark) as UTF-8; false when a
// surrogate is unpaired or a byte is left over.
bool Utf16ToUtf8(std::string_view in, bool bBigEndian, std::string& out) {
    if (in.size() % 2 != 0) return false;
    out.clear();
    out.reserve(in.size() / 2 + in.size() / 8);
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return static_cast<uint32_t>(bBigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    for (size_t i = 0; i < in.size(); i += 2) {
        uint32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= in.size()) return false;
            const uint32_t lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

// The value of the XML declaration's encoding, and where it lies in text ("" and
// npos without one).
std::string_view DeclaredEncoding(std::string_view text, size_t& nAt) {
    nAt = std::string_view::npos;
    if (!text.starts_with("<?xml")) return {};
    const size_t end = text.find("?>");
    const std::string_view decl = text.substr(0, end);
    size_t e = decl.find("encoding");
    if (e == std::string_view::npos) return {};
    e += 8;
    while (e < decl.size() && (decl[e] == ' ' || decl[e] == '\t' || decl[e] == '\r' || decl[e] == '\n' || decl[e] == '='))
        ++e;
    if (e >= decl.size() || (decl[e] != '"' && decl[e] != '\'')) return {};
    const size_t close = decl.find(decl[e], e + 1);
    if (close == std::string_view::npos) return {};
    nAt = e + 1;
    return decl.substr(e + 1, close - e - 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Text in an encoding expat reads other than UTF-8 (UTF-16 with or without its
// byte-order mark, ISO-8859-1, US-ASCII) as UTF-8 in out, its declaration saying
// so, for the planner and the library alike; false when the text needs nothing or
// cannot be read (bBad).
bool TranscodeToUtf8(std::string_view text, std::string& out, bool& bBad) {
    bBad = false;
    std::string utf16;
    if (text.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(text[0]), b1 = static_cast<unsigned char>(text[1]);
        const bool bom = (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE);
        const bool be = (b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 != 0);
        if (bom || (b0 == 0) != (b1 == 0)) {
            if (!Utf16ToUtf8(text.substr(bom ? 2 : 0), be, utf16)) {
                bBad = true;
                return false;
            }
            text = utf16;
        }
    }
    size_t nAt = 0;
    const std::string_view enc = DeclaredEncoding(text, nAt);
    const bool latin = SameName(enc, "ISO-8859-1") || SameName(enc, "ISO_8859-1") || SameName(enc, "latin1") ||
                       SameName(enc, "US-ASCII") || SameName(enc, "ASCII");
    if (utf16.empty() && !latin) return false;
    std::string body;
    if (latin) {
        body.reserve(text.size() + text.size() / 8);
        for (const char c : text) AppendUtf8(body, static_cast<unsigned char>(c));
    } else {
        body = std::move(utf16);
    }
    // The declaration now names the text's encoding (ASCII bytes stay where they were).
    size_t nAt2 = 0;
    const std::string_view enc2 = DeclaredEncoding(body, nAt2);
    out.clear();
    if (nAt2 != std::string_view::npos) {
        out.reserve(body.size());
        out.append(body, 0, nAt2);
        out += "UTF-8";
        out.append(body, nAt2 + enc2.size(), std::string::npos);
    } else {
        out = std::move(body);
    }
    return true;
}

// ReadSvgBytes; pOwned, when not null, holds bytes and may be freed once they are no
// longer needed.
SvgReadResult ReadSvgText(std::string_view bytes, std::string* pOwned, PenNode** ppHead,
                          std::vector<uint32_t>& aColors, SvgFailure& failure) {
    SvgRenderer* pRenderer = GetSvgRenderer();
    if (pRenderer == nullptr) {
        failure = {SvgProblem::LibraryRefuses, {}};
        return SvgReadResult::Failed;
    }
    std::string inflated;
    if (IsGzip(bytes)) {
        if (!Inflate(bytes, inflated, failure)) return SvgReadResult::Failed;
        if (pOwned != nullptr) Release(*pOwned);
        bytes = inflated;
        pOwned = &inflated;
    } else if (bytes.size() > kSvgMaxXmlBytes) {
        failure = {SvgProblem::TooLarge, {}};
        return SvgReadResult::Failed;
    }
    std::string transcoded;
    bool bBadText = false;
    if (TranscodeToUtf8(bytes, transcoded, bBadText)) {
        if (pOwned != nullptr) Release(*pOwned);
        bytes = transcoded;
        pOwned = &transcoded;
        if (bytes.size() > kSvgMaxXmlBytes) {
            failure = {SvgProblem::TooLarge, {}};
            return SvgReadResult::Failed;
        }
    } else if (bBadText) {
        failure = {SvgProblem::NotUtf8, {}};
        return SvgReadResult::Failed;
    }
    // Parts are drawn, and their pens built, by up to kMaxRenderThreads threads and
    // joined in order by the calling thread. A large file's parts start to be drawn
    // while the rest of it is still being planned; when the plan ends up keeping the
    // file whole (or its early parts do not hold), that work is dropped and the plan's
    // own parts are drawn.
    PenListBuilder builder;
    std::mutex mutex;
    std::condition_variable cv;
    struct Job {
        size_t i;
        std::string doc;  // empty: made from the plan by the thread
    };
    std::deque<Job> queue;
    std::vector<std::optional<PenListBuilder>> aDone;
    std::vector<char> aRefused;
    bool bMore = true, bStop = false;
    // XML text starts with '<', after a byte-order mark and blanks.
    {
        std::string_view t = bytes;
        if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
            t.remove_prefix(1);
        if (t.empty() || t.front() != '<') return SvgReadResult::NotXml;
    }
    CSvgPlan plan;
    auto drawParts = [&] {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                cv.wait(lock, [&] { return bStop || !queue.empty() || !bMore; });
                if (bStop || queue.empty()) return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            const std::string_view doc = job.doc.empty() ? plan.PartText(job.i, job.doc) : job.doc;
            PenListBuilder part;
            char nRefused = 0;
            {
                SvgCapture cap;
                if (!pRenderer->Render(doc, plan.Viewport(), kSvgTolerance, cap)) nRefused = 1;
                else if (!part.Add(cap)) nRefused = 2;
            }
            {
                std::lock_guard lock(mutex);
                if (aDone.size() <= job.i) {
                    aDone.resize(job.i + 1);
                    aRefused.resize(job.i + 1);
                }
                aRefused[job.i] = nRefused;
                aDone[job.i] = std::move(part);
            }
            cv.notify_all();
        }
    };
    const unsigned nMaxThreads = std::min(UsableCores(), kMaxRenderThreads);
    std::vector<std::thread> aThreads;
    auto stopThreads = [&] {
        {
            std::lock_guard lock(mutex);
            bStop = true;
        }
        cv.notify_all();
        for (std::thread& t : aThreads) t.join();
        aThreads.clear();
        queue.clear();
        aDone.clear();
        aRefused.clear();
        bStop = false;
    };
    // Threads up to n in all; as many as the system gives.
    auto startThreads = [&](size_t n) {
        while (aThreads.size() < n) {
            try {
                aThreads.emplace_back(drawParts);
            } catch (const std::system_error&) {
                return;
            }
        }
    };
    bool bEarly = nMaxThreads > 1 && bytes.size() >= 4 * kPartBytes;
    if (bEarly) {
        pRenderer->Prepare();
        startThreads(nMaxThreads);
        bEarly = !aThreads.empty();
    }
    const std::function<void(size_t, std::string&&)> onPart = [&](size_t i, std::string&& doc) {
        {
            std::lock_guard lock(mutex);
            queue.push_back({i, std::move(doc)});
        }
        cv.notify_one();
    };
    const bool bPlanned = plan.Plan(bytes, kPartBytes, failure, bEarly ? onPart : std::function<void(size_t, std::string&&)>());
    if (!bPlanned || (bEarly && !plan.EarlyPartsHold())) stopThreads();
    if (!bPlanned) return SvgReadResult::Failed;
    pRenderer->Prepare();
    const size_t nParts = plan.PartCount();
    const size_t nFirst = aThreads.empty() ? 0 : plan.EarlyParts();
    const unsigned nThreads = static_cast<unsigned>(std::min<size_t>(nParts - nFirst, nMaxThreads));
    bool bOk = true;
    if (aThreads.empty() && nThreads <= 1) {
        for (size_t i = 0; i < nParts && bOk; ++i) {
            SvgCapture cap;
            std::string buf;
            if (!pRenderer->Render(plan.PartText(i, buf), plan.Viewport(), kSvgTolerance, cap)) {
                failure = {SvgProblem::LibraryRefuses, {}};
                bOk = false;
            } else if (!builder.Add(cap)) {
                failure = {SvgProblem::TooManyPoints, {}};
                bOk = false;
            }
        }
    } else {
        // When the parts found while planning hold and few are left, the documents of
        // those are made now and the text is let go while the parts are drawn. The
        // planner runs ahead of the drawing, so the documents still waiting shrink as
        // the drawing grows, and the peak holds no whole copy of the file.
        const bool bRelease = pOwned != nullptr && nFirst > 0 && nParts - nFirst <= nMaxThreads;
        std::deque<Job> rest;
        for (size_t i = nFirst; i < nParts; ++i) rest.push_back({i, bRelease ? plan.PartDocument(i) : std::string()});
        if (bRelease) {
            Release(*pOwned);  // bytes, and the plan's view of them, are not read again
            // The file's text may have come from the heap rather than a mapping of its
            // own; given back now, it does not add up with the nodes still to come.
            ReturnFreeHeapMemory();
        }
        {
            std::lock_guard lock(mutex);
            for (Job& job : rest) queue.push_back(std::move(job));
            bMore = false;
        }
        cv.notify_all();
        startThreads(nThreads);
        if (aThreads.empty()) drawParts();  // no thread to be had: this one draws them all
        for (size_t i = 0; i < nParts && bOk; ++i) {
            std::optional<PenListBuilder> part;
            char nRefused = 0;
            {
                std::unique_lock lock(mutex);
                cv.wait(lock, [&] { return i < aDone.size() && aDone[i].has_value(); });
                part = std::move(aDone[i]);
                aDone[i].reset();
                nRefused = aRefused[i];
            }
            if (nRefused == 1) {
                failure = {SvgProblem::LibraryRefuses, {}};
                bOk = false;
            } else if (nRefused == 2 || !builder.Merge(*part)) {
                failure = {SvgProblem::TooManyPoints, {}};
                bOk = false;
            }
        }
        stopThreads();
        // What the library freed and the documents drawn stay in the heap's free
        // lists, which the clean-up after reading would not reuse: given back once
        // here, they do not add up with its scratch memory at the open's peak. (Given
        // back while drawing, every few parts, it cost the drawing threads a tenth of
        // their time, each trim locking every thread's heap.)
        ReturnFreeHeapMemory();
    }
    if (!bOk) return SvgReadResult::Failed;
    if (!builder.m_list) return SvgReadResult::Empty;
    *ppHead = builder.m_list.Release();
    aColors = std::move(builder.m_aColors);
    return SvgReadResult::Read;
}

}  // namespace

SvgReadResult ReadSvgBytes(std::string_view bytes, PenNode** ppHead, std::vector<uint32_t>& aColors,
                           SvgFailure& failure) {
    return ReadSvgText(bytes, nullptr, ppHead, aColors, failure);
}

SvgReadResult ReadSvgFile(const std::string& strPath, PenNode** ppHead, std::vector<uint32_t>& aColors,
                          SvgFailure& failure) {
    const int64_t nSize = FileSize(strPath);
    if (nSize > static_cast<int64_t>(kSvgMaxXmlBytes)) {
        failure = {SvgProblem::TooLarge, {}};
        return SvgReadResult::Failed;
    }
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes)) {
        failure = {SvgProblem::Unreadable, {}};
        return SvgReadResult::Failed;
    }
    return ReadSvgText(bytes, &bytes, ppHead, aColors, failure);
}
