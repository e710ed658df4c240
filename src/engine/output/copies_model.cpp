#include "engine/output/copies_model.h"

#include <algorithm>
#include <cmath>

#include "engine/model/pen_list.h"
#include "engine/settings/interface_msg.h"
#include "layout/number_text.h"

namespace {

int Whole(const std::string& s) {
    return static_cast<int>(std::clamp(ParseNumber<long long>(s), static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX)));
}

std::string FormatTrunc(double v) {
    if (!std::isfinite(v)) return "0";
    return std::to_string(static_cast<long long>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)));
}

int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -1073741824.0, 1073741824.0));
}

}  // namespace

void SetCopiesBox(CopiesInput& in) {
    bool bAny = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (in.pPens != nullptr) {
        const PenNode* pen = in.pPens;
        do {
            if (const PathNode* first = pen->pFirstPath) {
                const PathNode* p = first;
                do {
                    double a = 0, b = 0, c = 0, d = 0;
                    if (p->pFirstSeg != nullptr) {
                        GetSegRingBounds(p->pFirstSeg, &a, &b, &c, &d);
                        if (!bAny) x0 = a, y0 = b, x1 = c, y1 = d;
                        x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
                        bAny = true;
                    }
                    p = p->pNext;
                } while (p != first);
            }
            pen = pen->pNext;
        } while (pen != in.pPens);
    }
    if (in.pSnapshots != nullptr) {
        for (const PictureSnapshot& s : *in.pSnapshots) {
            const double a = s.nOriginX, b = s.nOriginY, c = a + s.pic.nWidth, d = b + s.pic.nHeight;
            if (!bAny) x0 = a, y0 = b, x1 = c, y1 = d;
            x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
            bAny = true;
        }
    }
    in.dX1 = x0, in.dY1 = y0, in.dX2 = x1, in.dY2 = y1;
}

CCopiesModel::CCopiesModel(const CopiesInput& in) : m_in(in) {
    m_strRows = std::to_string(in.nRows);
    m_strColumns = std::to_string(in.nColumns);
    m_dResX = m_dResY = in.dUnitsPerInch;
    if (in.pSnapshots != nullptr && !in.pSnapshots->empty()) {
        const Picture& pic = in.pSnapshots->front().pic;
        m_dResX = (pic.nPpmX > 0 ? pic.nPpmX : 1000u) * 25.4 * 0.001;
        m_dResY = (pic.nPpmY > 0 ? pic.nPpmY : 1000u) * 25.4 * 0.001;
    }
    if (!(m_dResX > 0)) m_dResX = 1016;
    if (!(m_dResY > 0)) m_dResY = 1016;
    m_strRowPitch = FormatTrunc((in.dY2 - in.dY1) / m_dResY * 25.4 + 1.0);
    m_strColumnPitch = FormatTrunc((in.dX2 - in.dX1) / m_dResX * 25.4 + 1.0);
}

void CCopiesModel::Open(const std::string& strSettingsPath, const CopiesRect& rcFrame) {
    InterfaceMsgRecord rec = InterfaceMsgRecord::Defaults();
    if (ReadInterfaceMsg(strSettingsPath, rec)) {
        m_strSheetWidth = std::to_string(rec.GetInt(InterfaceWord::SheetWidth));
        m_strSheetHeight = std::to_string(rec.GetInt(InterfaceWord::SheetHeight));
        m_strStartX = std::to_string(rec.GetInt(InterfaceWord::StartX));
        m_strStartY = std::to_string(rec.GetInt(InterfaceWord::StartY));
    }
    m_rcFrame = m_rcSheet = rcFrame;
    Layout();
}

void CCopiesModel::Layout() {
    const long long W = Whole(m_strSheetWidth), H = Whole(m_strSheetHeight);
    const long long sx = Whole(m_strStartX), sy = Whole(m_strStartY);
    const long long fw = m_rcFrame.Width(), fh = m_rcFrame.Height();
    m_bEmptySheet = W <= 0 || H <= 0 || fw <= 0 || fh <= 0;
    if (m_bEmptySheet) {
        m_rcSheet = m_rcFrame;
        m_dScale = 0;
        return;
    }
    if (W * fh > H * fw) {
        const long long newH = H * fw / W;
        const int d = static_cast<int>((m_rcSheet.Height() - newH) / 2);
        m_rcSheet.top += d;
        m_rcSheet.bottom -= d;
        m_rcSheet.left = m_rcFrame.left;
        m_rcSheet.right = m_rcFrame.right;
    } else {
        const long long newW = W * fh / H;
        const int d = static_cast<int>((m_rcSheet.Width() - newW) / 2);
        m_rcSheet.left += d;
        m_rcSheet.right -= d;
        m_rcSheet.top = m_rcFrame.top;
        m_rcSheet.bottom = m_rcFrame.bottom;
    }
    const CopiesRect& S = m_rcSheet;
    m_dScale = static_cast<double>(S.Width()) / static_cast<double>(W);
    const double k = m_dScale;
    m_nPx = (sx >= 0 && sx <= W) ? std::clamp(Trunc(S.right - static_cast<double>(sx) * k), S.left, S.right) : 0;
    m_nPy = (sy >= 0 && sy <= H) ? std::clamp(Trunc(S.top + static_cast<double>(sy) * k), S.top, S.bottom) : 0;

    // Copy geometry.
    m_fX = static_cast<float>(k * 25.4 / m_dResX);
    m_fY = static_cast<float>(k * 25.4 / m_dResY);
    m_dX1 = m_in.dX1 * m_fX, m_dY1 = m_in.dY1 * m_fY, m_dX2 = m_in.dX2 * m_fX, m_dY2 = m_in.dY2 * m_fY;
    const double cx = (m_dX1 + m_dX2) / 2, cy = (m_dY1 + m_dY2) / 2;
    const int C = Whole(m_strColumnPitch), R = Whole(m_strRowPitch);
    const int a = m_in.nAnchor >= 1 && m_in.nAnchor <= 9 ? m_in.nAnchor : 3;
    const double px = m_nPx, py = m_nPy;
    m_nColumnStep = (a == 3 || a == 6 || a == 9) ? -C : C;
    m_nRowStep = a <= 3 ? R : -R;
    double l = 0, t = 0, r = 0, b = 0;
    switch (a) {
    case 1: l = px, t = py, r = S.right, b = S.bottom; break;
    case 2: l = px - cx, t = py, r = S.right, b = S.bottom; break;
    case 3: l = S.left, t = py, r = px, b = S.bottom; break;
    case 4: l = px, t = S.top, r = S.right, b = py + cy; break;
    case 5: l = px - cx, t = S.top, r = S.right, b = py + cy; break;
    case 6: l = S.left, t = S.top, r = px, b = py + cy; break;
    case 7: l = px, t = S.top, r = S.right, b = py; break;
    case 8: l = px - cx, t = S.top, r = S.right, b = py; break;
    default: l = S.left, t = S.top, r = px, b = py; break;
    }
    m_dOx = (a % 3 == 1) ? px - m_dX1 : (a % 3 == 2) ? px - cx : px - m_dX2;
    m_dOy = a <= 3 ? py - m_dY1 : a <= 6 ? py - cy : py - m_dY2;
    m_rcArea.left = std::max(Trunc(l), S.left);
    m_rcArea.top = std::max(Trunc(t), S.top);
    m_rcArea.right = std::min(Trunc(r), S.right);
    m_rcArea.bottom = std::min(Trunc(b), S.bottom);
}

std::vector<CCopiesModel::Offset> CCopiesModel::Copies() const {
    std::vector<Offset> out;
    if (m_bEmptySheet) return out;
    const int rows = std::min(Whole(m_strRows), kMaxTried), cols = std::min(Whole(m_strColumns), kMaxTried);
    const double k = m_dScale;
    for (int r = 0; r < rows; ++r) {
        const double dy = std::trunc(static_cast<double>(r) * m_nRowStep * k);
        const int top = Trunc(m_dY1 + m_dOy + dy), bottom = Trunc(m_dY2 + m_dOy + dy);
        if (top < m_rcArea.top || bottom > m_rcArea.bottom) continue;  // this row is skipped, later ones are tried
        for (int c = 0; c < cols; ++c) {
            const double dx = std::trunc(static_cast<double>(c) * m_nColumnStep * k);
            const int left = Trunc(m_dX1 + m_dOx + dx), right = Trunc(m_dX2 + m_dOx + dx);
            if (left < m_rcArea.left || right > m_rcArea.right) continue;
            out.push_back({m_dOx + dx, m_dOy + dy});
            if (out.size() >= kMaxDrawn) return out;
        }
    }
    return out;
}

bool CCopiesModel::Close(const std::string& strSettingsPath) const {
    return UpdateInterfaceMsg(strSettingsPath, [this](InterfaceMsgRecord& rec) {
        rec.Set(InterfaceWord::SheetWidth, static_cast<uint32_t>(Whole(m_strSheetWidth)));
        rec.Set(InterfaceWord::SheetHeight, static_cast<uint32_t>(Whole(m_strSheetHeight)));
        rec.Set(InterfaceWord::StartX, static_cast<uint32_t>(Whole(m_strStartX)));
        rec.Set(InterfaceWord::StartY, static_cast<uint32_t>(Whole(m_strStartY)));
    });
}

std::array<EditState, CCopiesModel::kFieldCount> CCopiesModel::FieldStates() const {
    return {EditState{m_strSheetWidth}, EditState{m_strSheetHeight}, EditState{m_strStartX}, EditState{m_strStartY},
            EditState{m_strRows},       EditState{m_strColumns},     EditState{m_strRowPitch}, EditState{m_strColumnPitch}};
}

void CCopiesModel::ReadFields(const std::array<std::string, kFieldCount>& arrTexts) {
    std::string* fields[kFieldCount] = {&m_strSheetWidth, &m_strSheetHeight, &m_strStartX,   &m_strStartY,
                                        &m_strRows,       &m_strColumns,     &m_strRowPitch, &m_strColumnPitch};
    for (size_t i = 0; i < arrTexts.size(); ++i) *fields[i] = arrTexts[i];
}
