#include "ui/params/group_sheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"
#include "ui/params/sheet_frame.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_image.h"
#include "ui/params/image_page.h"
#include "ui/params/laser_fields_box.h"
#include "ui/params/sheet_widgets.h"
#include "ui/view/qt_canvas.h"

namespace {
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

CGroupPreview::CGroupPreview(const CGroupPage1Model& model, QWidget* pParent) : QWidget(pParent), m(model) {
    setObjectName(QStringLiteral("preview"));
    setFixedSize(kThumbnailSide, kThumbnailSide);
}

QSize CGroupPreview::sizeHint() const { return QSize(kThumbnailSide, kThumbnailSide); }

void CGroupPreview::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    {
        QtCanvas canvas(image);
        m.PaintPreview(canvas, CanvasPoint{0, 0});
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
}

CGroupSheet::CGroupSheet(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CGroupSheet"));
    m_pTabs = BuildSheetFrame(this);
    m_pTabs->addTab(BuildPage1(), SheetText(kGroupBlockSegment, kGroupBlockPage));
    m_pTabs->addTab(BuildPage2(), SheetText(kMethodSegment, kMethodPage));
    m_pTabs->addTab(BuildPage3(), SheetText(kSpeedSegment, kSpeedPage));
    m_pImagePage = new CImagePage(m_imageModel, true, m_pTabs);
    m_pTabs->addTab(m_pImagePage, SheetText(kImageSegment, kTextImagePage));
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CGroupSheet::OnPageChanged);
}

QWidget* CGroupSheet::BuildPage1() {
    auto* pPage = new QWidget(m_pTabs);
    CGroupPage1Model& m = m_model.m_page1;
    auto* pGroup = new QGroupBox(SheetText(kGroupBlockSegment, kGroupBlockGroup), pPage);
    m_pBlock = NewCombo("combo1036", SheetText(kGroupBlockSegment, kGroupBlockBlock), pGroup);
    m_pGroup1 = NewCombo("combo1095", SheetText(kGroupBlockSegment, kGroupBlockAssignToGroup), pGroup);
    auto* pGroupGrid = new QGridLayout(pGroup);
    AddRow(pGroupGrid, 0, SheetText(kGroupBlockSegment, kGroupBlockBlock), m_pBlock, {}, pGroup);
    AddRow(pGroupGrid, 1, SheetText(kGroupBlockSegment, kGroupBlockAssignToGroup), m_pGroup1, {}, pGroup);

    auto* pArea = new QGroupBox(SheetText(kGroupBlockSegment, kGroupBlockBlockArea), pPage);
    m_pTopLeft = NewEdit("edit1033", pArea);
    m_pBottomRight = NewEdit("edit1034", pArea);
    m_pTopLeft->setReadOnly(true);
    m_pBottomRight->setReadOnly(true);
    auto* pAreaGrid = new QGridLayout(pArea);
    AddRow(pAreaGrid, 0, SheetText(kGroupBlockSegment, kGroupBlockTopLeft), m_pTopLeft, SheetText(kGroupBlockSegment, kGroupBlockMm), pArea);
    AddRow(pAreaGrid, 1, SheetText(kGroupBlockSegment, kGroupBlockBottomRight), m_pBottomRight, SheetText(kGroupBlockSegment, kGroupBlockMm), pArea);

    m_pPreview = new CGroupPreview(m, pPage);
    auto* pRight = new QVBoxLayout;
    pRight->addWidget(pGroup);
    pRight->addWidget(pArea);
    pRight->addStretch(1);
    auto* pLayout = new QHBoxLayout(pPage);
    pLayout->addWidget(m_pPreview, 0, Qt::AlignTop);
    pLayout->addLayout(pRight, 1);

    connect(m_pBlock, &QComboBox::activated, this, [this, &m](int i) { m.OnSelectBlock(i); Refresh(); });
    connect(m_pGroup1, &QComboBox::activated, this, [this, &m](int i) { m.OnSelectGroup(i); Refresh(); });
    return pPage;
}

QWidget* CGroupSheet::BuildPage2() {
    auto* pPage = new QWidget(m_pTabs);
    CGroupPage2Model& m = m_model.m_page2;
    m_pGroup2 = NewCombo("combo1036", SheetText(kMethodSegment, kMethodGroup), pPage);
    auto* pTop = new QGridLayout;
    AddRow(pTop, 0, SheetText(kMethodSegment, kMethodGroup), m_pGroup2, {}, pPage);

    auto* pMethod = new QGroupBox(SheetText(kMethodSegment, kMethodGroupTitle), pPage);
    // Radio index order: Outline, TowardLine, FemaleCarve, MaleCarve.
    m_pMethod[0] = NewRadio(SheetText(kMethodSegment, kMethodOutline), "radio1000", pMethod);
    m_pMethod[1] = NewRadio(SheetText(kMethodSegment, kMethodLine), "radio1003", pMethod);
    m_pMethod[2] = NewRadio(SheetText(kMethodSegment, kMethodEngraveDarkAreas), "radio1001", pMethod);
    m_pMethod[3] = NewRadio(SheetText(kMethodSegment, kMethodEngraveLightAreas), "radio1002", pMethod);
    m_pFemale = NewCombo("combo1012", SheetText(kMethodSegment, kMethodFillLabel), pMethod);
    m_pMale = NewCombo("combo1013", SheetText(kMethodSegment, kMethodFillLabel), pMethod);
    auto* pMethodGrid = new QGridLayout(pMethod);
    for (int i = 0; i < 4; ++i) pMethodGrid->addWidget(m_pMethod[i], i, 0);
    pMethodGrid->addWidget(new QLabel(SheetText(kMethodSegment, kMethodFillLabel), pMethod), 2, 1);
    pMethodGrid->addWidget(m_pFemale, 2, 2);
    pMethodGrid->addWidget(new QLabel(SheetText(kMethodSegment, kMethodFillLabel), pMethod), 3, 1);
    pMethodGrid->addWidget(m_pMale, 3, 2);

    m_pPrecision = NewEdit("edit1037", pPage);
    auto* pFields = new QGridLayout;
    AddRow(pFields, 0, SheetText(kMethodSegment, kMethodEngravingResolution), m_pPrecision, SheetText(kMethodSegment, kMethodDpi), pPage);

    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addLayout(pTop);
    pLayout->addWidget(pMethod);
    pLayout->addLayout(pFields);
    pLayout->addStretch(1);

    connect(m_pGroup2, &QComboBox::activated, this, [this, &m](int i) { m.OnSelectGroup(i); Refresh(); });
    for (int i = 0; i < 4; ++i) {
        connect(m_pMethod[i], &QRadioButton::clicked, this, [this, &m, i] { m.OnMethod(i); Refresh(); });
    }
    connect(m_pFemale, &QComboBox::activated, this, [this, &m](int i) { m.OnFemaleDirection(i); Refresh(); });
    connect(m_pMale, &QComboBox::activated, this, [this, &m](int i) { m.OnMaleDirection(i); Refresh(); });
    connect(m_pPrecision, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnPrecisionText(S(s)); });
    return pPage;
}

QWidget* CGroupSheet::BuildPage3() {
    auto* pPage = new QWidget(m_pTabs);
    CGroupPage3Model& m = m_model.m_page3;
    m_pGroup3 = NewCombo("combo1036", SheetText(kSpeedSegment, kSpeedGroup), pPage);
    m_pIncline = NewEdit("edit1021", pPage);
    auto* pTop = new QGridLayout;
    AddRow(pTop, 0, SheetText(kSpeedSegment, kSpeedGroup), m_pGroup3, {}, pPage);
    AddRow(pTop, 1, SheetText(kSpeedSegment, kSpeedSlope), m_pIncline, SheetText(kSpeedSegment, kSpeedMm), pPage);

    auto* pSpeed = new QGroupBox(SheetText(kSpeedSegment, kSpeedSpeed), pPage);
    m_pSpeedDefault = NewRadio(SheetText(kSpeedSegment, kSpeedSpeedDefault), "radio1014", pSpeed);
    m_pSpeedDefine = NewRadio(SheetText(kSpeedSegment, kSpeedCustomMPerMin), "radio1023", pSpeed);
    m_pSpeed = NewEdit("edit1022", pSpeed);
    NameControl(m_pSpeed, SheetText(kSpeedSegment, kSpeedCustomMPerMin));
    auto* pSpeedGrid = new QGridLayout(pSpeed);
    pSpeedGrid->addWidget(m_pSpeedDefault, 0, 0);
    pSpeedGrid->addWidget(m_pSpeedDefine, 1, 0);
    pSpeedGrid->addWidget(m_pSpeed, 1, 1);
    pSpeedGrid->addWidget(NewSpeedEcho(m_pSpeed, pSpeed), 1, 2);

    auto* pDepth = new QGroupBox(SheetText(kSpeedSegment, kSpeedDepth), pPage);
    m_pDepthDefault = NewRadio(SheetText(kSpeedSegment, kSpeedDepthDefault), "radio1024", pDepth);
    m_pDepthOwn = NewRadio(QString(), "radio1096", pDepth);
    NameControl(m_pDepthOwn, SheetText(kSpeedSegment, kSpeedMinDepthMm) + QLatin1String(" / ") + SheetText(kSpeedSegment, kSpeedMaxDepthMm));
    m_pLeast = NewEdit("edit1015", pDepth);
    m_pMost = NewEdit("edit1016", pDepth);
    auto* pDepthGrid = new QGridLayout(pDepth);
    pDepthGrid->addWidget(m_pDepthDefault, 0, 0, 1, 3);
    pDepthGrid->addWidget(m_pDepthOwn, 1, 0, 2, 1);
    pDepthGrid->addWidget(LabelFor(SheetText(kSpeedSegment, kSpeedMinDepthMm), m_pLeast, pDepth), 1, 1);
    pDepthGrid->addWidget(m_pLeast, 1, 2);
    pDepthGrid->addWidget(LabelFor(SheetText(kSpeedSegment, kSpeedMaxDepthMm), m_pMost, pDepth), 2, 1);
    pDepthGrid->addWidget(m_pMost, 2, 2);

    m_pLaser = new CLaserFieldsBox(m.m_laser, pPage);

    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addLayout(pTop);
    auto* pSpeedRow = new QHBoxLayout;
    pSpeedRow->addWidget(pSpeed, 0, Qt::AlignTop);
    pSpeedRow->addWidget(m_pLaser, 1);
    pLayout->addLayout(pSpeedRow);
    pLayout->addWidget(pDepth);
    pLayout->addStretch(1);

    connect(m_pGroup3, &QComboBox::activated, this, [this, &m](int i) { m.OnSelectGroup(i); Refresh(); });
    connect(m_pSpeedDefault, &QRadioButton::clicked, this, [this, &m] { m.OnSpeedDefault(); Refresh(); });
    connect(m_pSpeedDefine, &QRadioButton::clicked, this, [this, &m] { m.OnSpeedDefine(); Refresh(); });
    connect(m_pDepthDefault, &QRadioButton::clicked, this, [this, &m] { m.OnDepthDefault(); Refresh(); });
    connect(m_pDepthOwn, &QRadioButton::clicked, this, [this, &m] { m.OnDepthOwn(); Refresh(); });
    connect(m_pIncline, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnInclineText(S(s)); });
    connect(m_pSpeed, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnSpeedText(S(s)); });
    connect(m_pLeast, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnLeastText(S(s)); });
    connect(m_pMost, &QLineEdit::textEdited, this, [&m](const QString& s) { m.OnMostText(S(s)); });
    return pPage;
}

bool CGroupSheet::Run(CViewModel& view, const std::vector<int32_t>& selection) {
    m_model.Open(view.Doc(), view.Params(), view.Pairs(), selection, view.Extras().data());
    m_imageModel.Open(view.Doc(), true, 1, &view.Extras());
    {
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(0);
    }
    OnPageChanged(0);
    if (exec() != QDialog::Accepted) return false;
    m_imageModel.Commit(view.Extras());  // the caller's commit carries them into the document
    return true;
}

void CGroupSheet::OnPageChanged(int nPage) {
    if (nPage >= 3) {  // the image page keeps its own states
        m_model.LeavePage();
        m_pImagePage->Refresh();
        return;
    }
    m_model.ShowPage(nPage);
    Refresh();
}

void CGroupSheet::accept() {
    m_model.LeavePage();
    QDialog::accept();
}

void CGroupSheet::Refresh() {
    const CGroupPage1Model& p1 = m_model.m_page1;
    ShowCombo(m_pBlock, p1.m_cbBlock);
    ShowCombo(m_pGroup1, p1.m_cbGroup);
    ShowEdit(m_pTopLeft, p1.m_edTopLeft);
    ShowEdit(m_pBottomRight, p1.m_edBottomRight);
    m_pPreview->update();
    const CGroupPage2Model& p2 = m_model.m_page2;
    ShowCombo(m_pGroup2, p2.m_cbGroup);
    for (int i = 0; i < 4; ++i) ShowCheck(m_pMethod[i], p2.m_rbMethod[i]);
    ShowCombo(m_pFemale, p2.m_cbFemale);
    ShowCombo(m_pMale, p2.m_cbMale);
    ShowEdit(m_pPrecision, p2.m_edPrecision);
    const CGroupPage3Model& p3 = m_model.m_page3;
    ShowCombo(m_pGroup3, p3.m_cbGroup);
    ShowEdit(m_pIncline, p3.m_edIncline);
    ShowEdit(m_pSpeed, p3.m_edSpeed);
    ShowEdit(m_pLeast, p3.m_edLeast);
    ShowEdit(m_pMost, p3.m_edMost);
    ShowCheck(m_pSpeedDefault, p3.m_rbSpeedDefault);
    ShowCheck(m_pSpeedDefine, p3.m_rbSpeedDefine);
    ShowCheck(m_pDepthDefault, p3.m_rbDepthDefault);
    ShowCheck(m_pDepthOwn, p3.m_rbDepthOwn);
    m_pLaser->Refresh();
}
