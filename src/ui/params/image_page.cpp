#include "ui/params/image_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/text/added_texts.h"
#include "engine/text/texts_image.h"
#include "ui/params/sheet_widgets.h"

namespace {

constexpr int kPreviewSide = 220;  // pixels of each preview

QString T(int nEntry) { return SheetText(kImageSegment, nEntry); }

QPixmap ToPixmap(const Picture& pic) {
    if (pic.Empty()) return {};
    QImage img(pic.nWidth, pic.nHeight, QImage::Format_Grayscale8);
    for (int32_t y = 0; y < pic.nHeight; ++y)
        std::copy_n(pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pic.nWidth), pic.nWidth,
                    img.scanLine(y));
    return QPixmap::fromImage(img);
}

}  // namespace

CImagePage::CImagePage(CImagePageModel& model, bool bGroups, QWidget* pParent) : QWidget(pParent), m(model) {
    setObjectName(QStringLiteral("CImagePage"));
    auto* pGrid = new QGridLayout;
    int nRow = 0;
    if (bGroups) {
        m_pGroup = NewCombo("comboImageGroup", T(kTextGroupLabel), this);
        AddRow(pGrid, nRow++, T(kTextGroupLabel), m_pGroup, {}, this);
        connect(m_pGroup, &QComboBox::activated, this, [this](int i) { m.OnRecord(i); Refresh(); });
    }
    m_pMode = NewCombo("comboImageMode", T(kTextModeLabel), this);
    AddRow(pGrid, nRow++, T(kTextModeLabel), m_pMode, {}, this);
    connect(m_pMode, &QComboBox::activated, this, [this](int i) { m.OnMode(i); Refresh(); });
    static const char* const kNames[12] = {"editThreshold", "editBrightness", "editContrast", "editGamma",
                                           "editPowerCurve", "editHalftoneCells", "editHalftoneAngle", "editImageWidth",
                                           "editImageHeight", "editLineInterval", "editOverscan", "editScanOffset"};
    for (int i = 0; i < 12; ++i) {
        m_pEdits[static_cast<size_t>(i)] = NewEdit(kNames[i], this);
        AddRow(pGrid, nRow++, T(kTextThresholdLabel + i), m_pEdits[static_cast<size_t>(i)], {}, this);
        connect(m_pEdits[static_cast<size_t>(i)], &QLineEdit::textEdited, this, [this, i](const QString& s) {
            m.OnText(i, s.toStdString());
            Refresh();
        });
        if (i == 3) {  // the negative after the tone adjustments
            m_pInvert = NewCheck(T(kTextInvertLabel), "checkInvert", this);
            pGrid->addWidget(m_pInvert, nRow++, 1, 1, 2);
            connect(m_pInvert, &QCheckBox::toggled, this, [this](bool b) { m.OnInvert(b); Refresh(); });
        }
        if (i == 8) {
            m_pKeepAspect = NewCheck(T(kTextKeepAspectLabel), "checkKeepAspect", this);
            pGrid->addWidget(m_pKeepAspect, nRow++, 1, 1, 2);
            connect(m_pKeepAspect, &QCheckBox::toggled, this, [this](bool b) { m.OnKeepAspect(b); Refresh(); });
        }
    }
    m_pProblem = new QLabel(this);
    m_pProblem->setObjectName(QStringLiteral("labelImageProblem"));
    m_pProblem->setWordWrap(true);
    m_pProblem->setStyleSheet(QStringLiteral("color: #a00000"));
    m_pGrid = new QLabel(this);
    m_pGrid->setObjectName(QStringLiteral("labelImageGrid"));
    m_pGrid->setWordWrap(true);

    auto* pPreviews = new QVBoxLayout;
    for (QLabel** pp : {&m_pOriginal, &m_pProcessed}) {
        auto* pCaption = new QLabel(pp == &m_pOriginal ? T(kTextOriginalLabel) : T(kTextProcessedLabel), this);
        *pp = new QLabel(this);
        (*pp)->setObjectName(pp == &m_pOriginal ? QStringLiteral("labelOriginal") : QStringLiteral("labelProcessed"));
        (*pp)->setAccessibleName(pCaption->text());
        (*pp)->setFixedSize(kPreviewSide, kPreviewSide);
        (*pp)->setAlignment(Qt::AlignCenter);
        (*pp)->setFrameShape(QFrame::StyledPanel);
        pPreviews->addWidget(pCaption);
        pPreviews->addWidget(*pp);
    }
    pPreviews->addStretch(1);

    auto* pLeft = new QVBoxLayout;
    pLeft->addLayout(pGrid);
    pLeft->addWidget(m_pProblem);
    pLeft->addWidget(m_pGrid);
    pLeft->addStretch(1);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addLayout(pLeft, 1);
    pLayout->addLayout(pPreviews);

    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(150);
    connect(m_pTimer, &QTimer::timeout, this, &CImagePage::UpdatePreview);
}

void CImagePage::Refresh() {
    if (m_pGroup != nullptr) ShowCombo(m_pGroup, m.m_cbRecord);
    ShowCombo(m_pMode, m.m_cbMode);
    for (size_t i = 0; i < m_pEdits.size(); ++i) ShowEdit(m_pEdits[i], m.m_ed[i]);
    ShowCheck(m_pInvert, m.m_chkInvert);
    ShowCheck(m_pKeepAspect, m.m_chkKeepAspect);
    m_pProblem->setText(QString::fromStdString(m.m_strProblem));
    m_pGrid->setText(QString::fromStdString(m.m_strGrid));
    m_pTimer->start();
}

void CImagePage::UpdatePreview() {
    m_pTimer->stop();
    Picture original, processed;
    if (!m.Preview(kPreviewSide, &original, &processed)) {
        m_pProcessed->clear();
        if (!original.Empty()) m_pOriginal->setPixmap(ToPixmap(original));
        return;
    }
    m_pOriginal->setPixmap(ToPixmap(original));
    // A small grid is enlarged pixel by pixel, so that its dots stay dots.
    m_pProcessed->setPixmap(
        ToPixmap(processed).scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::FastTransformation));
}
