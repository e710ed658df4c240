/*
 * Lets the user type the layout of repeated copies and previews the result to scale. The dialog
 * owns the model and passes field texts to it; the frame holds a reference to the same model and
 * draws from it. On Enter the texts go to the model, the model lays out the copies, the frame
 * rebuilds its cached picture of one copy, and a repaint stamps that picture at each offset. The
 * model must be opened before fields or frame read its results, and it is closed once, by accept,
 * reject or else the destructor.
 */
#include "ui/output/copies_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "engine/model/pen_list.h"
#include "engine/output/output_texts.h"
#include "engine/settings/data_dir.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_welcome.h"
#include "ui/dialog/dialog_controls.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }

}  // namespace

// The model is kept by reference, so it must be alive whenever the frame rebuilds or paints.
CCopiesFrame::CCopiesFrame(const CCopiesModel& model, QWidget* pParent) : QWidget(pParent), m_model(model) {
    setFixedSize(kWidth, kHeight);
    // Promises Qt that each paint covers the whole widget, so no background is erased first.
    // Render keeps this by filling the full image.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The snapshots as grey pictures (0 ink, 255 background), drawn through the
    // black-and-white palette of the document.
    const CopiesInput& in = m_model.Input();
    // These QImages do not copy the pixels, so the snapshot buffers must outlive m_snapshots. The
    // row length is passed explicitly because the rows are packed: a picture 10 pixels wide has 10
    // bytes a row, where QImage would otherwise expect 12.
    if (in.pSnapshots != nullptr)
        for (const PictureSnapshot& s : *in.pSnapshots)
            m_snapshots.push_back(QImage(s.pic.pixels.data(), s.pic.nWidth, s.pic.nHeight, s.pic.nWidth, QImage::Format_Grayscale8));
}

void CCopiesFrame::Rebuild() {
    // Cleared first, so that each early return below leaves a null image and Render draws no
    // copies.
    m_copy = QImage();
    if (m_model.SheetEmpty()) return;
    const CopiesInput& in = m_model.Input();
    const double fx = m_model.FactorX(), fy = m_model.FactorY();
    const double x1 = in.dX1 * fx, y1 = in.dY1 * fy, x2 = in.dX2 * fx, y2 = in.dY2 * fy;
    // Infinite or NaN bounds could not be converted to the integer image size below.
    if (!(std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2))) return;
    const double w = x2 - x1, h = y2 - y1;
    // With the 480 by 360 frame the limits are 3840 and 2880 pixels, which also bounds the memory
    // the image takes.
    if (w > 8 * kWidth || h > 8 * kHeight) return;  // a copy larger than the frame many times over cannot fit
    // Every copy lies at a whole-pixel step from the first, so one image drawn with
    // the first copy's fraction serves them all.
    const std::vector<CCopiesModel::Offset> copies = m_model.Copies();
    // An offset of 100.25 gives 0.25, and -3.25 gives 0.75 because floor rounds down to -4. With
    // no copies, front() must not be called, hence the zero.
    const double fracX = copies.empty() ? 0 : copies.front().dx - std::floor(copies.front().dx);
    const double fracY = copies.empty() ? 0 : copies.front().dy - std::floor(copies.front().dy);
    // Leaves a margin for line width and the fraction. With x1 = 10.6 and w = 20.3, m_nCopyX is 8
    // and the image is 27 pixels wide; the drawing starts at 2.6 plus the fraction and ends before
    // 24.
    m_nCopyX = static_cast<int>(std::floor(x1)) - 2;
    m_nCopyY = static_cast<int>(std::floor(y1)) - 2;
    m_copy = QImage(static_cast<int>(std::ceil(w)) + 6, static_cast<int>(std::ceil(h)) + 6, QImage::Format_ARGB32_Premultiplied);
    m_copy.fill(Qt::transparent);
    QPainter p(&m_copy);
    // Undone by Render, which adds floor(dx) and m_nCopyX again, so a point x of the first copy
    // lands at x + dx.
    p.translate(fracX - m_nCopyX, fracY - m_nCopyY);
    const CopiesInput& src = m_model.Input();
    if (src.pSnapshots != nullptr) {
        // Pictures are matched to snapshots by index, and the loop stops at the shorter list.
        for (size_t i = 0; i < src.pSnapshots->size() && i < m_snapshots.size(); ++i) {
            const PictureSnapshot& s = (*src.pSnapshots)[i];
            const QRectF dst(s.nOriginX * fx, s.nOriginY * fy, s.pic.nWidth * fx, s.pic.nHeight * fy);
            p.drawImage(dst, m_snapshots[i]);
        }
    }
    if (in.pPens != nullptr) {
        QPainterPath path;
        const PenNode* pen = in.pPens;
        // Pens, paths and segments are circular lists, so each loop runs until it is back at its
        // first node. Pens without paths and paths without segments are skipped.
        do {
            if (const PathNode* first = pen->pFirstPath) {
                const PathNode* pa = first;
                do {
                    if (const SegNode* s0 = pa->pFirstSeg) {
                        // Only the first segment's start point is used; every later segment
                        // continues from the previous end point.
                        path.moveTo(s0->x1 * fx, s0->y1 * fy);
                        const SegNode* s = s0;
                        do {
                            path.lineTo(s->x2 * fx, s->y2 * fy);
                            s = s->pNext;
                        } while (s != s0);
                    }
                    pa = pa->pNext;
                } while (pa != first);
            }
            pen = pen->pNext;
        } while (pen != in.pPens);
        QPen pn(Qt::black, 0);
        pn.setCosmetic(true);
        p.setPen(pn);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

// Paints from back to front: window colour, sheet, copies, then the start lines on top. An empty
// sheet gets a message instead of copies and lines.
void CCopiesFrame::Render(QImage& image) const {
    QPainter p(&image);
    p.fillRect(image.rect(), palette().window());
    const CopiesRect& S = m_model.Sheet();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // A one-pixel outline covers one pixel more than the size given, so 1 is taken off: a sheet
    // 100 wide covers exactly 100 pixels.
    p.drawRect(S.left, S.top, S.Width() - 1, S.Height() - 1);
    if (m_model.SheetEmpty()) {
        p.drawText(image.rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromStdString(OutputTextFormat(kTextEmptySheet)));
        return;
    }
    if (!m_copy.isNull()) {
        for (const CCopiesModel::Offset& o : m_model.Copies())
            p.drawImage(static_cast<int>(std::floor(o.dx)) + m_nCopyX, static_cast<int>(std::floor(o.dy)) + m_nCopyY, m_copy);
    }
    QPen dotted(QColor(128, 128, 128), 0, Qt::DotLine);
    p.setPen(dotted);
    p.drawLine(m_model.StartX(), S.top, m_model.StartX(), S.bottom);
    p.drawLine(S.left, m_model.StartY(), S.right, m_model.StartY());
}

// Draws into an off-screen image first, so the widget shows exactly what Render produces for any
// other caller.
void CCopiesFrame::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

CCopiesDlg::CCopiesDlg(const CopiesInput& input, QWidget* pParent) : QDialog(pParent), m_model(input) {
    setWindowTitle(Text(kWelcomeSegment, kTextCopiesCaption));
    setObjectName(QStringLiteral("dialog275"));
    // The order follows the model's fields, not the numbers. Index i joins the id, the label text
    // and the edit, so all three orders must agree, and kFieldCount must not exceed the 8 entries.
    static const int kIds[8] = {1264, 1265, 1268, 1269, 1262, 1263, 1260, 1261};
    auto* pGrid = new QGridLayout;
    for (int i = 0; i < CCopiesModel::kFieldCount; ++i) {
        m_pEdits[i] = NewEdit(QStringLiteral("edit%1").arg(kIds[i]).toLatin1().constData(), this);
        pGrid->addWidget(LabelFor(Text(kSheetSizeSegment, kSheetSizeWidth + i), m_pEdits[i], this, QStringLiteral("static%1").arg(1273 + i).toLatin1().constData()), i, 0);
        pGrid->addWidget(m_pEdits[i], i, 1);
    }
    QPushButton* pEnter = NewButton(Text(kSheetSizeSegment, kSheetSizeApply), "button1272", this);
    QPushButton* pOk = NewButton(Text(kSheetSizeSegment, kSheetSizeOk), "buttonOk", this);
    QPushButton* pCancel = NewButton(Text(kSheetSizeSegment, kSheetSizeCancel), "buttonCancel", this);
    m_pFrame = new CCopiesFrame(m_model, this);
    m_pFrame->setObjectName(QStringLiteral("static1205"));

    auto* pLeft = new QVBoxLayout;
    pLeft->addLayout(pGrid);
    pLeft->addWidget(pEnter);
    pLeft->addStretch(1);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    pLeft->addLayout(pButtons);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addLayout(pLeft);
    pLayout->addWidget(m_pFrame);

    // Gives the model the preview area in pixels. This comes before ShowFields and Rebuild, which
    // read what the model holds.
    m_model.Open(g_strInterfaceMsgPath, CopiesRect{0, 0, CCopiesFrame::kWidth, CCopiesFrame::kHeight});
    ShowFields();
    m_pFrame->Rebuild();
    connect(pEnter, &QPushButton::clicked, this, &CCopiesDlg::OnEnter);
    connect(pOk, &QPushButton::clicked, this, &CCopiesDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CCopiesDlg::reject);
}

// Covers a dialog destroyed without accept or reject; the edits are not read in that case.
CCopiesDlg::~CCopiesDlg() {
    if (!m_bClosed) m_model.Close(g_strInterfaceMsgPath);
}

void CCopiesDlg::ReadFields() {
    std::array<std::string, CCopiesModel::kFieldCount> texts;
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = m_pEdits[i]->text().toStdString();
    m_model.ReadFields(texts);
}

void CCopiesDlg::ShowFields() {
    const auto states = m_model.FieldStates();
    for (size_t i = 0; i < states.size(); ++i) ShowEdit(m_pEdits[i], states[i]);
}

// The order matters: Layout works on the texts just read, and Rebuild on the scale and offsets of
// the new layout.
void CCopiesDlg::OnEnter() {
    ReadFields();
    m_model.Layout();
    m_pFrame->Rebuild();
    m_pFrame->update();
}

// Takes over texts typed since the last Enter before closing the model. m_bClosed then keeps the
// destructor from closing it again.
void CCopiesDlg::accept() {
    ReadFields();
    m_model.Close(g_strInterfaceMsgPath);
    m_bClosed = true;
    QDialog::accept();
}

// Also reached by Escape and the window's close button. The fields are read and the model closed
// here too; only the dialog result differs from accept.
void CCopiesDlg::reject() {
    ReadFields();
    m_model.Close(g_strInterfaceMsgPath);
    m_bClosed = true;
    QDialog::reject();
}
