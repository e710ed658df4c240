#include "engine/output/output_model.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/job/photo_sweep.h"
#include "engine/document/corvexa_doc.h"
#include "engine/job/job_build.h"
#include "engine/model/pen_list.h"
#include "engine/output/copies_model.h"
#include "engine/output/destination_model.h"
#include "engine/settings/interface_msg.h"
#include "engine/output/output_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "layout/number_text.h"

namespace {

std::string FormatWhole(double v) {
    // "%d" of a truncated value; values beyond the int range are limited to it.
    const double t = std::isfinite(v) ? std::trunc(v) : 0.0;
    const int n = t >= INT_MAX ? INT_MAX : t <= INT_MIN ? INT_MIN : static_cast<int>(t);
    return std::to_string(n);
}

std::string FormatReal2(double v) {
    return FormatNumber(std::isfinite(v) ? v : 0.0, 2);
}

// Millimetres of nPixels at nPpm pixels per metre (1000 per metre when unknown).
double PixelsToMm(double nPixels, uint32_t nPpm) { return nPixels / (nPpm > 0 ? nPpm : 1000u) * 1000.0; }

}  // namespace

OutputEnables DeriveOutputEnables(const OutputEnableInputs& in) {
    OutputEnables en;
    if (in.bRunning || in.bSending) {
        en.bMirror = en.bOutAll = en.bIncludeGroups = en.bOutGroup = en.bEntryList = false;
        en.bProcess = en.bOutput = en.bPreview = en.bPathEditor = en.bPathOrder = en.bFields = false;
        en.bStartFrom = false;
        en.bCancel = true;
        en.bPause = in.bSending && !in.bPaused;
        en.bResume = in.bSending && in.bPaused;
        en.bStop = en.bOverrides = in.bSending;
        return en;
    }
    en.bResumeFrom = in.bResumable && in.nDocKind != DocKind::None;
    const bool bOneEntry = in.nChoice == 1;
    en.bProcess = in.nDocKind != DocKind::None;
    en.bEntryList = bOneEntry;
    en.bOutGroup = in.nDocKind == DocKind::Vector || in.bHasEntries;
    en.bIncludeGroups = !bOneEntry && in.bHasEntries;
    return en;
}

OutputEnableInputs COutputModel::EnableInputs() const {
    OutputEnableInputs in;
    in.nDocKind = m_nDocKind;
    in.nChoice = m_nChoice;
    in.bHasEntries = m_bHasEntries;
    in.bRunning = m_bStarted;
    in.bSending = m_bSending;
    in.bPaused = m_bPaused;
    in.bResumable = m_nResumeLine > 0 && m_bResumeJob;
    return in;
}

void COutputModel::UpdateEnables() { m_en = DeriveOutputEnables(EnableInputs()); }

void COutputModel::Open(CCorvexaDoc& doc, PenNode* pViewPens, const std::vector<PenColor>& colors,
                        const std::vector<BlockGroupPair>&, const std::string& strSettingsPath) {
    m_strFeedLength = "0.00";
    m_strFeedCount = "0";
    m_nProgress = 0;
    m_nDocKind = doc.m_nDocKind;
    m_arrEntries.clear();
    m_arrSnapshots.clear();
    m_strRows = m_strColumns = "1";
    m_nChoice = 0;
    m_nEntry = 0;

    if (doc.m_nDocKind == DocKind::Vector) {
        SetJobExtent(doc, pViewPens);
        const double upi = doc.m_dUnitsPerInch > 0 ? doc.m_dUnitsPerInch : 1016.0;
        m_strRowInterval = FormatWhole((doc.m_dJobY1 - doc.m_dJobY0) * 25.4 / upi + 1);
        m_strColumnInterval = FormatWhole((doc.m_dJobX1 - doc.m_dJobX0) * 25.4 / upi + 1);
        m_strFeedLength = FormatReal2(static_cast<double>(ParseNumber<long long>(m_strRowInterval)));
    } else if (doc.m_nDocKind == DocKind::Bitmap && doc.m_pBmpInfo) {
        SetJobExtent(doc, nullptr);
        const BmpInfo& bi = *doc.m_pBmpInfo;
        m_strRowInterval = FormatWhole(PixelsToMm(bi.nHeight, bi.nPpmY) + 1);
        m_strColumnInterval = FormatWhole(PixelsToMm(bi.nWidth, bi.nPpmX) + 1);
        if (doc.m_arrExtras[0].image.width || doc.m_arrExtras[0].image.height) {
            // The engraved size of a photo-engraved picture.
            double sx = 1.0, sy = 1.0;
            PictureJobScale(doc, &sx, &sy);
            m_strRowInterval = FormatWhole(bi.nHeight / sy + 1);
            m_strColumnInterval = FormatWhole(bi.nWidth / sx + 1);
        }
        m_strFeedLength = FormatReal2(static_cast<double>(ParseNumber<long long>(m_strRowInterval)));
        PictureSnapshot snap;
        snap.pic = PictureFromDocument(doc);
        if (!snap.pic.Empty()) m_arrSnapshots.push_back(std::move(snap));
    }

    // The group list: the groups with blocks, then the pens of the colour table.
    if (doc.m_nDocKind == DocKind::Bitmap) {
        for (int g : JobGroupList(doc)) m_arrEntries.push_back({OutputEntry::Group, g, std::to_string(g)});
    }
    for (const PenColor& c : colors) {
        m_arrEntries.push_back(
            {OutputEntry::Pen, static_cast<int>(c.nPen), std::to_string(c.nPen) + IText(kOutputPageSegment, kOutPen) + "(" + c.strName + ")"});
    }
    m_bHasEntries = !m_arrEntries.empty();
    if (doc.m_nDocKind == DocKind::Bitmap) {
        if (m_bHasEntries) m_arrEntries.insert(m_arrEntries.begin(), {OutputEntry::AllGroups, 0, IText(kOutputPageSegment, kOutAllGroups)});
        else m_bIncludeGroups = false;
    }

    InterfaceMsgRecord rec = InterfaceMsgRecord::Defaults();
    ReadInterfaceMsg(strSettingsPath, rec);
    m_bMirror = rec.GetInt(InterfaceWord::Mirror) != 0;
    m_nPathOrder = std::clamp(rec.GetInt(InterfaceWord::PathOrder), 0, 2);
    m_nPortIndex = std::clamp(rec.GetInt(InterfaceWord::Port), 1, 8) - 1;

    m_bStarted = m_bFinished = false;
    m_bSending = m_bPaused = false;  // a send of an earlier opening was stopped when it closed
    m_strOverrides.clear();
    m_strOverrideNote.clear();
    m_strStatus.clear();
    UpdateEnables();
}

void COutputModel::OnChoice(int nChoice) {
    m_nChoice = nChoice == 1 ? 1 : 0;
    UpdateEnables();
}

void COutputModel::OnRowsChanged() {
    const double rows = static_cast<double>(ParseNumber<long long>(m_strRows));
    const double interval = static_cast<double>(ParseNumber<long long>(m_strRowInterval));
    m_strFeedLength = FormatReal2(rows * interval);
}

JobRunOptions COutputModel::RunOptions() const {
    JobRunOptions run;
    run.bEverything = m_nChoice == 0;
    run.bIncludeGroups = m_bIncludeGroups;
    run.bMirror = m_bMirror;
    run.nPathOrder = m_nPathOrder;
    if (!run.bEverything) {
        if (m_nEntry < 0 || static_cast<size_t>(m_nEntry) >= m_arrEntries.size()) {
            run.nEntryGroup = -1;  // nothing chosen: the job is empty
            run.nEntryPen = -1;
            run.bEverything = false;
            return run;
        }
        const OutputEntry& e = m_arrEntries[static_cast<size_t>(m_nEntry)];
        if (e.nKind == OutputEntry::Pen) run.nEntryPen = e.nNumber;
        else run.nEntryGroup = e.nNumber;
    }
    return run;
}

void COutputModel::OnProcessStarted() {
    m_strStatus = IText(kOutputPageSegment, kOutWaiting);
    m_nSeconds = 0;
    m_bStarted = true;
    m_bFinished = false;
    UpdateEnables();
    const JobRunOptions run = RunOptions();
    if (run.bEverything) {
        m_nCurrentEntry = m_nDocKind == DocKind::Bitmap && !run.bIncludeGroups ? -1 : 0;
    } else if (run.nEntryPen >= 0) {
        m_nCurrentEntry = run.nEntryPen;
    } else {
        m_nCurrentEntry = run.nEntryGroup == 0 ? 0 : -1;
    }
}

void COutputModel::OnTick() {
    ++m_nSeconds;
    m_strStatus = std::to_string(m_nSeconds) + IText(kOutputPageSegment, kOutSeconds);
}

void COutputModel::OnRunFinished(bool bDone) {
    m_bStarted = false;
    UpdateEnables();
    if (bDone) {
        m_strStatus = IText(kOutputPageSegment, kOutDone);
        m_bFinished = true;
    } else {
        m_strStatus.clear();
    }
}

void COutputModel::FillHeader(JobHeader& h) const {
    h.nPort = static_cast<uint32_t>(std::clamp(m_nPortIndex, 0, 7) + 1);
    h.nRows = static_cast<uint32_t>(std::clamp(ParseNumber<long long>(m_strRows), 1LL, static_cast<long long>(UINT32_MAX)));
    h.nColumns = static_cast<uint32_t>(std::clamp(ParseNumber<long long>(m_strColumns), 1LL, static_cast<long long>(UINT32_MAX)));
    h.bCopies = (h.nRows > 1 || h.nColumns > 1) ? 1 : 0;
    h.dColumnInterval = static_cast<double>(ParseNumber<long long>(m_strColumnInterval));
    h.dRowInterval = static_cast<double>(ParseNumber<long long>(m_strRowInterval));
    h.nFeedCount = static_cast<uint32_t>(std::clamp(ParseNumber<long long>(m_strFeedCount), 0LL, 5000000LL));
    h.dFeedLength = std::clamp(ParseNumber<double>(m_strFeedLength), 0.0, 50000000.0);
}

CopiesGrid COutputModel::PreviewGrid() const {
    JobHeader h{};
    FillHeader(h);
    return CopiesGrid{h.nRows, h.nColumns, h.dRowInterval, h.dColumnInterval};
}

bool COutputModel::OnPortChosen(IPortLink* pLink, int nPos, std::string& strError) {
    const int port = m_ports.Choose(pLink, nPos, std::clamp(m_nPortIndex, 0, 7) + 1, strError);
    if (port == 0) return false;
    m_nPortIndex = port - 1;
    return true;
}

bool COutputModel::OnMachineChosen(int nPos, std::string& strError) {
    const int port = m_ports.MachinePort(nPos, std::clamp(m_nPortIndex, 0, 7) + 1, strError);
    if (port == 0) return false;
    m_nPortIndex = port - 1;
    return true;
}

LinkParams COutputModel::MakeLinkParams(uint32_t nSource, uint32_t nAnchor, uint32_t nImageLength,
                                        uint32_t nReceiver) const {
    LinkParams lp;
    std::memset(&lp, 0, sizeof lp);
    static constexpr char kCaller[] = "Corvexa output";
    static_assert(sizeof kCaller <= sizeof lp.szCaller);
    std::memcpy(lp.szCaller, kCaller, sizeof kCaller);
    lp.nSource = nSource;
    lp.nImageLength = nSource == 1 ? nImageLength : 0;
    lp.bShortestPath = m_nPathOrder == kOrderShortest ? 1 : 0;
    lp.nAnchor = nSource == 0 ? nAnchor : 0;
    lp.nReceiver = nReceiver;
    lp.nMessage = KS_MSG_PROGRESS;
    if (nSource == 0 && m_nStartFrom == kStartUserOrigin) lp.nZero56 |= KS_START_USER_ORIGIN;
    return lp;
}

void COutputModel::OnProgress(int32_t nCode, int64_t nValue) {
    if (nCode == KS_CODE_TOTAL) {
        m_nProgressTotal = nValue;
    } else if (nCode == KS_CODE_DONE) {
        m_nProgressDone = nValue;
        if (m_nProgressTotal > 0)
            m_nProgress = static_cast<int>(std::clamp(static_cast<double>(nValue) / static_cast<double>(m_nProgressTotal) * 100.0, 0.0, 100.0));
    } else if (nCode == KS_CODE_FINISHED) {
        m_strStatus = IText(kOutputPageSegment, kOutFinished);
        m_nProgress = 100;
    }
    if (IsLastMessage(nCode) && m_bSending) {
        m_bSending = m_bPaused = false;
        m_bHeadKnown = false;
        m_nDoneLines = -1;
        UpdateEnables();
        m_strOverrides.clear();
        m_strOverrideNote.clear();
    }
}

bool COutputModel::IsLastMessage(int32_t nCode) {
    return nCode == KS_CODE_FINISHED || nCode == KS_CODE_STOPPED || nCode == KS_CODE_FAILED;
}

std::string COutputModel::OnLinkReport(int32_t nCode, int64_t nValue, const std::string& strText) {
    OnProgress(nCode, nValue);
    if (nCode != KS_CODE_FAILED && nCode != KS_CODE_STOPPED) return {};
    m_strStatus.clear();
    return OutputTextFormat(kTextLinkReports, {strText});
}

void COutputModel::ApplyStartFrom(int nStartFrom, JobHeader& header, LinkParams& params) {
    if (nStartFrom == kStartCurrent) header.nCurrentPosition = 1;
    if (nStartFrom == kStartUserOrigin && header.nCurrentPosition != 1) params.nZero56 |= KS_START_USER_ORIGIN;
}

void COutputModel::OnSendRequested() {
    m_strStatus = IText(kOutputPageSegment, kOutWaiting);
    m_nProgressTotal = 0;
    m_nProgress = 0;
}

LinkParams COutputModel::JobLinkParams(JobHeader& header, uint32_t nAnchor) const {
    LinkParams lp = MakeLinkParams(0, nAnchor, 0, kOutputReceiverId);
    ApplyStart(header, lp);
    return lp;
}

CopiesInput COutputModel::CopiesPreview(const CCorvexaDoc& doc, const PenNode* pViewPens, PenListHandle& copy) const {
    CopiesInput in;
    in.nAnchor = doc.m_nAnchor;
    in.nDocKind = doc.m_nDocKind;
    in.nRows = static_cast<int>(std::clamp(ParseNumber<long long>(m_strRows), -1000000LL, 1000000LL));
    in.nColumns = static_cast<int>(std::clamp(ParseNumber<long long>(m_strColumns), -1000000LL, 1000000LL));
    in.dRowInterval = ParseNumber<double>(m_strRowInterval);
    in.dColumnInterval = ParseNumber<double>(m_strColumnInterval);
    copy.Reset();
    if (m_nCurrentEntry == 0) {
        in.pPens = pViewPens;
    } else if (m_nCurrentEntry > 0 && pViewPens != nullptr) {
        const PenNode* p = pViewPens;
        do {
            if (p->nPen == m_nCurrentEntry) {
                CopyPenAppend(p, copy.Address());
                break;
            }
            p = p->pNext;
        } while (p != pViewPens);
        in.pPens = copy.Get();
    }
    in.dUnitsPerInch = doc.m_dUnitsPerInch;
    in.pSnapshots = &m_arrSnapshots;
    SetCopiesBox(in);
    return in;
}

void COutputModel::OnCopiesAccepted(const CCopiesModel& c) {
    m_strRows = std::to_string(ParseNumber<long long>(c.m_strRows));
    m_strColumns = std::to_string(ParseNumber<long long>(c.m_strColumns));
    m_strRowInterval = std::to_string(ParseNumber<long long>(c.m_strRowPitch));
    m_strColumnInterval = std::to_string(ParseNumber<long long>(c.m_strColumnPitch));
    OnRowsChanged();
}

OutputRoute RouteOf(DestinationResult nResult, const JobHeader& header) {
    const bool bToFile = header.nDestination == 2;
    switch (nResult) {
        case DestinationResult::ToMachine: return bToFile ? OutputRoute::JobToFile : OutputRoute::JobToMachine;
        case DestinationResult::ToFile: return bToFile ? OutputRoute::JobToFile : OutputRoute::None;
        case DestinationResult::FromFile: return OutputRoute::FileToMachine;
        case DestinationResult::None: break;
    }
    return OutputRoute::None;
}

void TakeCopyWords(JobHeader& header, const JobHeader& copies) {
    header.nRows = copies.nRows;
    header.nColumns = copies.nColumns;
    header.bCopies = copies.bCopies;
    header.dRowInterval = copies.dRowInterval;
    header.dColumnInterval = copies.dColumnInterval;
    header.nFeedCount = copies.nFeedCount;
    header.dFeedLength = copies.dFeedLength;
    header.nPort = copies.nPort;
}

OutputControlStates COutputModel::ControlStates() const {
    const OutputEnables& en = m_en;
    OutputControlStates s;
    s.rows = {m_strRows, en.bFields};
    s.columns = {m_strColumns, en.bFields};
    s.rowInterval = {m_strRowInterval, en.bFields};
    s.columnInterval = {m_strColumnInterval, en.bFields};
    s.feedCount = {m_strFeedCount, en.bFields};
    s.feedLength = {m_strFeedLength, en.bFields};
    s.mirror = {m_bMirror, en.bMirror};
    s.includeGroups = {m_bIncludeGroups, en.bIncludeGroups};
    s.outAll = {m_nChoice == 0, en.bOutAll};
    s.outGroup = {m_nChoice == 1, en.bOutGroup};
    for (int i = 0; i < 3; ++i) s.order[i] = {std::clamp(m_nPathOrder, 0, 2) == i, en.bPathOrder};
    for (const OutputEntry& e : m_arrEntries) s.entries.arrEntries.push_back(e.strText);
    s.entries.nCurSel = m_arrEntries.empty() ? -1 : m_nEntry;
    s.entries.bEnabled = en.bEntryList;
    for (size_t i = 0; i < m_ports.Count(); ++i) {
        s.port.arrEntries.push_back(m_ports.ItemText(i));
        s.port.arrTips.push_back(m_ports.ItemDevice(i));
    }
    s.port.nCurSel = m_nPortIndex;
    s.port.bEnabled = en.bFields;
    for (size_t i = 0; i < m_ports.MachineCount(); ++i) s.machine.arrEntries.push_back(m_ports.MachineText(i));
    s.machine.nCurSel = MachinePos();
    s.machine.bEnabled = en.bFields;
    for (int n : {kRunStartAbsolute, kRunStartCurrent, kRunStartOrigin}) s.startFrom.arrEntries.push_back(RunTextFormat(n));
    s.startFrom.nCurSel = std::clamp(m_nStartFrom, 0, 2);
    s.startFrom.bEnabled = en.bStartFrom;
    return s;
}

void COutputModel::OnSendStarted(int nPort) {
    if (m_bSending) return;
    m_bSending = true;
    m_bPaused = false;
    m_bHeadKnown = false;
    m_nDoneLines = -1;
    m_nProgressDone = 0;
    m_nSendPort = nPort;
    UpdateEnables();
    m_arrOvReported[0] = m_arrOvReported[1] = 100;
    m_arrOvPending[0] = m_arrOvPending[1] = 0;
    m_strOverrideNote.clear();
    ShowOverrides();
}

uint8_t COutputModel::OnOverride(OverrideKind nKind, OverrideStep nStep) {
    m_strOverrideNote.clear();
    if (!m_bSending) return 0;
    const int k = nKind == OverrideKind::Feed ? 0 : 1;
    static constexpr int kStep[] = {-10, -1, 0, 1, 10};
    const int s = static_cast<int>(nStep);
    if (s < 0 || s > 4) return 0;
    const int now = m_arrOvReported[k] + m_arrOvPending[k];
    const int next = nStep == OverrideStep::Reset ? 100 : now + kStep[s];
    if (next < 10 || next > 200) {
        m_strOverrideNote = RunTextFormat(kRunOverrideBound);
        return 0;
    }
    m_arrOvPending[k] = next - m_arrOvReported[k];
    ShowOverrides();
    static constexpr uint8_t kFeed[] = {0x92, 0x94, 0x90, 0x93, 0x91};
    static constexpr uint8_t kPower[] = {0x9B, 0x9D, 0x99, 0x9C, 0x9A};
    return k == 0 ? kFeed[s] : kPower[s];
}

void COutputModel::OnOverrideReport(const int32_t arrOverride[3]) {
    const int32_t fromReport[2] = {arrOverride[0], arrOverride[2]};
    for (int k = 0; k < 2; ++k) {
        if (fromReport[k] < 10 || fromReport[k] > 200) continue;  // not reported
        m_arrOvReported[k] = fromReport[k];
        m_arrOvPending[k] = 0;
    }
    ShowOverrides();
}

void COutputModel::SetResumeLine(int64_t nLine, bool bHasJob) {
    m_nResumeLine = nLine > 0 ? nLine : 0;
    m_bResumeJob = bHasJob;
    m_strResumeFrom = RunTextFormat(kRunResumeFrom, {m_nResumeLine > 0 ? std::to_string(m_nResumeLine) : "-"});
    UpdateEnables();
}

int COutputModel::OverrideShown(OverrideKind nKind) const {
    const int k = nKind == OverrideKind::Feed ? 0 : 1;
    return m_arrOvReported[k] + m_arrOvPending[k];
}

void COutputModel::ShowOverrides() {
    m_strOverrides = RunTextFormat(kRunFeedShown, {std::to_string(OverrideShown(OverrideKind::Feed))}) + "   " +
                     RunTextFormat(kRunPowerShown, {std::to_string(OverrideShown(OverrideKind::Power))});
}

void COutputModel::OnPaused(bool bPaused) {
    if (!m_bSending) return;
    m_bPaused = bPaused;
    UpdateEnables();
    m_strStatus = bPaused ? RunTextFormat(kRunPaused) : IText(kOutputPageSegment, kOutWaiting);
}

std::string COutputModel::CloseQuestion() const {
    return m_bSending ? RunTextFormat(kRunCloseWhileRunning, {std::to_string(m_nSendPort)}) : std::string();
}

namespace {
std::string HoursMinutesSeconds(double s) {
    if (!(s >= 0) || !std::isfinite(s) || s > 3.6e6) return "-";
    const long long t = std::llround(s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", t / 3600, (t / 60) % 60, t % 60);
    return buf;
}
}  // namespace

void COutputModel::OnSendStatus(bool bHasPos, double dWorkX, double dWorkY, double dElapsed, double dEstimate) {
    if (!m_bSending) return;
    // The preview is the job about its anchor, y down the screen.
    m_bHeadKnown = bHasPos && std::isfinite(dWorkX) && std::isfinite(dWorkY);
    if (m_bHeadKnown) {
        m_dHeadX = dWorkX - m_dAnchorX;
        m_dHeadY = -(dWorkY - m_dAnchorY);
    }
    if (m_bPaused) return;  // the status says "Paused"
    const double share = m_nProgressTotal > 0 ? std::clamp(static_cast<double>(m_nProgressDone) /
                                                               static_cast<double>(m_nProgressTotal), 0.0, 1.0)
                                              : 0.0;
    double left = -1;
    if (share >= 0.1 && dElapsed > 0) left = dElapsed * (1 - share) / share;
    else if (dEstimate > 0) left = dEstimate * (1 - share);
    m_strStatus = RunTextFormat(kRunProgress, {std::to_string(m_nProgressDone), std::to_string(m_nProgressTotal),
                                               std::to_string(static_cast<int>(share * 100)),
                                               HoursMinutesSeconds(dElapsed), HoursMinutesSeconds(left)});
}

void COutputModel::OnRunLine(bool bValid, int64_t nExecuted, int64_t nLines, uint64_t nReadLines) {
    const bool same = m_bSending && bValid && nLines > 0 && nReadLines == static_cast<uint64_t>(nLines);
    m_nDoneLines = same ? std::clamp<int64_t>(nExecuted, 0, nLines) : -1;
}

namespace {
std::string Mm(double v) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v) < 0.05 ? 0.0 : v, std::chars_format::fixed, 1);
    return std::string(buf, r.ptr);
}
}  // namespace

void COutputModel::SetPlacement(bool bValid, const KS_Placement& p) {
    m_bPlacementFits = true;
    m_dAnchorX = bValid ? p.dAnchorX : 0.0;
    m_dAnchorY = bValid ? p.dAnchorY : 0.0;
    if (!bValid) {
        m_strPlacement.clear();
        return;
    }
    if (p.bHasWorkArea == 0) {
        m_strPlacement = RunTextFormat(kRunPlacementNoArea, {Mm(p.dMinX), Mm(p.dMaxX), Mm(p.dMinY), Mm(p.dMaxY)});
        return;
    }
    m_strPlacement = RunTextFormat(p.bFromCurrent != 0 ? kRunPlacementFromHead : kRunPlacement,
                                   {Mm(p.dMinX), Mm(p.dMaxX), Mm(p.dMinY), Mm(p.dMaxY), Mm(p.dAreaMinX),
                                    Mm(p.dAreaMaxX), Mm(p.dAreaMinY), Mm(p.dAreaMaxY)});
    // With the work offset at 0 (a homed machine's usual state); the link checks again
    // with the controller's own offset before anything is sent.
    const double tol = 0.0005;
    if (p.bFromCurrent != 0) {
        m_bPlacementFits = p.dMaxX - p.dMinX <= p.dAreaMaxX - p.dAreaMinX + tol &&
                           p.dMaxY - p.dMinY <= p.dAreaMaxY - p.dAreaMinY + tol;
    } else {
        m_bPlacementFits = p.dMinX >= p.dAreaMinX - tol && p.dMaxX <= p.dAreaMaxX + tol &&
                           p.dMinY >= p.dAreaMinY - tol && p.dMaxY <= p.dAreaMaxY + tol;
    }
    if (!m_bPlacementFits) m_strPlacement += " " + RunTextFormat(kRunDoesNotFit);
}

bool COutputModel::WriteSettings(const std::string& strSettingsPath) const {
    return UpdateInterfaceMsg(strSettingsPath, [this](InterfaceMsgRecord& rec) {
        rec.Set(InterfaceWord::Mirror, m_bMirror ? 1 : 0);
        rec.Set(InterfaceWord::PathOrder, static_cast<uint32_t>(m_nPathOrder));
        rec.Set(InterfaceWord::Port, static_cast<uint32_t>(m_nPortIndex + 1));
    });
}

void COutputModel::TakeSnapshots(const CCorvexaDoc& doc, const std::vector<BlockGroupPair>& pairs,
                                 const JobRunOptions& options) {
    m_arrSnapshots.clear();
    if (doc.m_nDocKind != DocKind::Bitmap) return;
    const std::vector<int> groups = JobGroupList(doc);
    if (options.bEverything) {
        PictureSnapshot snap;
        snap.pic = PictureFromDocument(doc);
        if (!options.bIncludeGroups && !groups.empty()) {
            JobBuildContext ctx;
            ctx.pDoc = &doc;
            const PictureRef ref = DocumentPictureRef(doc);
            for (int g : groups) BuildGroupPen(ctx, g, pairs, ref, &snap.pic, false);
        }
        if (!snap.pic.Empty()) m_arrSnapshots.push_back(std::move(snap));
        return;
    }
    if (options.nEntryGroup < 0) return;
    // One snapshot per group shown: the box of its blocks cut from the picture.
    const PictureRef ref = DocumentPictureRef(doc);
    if (ref.Empty()) return;
    std::vector<CDPoint> poly;
    for (int g : groups) {
        if (options.nEntryGroup != 0 && g != options.nEntryGroup) continue;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const BlockGroupPair& pair : pairs) {
            if (pair.nGroup != g || !GetBlockPolygon(doc, pair.nBlock, &poly)) continue;
            for (const CDPoint& p : poly) {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
        }
        const int32_t l = static_cast<int32_t>(std::clamp(std::floor(x0), 0.0, static_cast<double>(ref.nWidth)));
        const int32_t t = static_cast<int32_t>(std::clamp(std::floor(y0), 0.0, static_cast<double>(ref.nHeight)));
        const int32_t r = static_cast<int32_t>(std::clamp(std::ceil(x1), 0.0, static_cast<double>(ref.nWidth)));
        const int32_t b = static_cast<int32_t>(std::clamp(std::ceil(y1), 0.0, static_cast<double>(ref.nHeight)));
        if (r <= l || b <= t) continue;
        PictureSnapshot snap;
        snap.pic = MakeWhitePicture(r - l, b - t, ref.nPpmX, ref.nPpmY);
        for (int32_t y = t; y < b; ++y)
            std::memcpy(&snap.pic.At(0, y - t), ref.pTop + static_cast<ptrdiff_t>(y) * ref.nStride + l, static_cast<size_t>(r - l));
        snap.nOriginX = l;
        snap.nOriginY = t;
        m_arrSnapshots.push_back(std::move(snap));
    }
}
