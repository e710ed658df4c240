#include "ui/params/whole_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_image.h"
#include "ui/params/image_page.h"
#include "ui/params/sheet_frame.h"
#include "ui/params/laser_fields_box.h"
#include "ui/params/sheet_widgets.h"

namespace {
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

CWholeSheet::CWholeSheet(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CWholeSheet"));
    m_pTabs = BuildSheetFrame(this);
    m_pTabs->addTab(BuildPage1(), SheetText(kWholeMethodSegment, kWholeMethodPage));
    m_pTabs->addTab(BuildPage2(), SheetText(kWholeSpeedSegment, kWholeSpeedPage));
    m_pTabs->addTab(BuildPage3(), SheetText(kPictureInfoSegment, kInfoPage));
    m_pImagePage = new CImagePage(m_imageModel, false, m_pTabs);
    m_pTabs->addTab(m_pImagePage, SheetText(kImageSegment, kTextImagePage));
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CWholeSheet::OnPageChanged);
}

QWidget* CWholeSheet::BuildPage1() {
    auto* pPage = new QWidget(m_pTabs);
    CWholePage1Model& m = m_model.m_page1;
    auto* pMethod = new QGroupBox(SheetText(kWholeMethodSegment, kWholeMethodEngravingMethod), pPage);
    // Radio index order: Outline, TowardLine, FemaleCarve, MaleCarve.
    m_pMethod[0] = NewRadio(SheetText(kWholeMethodSegment, kWholeMethodOutline), "radio1000", pMethod);
    m_pMethod[1] = NewRadio(SheetText(kWholeMethodSegment, kWholeMethodLine), "radio1001", pMethod);
    m_pMethod[2] = NewRadio(SheetText(kWholeMethodSegment, kWholeMethodEngraveDarkAreas), "radio1091", pMethod);
    m_pMethod[3] = NewRadio(SheetText(kWholeMethodSegment, kWholeMethodEngraveLightAreas), "radio1092", pMethod);
    m_pFemale = NewCombo("combo1012", SheetText(kWholeMethodSegment, kWholeMethodEngraveDarkAreas), pMethod);
    m_pMale = NewCombo("combo1013", SheetText(kWholeMethodSegment, kWholeMethodEngraveLightAreas), pMethod);
    auto* pMethodGrid = new QGridLayout(pMethod);
    for (int i = 0; i < 4; ++i) pMethodGrid->addWidget(m_pMethod[i], i, 0);
    pMethodGrid->addWidget(m_pFemale, 2, 1);
    pMethodGrid->addWidget(m_pMale, 3, 1);

    m_pHitPoint = NewCheck(SheetText(kWholeMethodSegment, kWholeMethodHitPoints), "check1007", pPage);
    m_pHitTime = NewEdit("edit1008", pPage);
    m_pHitRange = NewEdit("edit1009", pPage);
    m_pPrecision = NewEdit("edit1010", pPage);
    m_pFrame = NewCheck(SheetText(kWholeMethodSegment, kWholeMethodEngraveLightAreasFramed), "check1011", pPage);
    auto* pFields = new QGridLayout;
    pFields->addWidget(m_pHitPoint, 0, 0, 1, 3);
    AddRow(pFields, 1, SheetText(kWholeMethodSegment, kWholeMethodHitTimeMs), m_pHitTime, {}, pPage);
    AddRow(pFields, 2, SheetText(kWholeMethodSegment, kWholeMethodHitSpacingMm), m_pHitRange, {}, pPage);
    AddRow(pFields, 3, SheetText(kWholeMethodSegment, kWholeMethodEngravingResolution), m_pPrecision, SheetText(kWholeMethodSegment, kWholeMethodDpi), pPage);
    pFields->addWidget(m_pFrame, 4, 0, 1, 3);

    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(pMethod);
    pLayout->addLayout(pFields);
    pLayout->addStretch(1);

    for (int i = 0; i < 4; ++i) {
        connect(m_pMethod[i], &QRadioButton::clicked, this, [this, &m, i] { m.OnMethod(i); Refresh(); });
    }
    connect(m_pFemale, &QComboBox::activated, this, [this, &m](int i) { m.OnFemaleDirection(i); Refresh(); });
    connect(m_pMale, &QComboBox::activated, this, [this, &m](int i) { m.OnMaleDirection(i); Refresh(); });
    connect(m_pHitPoint, &QCheckBox::toggled, this, [this, &m](bool b) { m.OnHitPoint(b); Refresh(); });
    connect(m_pFrame, &QCheckBox::toggled, this, [&m](bool b) { m.OnFrame(b); });
    connect(m_pHitTime, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnHitTimeText(S(s)); });
    connect(m_pHitRange, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnHitRangeText(S(s)); });
    connect(m_pPrecision, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnPrecisionText(S(s)); });
    return pPage;
}

QWidget* CWholeSheet::BuildPage2() {
    auto* pPage = new QWidget(m_pTabs);
    CWholePage2Model& m = m_model.m_page2;
    auto* pSpeed = new QGroupBox(SheetText(kWholeSpeedSegment, kWholeSpeedEngravingSpeed), pPage);
    m_pSpeedDefault = NewRadio(SheetText(kWholeSpeedSegment, kWholeSpeedSpeedDefault), "radio1014", pSpeed);
    m_pSpeedDefine = NewRadio(SheetText(kWholeSpeedSegment, kWholeSpeedCustomMPerMin), "radio1023", pSpeed);
    m_pSpeed = NewEdit("edit1022", pSpeed);
    NameControl(m_pSpeed, SheetText(kWholeSpeedSegment, kWholeSpeedCustomMPerMin));
    auto* pSpeedGrid = new QGridLayout(pSpeed);
    pSpeedGrid->addWidget(m_pSpeedDefault, 0, 0);
    pSpeedGrid->addWidget(m_pSpeedDefine, 1, 0);
    pSpeedGrid->addWidget(m_pSpeed, 1, 1);
    pSpeedGrid->addWidget(NewSpeedEcho(m_pSpeed, pSpeed), 1, 2);

    auto* pDepth = new QGroupBox(SheetText(kWholeSpeedSegment, kWholeSpeedEngravingDepth), pPage);
    m_pDepthDefault = NewRadio(SheetText(kWholeSpeedSegment, kWholeSpeedDepthDefault), "radio1024", pDepth);
    m_pDepthOwn = NewRadio(SheetText(kWholeSpeedSegment, kWholeSpeedMinDepthMm), "radio1003", pDepth);
    m_pLeast = NewEdit("edit1015", pDepth);
    NameControl(m_pLeast, SheetText(kWholeSpeedSegment, kWholeSpeedMinDepthMm));
    m_pMost = NewEdit("edit1016", pDepth);
    auto* pDepthGrid = new QGridLayout(pDepth);
    pDepthGrid->addWidget(m_pDepthDefault, 0, 0, 1, 2);
    pDepthGrid->addWidget(m_pDepthOwn, 1, 0, 1, 2);
    pDepthGrid->addWidget(m_pLeast, 2, 1);
    AddRow(pDepthGrid, 3, SheetText(kWholeSpeedSegment, kWholeSpeedMaxDepthMm), m_pMost, {}, pDepth);

    m_pRepair = NewEdit("edit1224", pPage);
    m_pIncline = NewEdit("edit1021", pPage);
    auto* pFields = new QGridLayout;
    AddRow(pFields, 0, SheetText(kWholeSpeedSegment, kWholeSpeedKerfCompMm), m_pRepair, SheetText(kWholeSpeedSegment, kWholeSpeedKerfUnit), pPage);
    AddRow(pFields, 1, SheetText(kWholeSpeedSegment, kWholeSpeedSlope), m_pIncline, SheetText(kWholeSpeedSegment, kWholeSpeedSlopeUnit), pPage);

    m_pLaser = new CLaserFieldsBox(m.m_laser, pPage);

    auto* pLayout = new QVBoxLayout(pPage);
    auto* pSpeedRow = new QHBoxLayout;
    pSpeedRow->addWidget(pSpeed, 0, Qt::AlignTop);
    pSpeedRow->addWidget(m_pLaser, 1);
    pLayout->addLayout(pSpeedRow);
    pLayout->addWidget(pDepth);
    pLayout->addLayout(pFields);
    pLayout->addStretch(1);

    connect(m_pSpeedDefault, &QRadioButton::clicked, this, [this, &m] { m.OnSpeedDefault(); Refresh(); });
    connect(m_pSpeedDefine, &QRadioButton::clicked, this, [this, &m] { m.OnSpeedDefine(); Refresh(); });
    connect(m_pDepthDefault, &QRadioButton::clicked, this, [this, &m] { m.OnDepthDefault(); Refresh(); });
    connect(m_pDepthOwn, &QRadioButton::clicked, this, [this, &m] { m.OnDepthOwn(); Refresh(); });
    connect(m_pSpeed, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnSpeedText(S(s)); });
    connect(m_pLeast, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnLeastText(S(s)); });
    connect(m_pMost, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnMostText(S(s)); });
    connect(m_pRepair, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnRepairText(S(s)); });
    connect(m_pIncline, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnInclineText(S(s)); });
    return pPage;
}

QWidget* CWholeSheet::BuildPage3() {
    auto* pPage = new QWidget(m_pTabs);
    static const char* const kNames[4] = {"edit1174", "edit1177", "edit1175", "edit1176"};
    auto* pGrid = new QGridLayout(pPage);
    for (int i = 0; i < 4; ++i) {
        m_pInfo[i] = NewEdit(kNames[i], pPage);
        m_pInfo[i]->setReadOnly(true);
        // Each label ends with a colon; a text that brings its own keeps just that one.
        QString strLabel = SheetText(kPictureInfoSegment, kInfoPictureHeight + i).trimmed();
        if (!strLabel.endsWith(QLatin1Char(':')) && !strLabel.endsWith(QChar(0xFF1A))) strLabel += QLatin1Char(':');
        AddRow(pGrid, i, strLabel, m_pInfo[i], {}, pPage);
    }
    pGrid->setRowStretch(4, 1);
    return pPage;
}

bool CWholeSheet::Run(ParamRecord& r0, const BmpInfo* pInfo) {
    RecordExtras unused;
    return Run(r0, unused, pInfo);
}

bool CWholeSheet::Run(ParamRecord& r0, RecordExtras& extras0, const BmpInfo* pInfo) {
    m_model.Open(r0, extras0, pInfo);
    if (m_pImageDoc != nullptr) m_imageModel.Open(*m_pImageDoc, false);
    {
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(0);
    }
    OnPageChanged(0);
    if (exec() != QDialog::Accepted) return false;
    m_model.Commit(r0);
    m_model.CommitExtras(extras0);
    if (m_pImageDoc != nullptr) m_imageModel.Commit(*m_pImageDoc);  // after the laser fields: only the image ones
    return true;
}

void CWholeSheet::OnPageChanged(int nPage) {
    if (nPage >= 3) {  // the image page keeps its own states
        m_model.LeavePage();
        m_pImagePage->Refresh();
        return;
    }
    m_model.ShowPage(nPage);
    Refresh();
}

void CWholeSheet::accept() {
    m_model.LeavePage();
    QDialog::accept();
}

void CWholeSheet::Refresh() {
    const CWholePage1Model& p1 = m_model.m_page1;
    for (int i = 0; i < 4; ++i) ShowCheck(m_pMethod[i], CheckState{p1.m_nMethod == i, true});
    ShowCombo(m_pFemale, p1.m_cbFemale);
    ShowCombo(m_pMale, p1.m_cbMale);
    ShowCheck(m_pHitPoint, p1.m_chkHitPoint);
    ShowCheck(m_pFrame, p1.m_chkFrame);
    ShowEdit(m_pHitTime, p1.m_edHitTime);
    ShowEdit(m_pHitRange, p1.m_edHitRange);
    ShowEdit(m_pPrecision, p1.m_edPrecision);
    const CWholePage2Model& p2 = m_model.m_page2;
    ShowCheck(m_pSpeedDefault, p2.m_rbSpeedDefault);
    ShowCheck(m_pSpeedDefine, p2.m_rbSpeedDefine);
    ShowCheck(m_pDepthDefault, p2.m_rbDepthDefault);
    ShowCheck(m_pDepthOwn, p2.m_rbDepthOwn);
    ShowEdit(m_pSpeed, p2.m_edSpeed);
    ShowEdit(m_pLeast, p2.m_edLeast);
    ShowEdit(m_pMost, p2.m_edMost);
    ShowEdit(m_pRepair, p2.m_edRepair);
    ShowEdit(m_pIncline, p2.m_edIncline);
    m_pLaser->Refresh();
    const CWholePage3Model& p3 = m_model.m_page3;
    const std::string* texts[4] = {&p3.m_strHeight, &p3.m_strWidth, &p3.m_strPicturePrecision, &p3.m_strMachinePrecision};
    for (int i = 0; i < 4; ++i) ShowEdit(m_pInfo[i], EditState{*texts[i], true});
}
