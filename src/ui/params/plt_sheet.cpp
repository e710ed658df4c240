#include "ui/params/plt_sheet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_presets.h"
#include "engine/view/view_model.h"
#include "ui/params/laser_fields_box.h"
#include "ui/params/preset_dlg.h"
#include "ui/params/sheet_frame.h"
#include "ui/params/sheet_widgets.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

constexpr int kColumnWidths[4] = {80, 110, 110, 65};  // pixels at 100 %

// The pen list above a page: group box with the list and the swatch beside it.
QGroupBox* PenGroup(const QString& strTitle, QComboBox*& pCombo, CColorSwatch*& pSwatch, QWidget* pParent) {
    auto* pGroup = new QGroupBox(strTitle, pParent);
    pCombo = NewCombo("combo1036", strTitle, pGroup);
    pSwatch = new CColorSwatch(pGroup);
    pSwatch->setObjectName(QStringLiteral("swatch1156"));
    auto* pRow = new QHBoxLayout(pGroup);
    pRow->addWidget(pCombo, 1);
    pRow->addWidget(pSwatch);
    return pGroup;
}

}  // namespace

// ---- Page 1 ----

CPltPage1::CPltPage1(CPltPage1Model& model, QWidget* pParent) : QWidget(pParent), m(model) {
    m_fnChooseColor = [this](uint32_t& crColor) {
        const QColor c = QColorDialog::getColor(Qt::black, this);
        if (!c.isValid()) return false;
        crColor = MakeColor(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
        return true;
    };
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("list1117"));
    m_pList->setColumnCount(4);
    m_pList->setHeaderHidden(true);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    NameControl(m_pList, SheetText(kPenColorSegment, kPenPage));
    auto* pHeads = new QHBoxLayout;
    pHeads->setSpacing(0);
    const int nUnit = fontMetrics().averageCharWidth();
    for (int c = 0; c < 4; ++c) {
        auto* pHead = new QLabel(SheetText(kPenColorSegment, kPenColumnPen + c), this);
        const int w = std::max(kColumnWidths[c], pHead->sizeHint().width() + nUnit);
        pHead->setFixedWidth(w);
        m_pList->setColumnWidth(c, w);
        pHeads->addWidget(pHead);
    }
    pHeads->addStretch(1);

    m_pPenText = new QLabel(this);
    m_pPenText->setObjectName(QStringLiteral("static1143"));
    m_pColorButton = new QPushButton(SheetText(kPenColorSegment, kPenFixedColor), this);
    m_pColorButton->setObjectName(QStringLiteral("button1119"));
    NameControl(m_pColorButton, SheetText(kPenColorSegment, kPenFixedColor));
    m_pSwatch = new CColorSwatch(this);
    m_pSwatch->setObjectName(QStringLiteral("swatch1156"));
    m_pName = NewEdit("edit1120", this);
    m_pOrder = NewEdit("edit1144", this);

    auto* pEdits = new QGridLayout;
    pEdits->addWidget(m_pPenText, 0, 0);
    pEdits->addWidget(m_pColorButton, 0, 1);
    pEdits->addWidget(m_pSwatch, 0, 2);
    AddRow(pEdits, 1, SheetText(kPenColorSegment, kPenFixedColorName), m_pName, {}, this);
    AddRow(pEdits, 2, SheetText(kPenColorSegment, kPenEngravingOrder), m_pOrder, {}, this);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pHeads);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pEdits);

    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
        m.OnSelectRow(selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.front()));
        Refresh();
    });
    connect(m_pColorButton, &QPushButton::clicked, this, [this] {
        uint32_t crColor = 0;
        if (!m_fnChooseColor(crColor)) return;
        m.OnColorChosen(crColor);
        Refresh();
    });
    connect(m_pName, &QLineEdit::textEdited, this, [this](const QString& s) {
        m.OnNameChanged(S(s));
        Refresh();
    });
    connect(m_pOrder, &QLineEdit::textEdited, this, [this](const QString& s) {
        m.OnOrderChanged(S(s));
        Refresh();
    });
}

void CPltPage1::FillRows() {
    const QSignalBlocker block(m_pList);
    m_pList->clear();
    for (int r = 0; r < m.RowCount(); ++r) {
        auto* pItem = new QTreeWidgetItem(m_pList);
        for (int c = 0; c < 4; ++c) pItem->setText(c, Q(m.CellText(r, c)));
    }
}

void CPltPage1::Refresh() {
    if (m_pList->topLevelItemCount() != m.RowCount()) FillRows();
    {
        const QSignalBlocker block(m_pList);
        for (int r = 0; r < m.RowCount(); ++r) {
            QTreeWidgetItem* pItem = m_pList->topLevelItem(r);
            for (int c = 0; c < 4; ++c) pItem->setText(c, Q(m.CellText(r, c)));
        }
        m_pList->clearSelection();
        if (m.HasRow()) {
            m_pList->setCurrentItem(m_pList->topLevelItem(m.m_nSel));
            m_pList->topLevelItem(m.m_nSel)->setSelected(true);
        }
    }
    m_pPenText->setText(m.HasRow() ? Q(m.m_strPenText) : QString());
    m_pSwatch->SetColor(m.HasRow() ? m.m_crSwatch : 0);
    ShowEdit(m_pName, EditState{m.m_strName, m.HasRow()});
    ShowEdit(m_pOrder, EditState{m.m_strOrder, m.HasRow()});
    m_pColorButton->setEnabled(m.HasRow());
}

// ---- Page 2 ----

CPltPage2::CPltPage2(CPltPage2Model& model, QWidget* pParent) : QWidget(pParent), m(model) {
    QGroupBox* pPenGroup = PenGroup(SheetText(kPenPage1Segment, kPen1Pen), m_pPen, m_pSwatch, this);

    m_pPrecision = NewEdit("edit1125", this);
    auto* pPrecisionRow = new QGridLayout;
    AddRow(pPrecisionRow, 0, SheetText(kPenPage1Segment, kPen1SweepResolution), m_pPrecision, SheetText(kPenPage1Segment, kPen1Dpi), this);

    auto* pMethod = new QGroupBox(SheetText(kPenPage1Segment, kPen1Method), this);
    m_pNoOutput = NewCheck(SheetText(kPenPage1Segment, kPen1NoOutput), "check1160", pMethod);
    m_pOutline = NewCheck(SheetText(kPenPage1Segment, kPen1CutOutline), "check1161", pMethod);
    m_pSweep = NewCheck(SheetText(kPenPage1Segment, kPen1SweepEngrave), "check1162", pMethod);
    m_pDirection = NewCombo("combo1130", SheetText(kPenPage1Segment, kPen1SweepEngrave), pMethod);
    auto* pMethodLayout = new QGridLayout(pMethod);
    pMethodLayout->addWidget(m_pNoOutput, 0, 0);
    pMethodLayout->addWidget(m_pOutline, 1, 0);
    pMethodLayout->addWidget(m_pSweep, 2, 0);
    pMethodLayout->addWidget(m_pDirection, 2, 1);

    auto* pHit = new QGroupBox(SheetText(kPenPage1Segment, kPen1HitGroup), this);
    m_pHitPoint = NewCheck(SheetText(kPenPage1Segment, kPen1HitPoints), "check1126", pHit);
    m_pHitTime = NewEdit("edit1131", pHit);
    m_pHitRange = NewEdit("edit1009", pHit);
    auto* pHitLayout = new QGridLayout(pHit);
    pHitLayout->addWidget(m_pHitPoint, 0, 0, 1, 2);
    AddRow(pHitLayout, 1, SheetText(kPenPage1Segment, kPen1HitTimeMs), m_pHitTime, {}, pHit);
    AddRow(pHitLayout, 2, SheetText(kPenPage1Segment, kPen1HitSpacingMm), m_pHitRange, {}, pHit);

    auto* pSpeed = new QGroupBox(SheetText(kPenPage1Segment, kPen1Speed), this);
    m_pOutlineSpeed = NewEdit("edit1163", pSpeed);
    m_pCarveSpeed = NewEdit("edit1128", pSpeed);
    auto* pSpeedLayout = new QGridLayout(pSpeed);
    AddRow(pSpeedLayout, 0, SheetText(kPenPage1Segment, kPen1CuttingSpeed), m_pOutlineSpeed, SheetText(kPenPage1Segment, kPen1MPerMin), pSpeed);
    AddRow(pSpeedLayout, 1, SheetText(kPenPage1Segment, kPen1EngravingSpeed), m_pCarveSpeed, SheetText(kPenPage1Segment, kPen1MPerMin), pSpeed);
    pSpeedLayout->addWidget(NewSpeedEcho(m_pOutlineSpeed, pSpeed), 0, 3);
    pSpeedLayout->addWidget(NewSpeedEcho(m_pCarveSpeed, pSpeed), 1, 3);

    m_pLaser = new CLaserFieldsBox(m.m_laser, this);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(pPenGroup, 0, 0, 1, 2);
    pGrid->addLayout(pPrecisionRow, 1, 0, 1, 2);
    pGrid->addWidget(pMethod, 2, 0);
    pGrid->addWidget(pHit, 2, 1);
    pGrid->addWidget(pSpeed, 3, 0, Qt::AlignTop);
    pGrid->addWidget(m_pLaser, 3, 1);
    pGrid->setRowStretch(4, 1);

    connect(m_pPen, &QComboBox::activated, this, [this](int i) { m.OnSelectPen(i); Refresh(); });
    connect(m_pNoOutput, &QCheckBox::toggled, this, [this](bool b) { m.OnNoOutput(b); Refresh(); });
    connect(m_pOutline, &QCheckBox::toggled, this, [this](bool b) { m.OnOutline(b); Refresh(); });
    connect(m_pSweep, &QCheckBox::toggled, this, [this](bool b) { m.OnSweep(b); Refresh(); });
    connect(m_pHitPoint, &QCheckBox::toggled, this, [this](bool b) { m.OnHitPoint(b); Refresh(); });
    connect(m_pDirection, &QComboBox::activated, this, [this](int i) { m.OnDirection(i); Refresh(); });
    connect(m_pPrecision, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnPrecisionText(S(s)); Refresh(); });
    connect(m_pHitTime, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnHitTimeText(S(s)); Refresh(); });
    connect(m_pHitRange, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnHitRangeText(S(s)); Refresh(); });
    connect(m_pOutlineSpeed, &QLineEdit::textEdited, this,
            [this](const QString& s) { m.OnOutlineSpeedText(S(s)); Refresh(); });
    connect(m_pCarveSpeed, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnCarveSpeedText(S(s)); Refresh(); });
}

void CPltPage2::Refresh() {
    ShowCombo(m_pPen, m.m_cbPen);
    m_pSwatch->SetColor(m.m_crSwatch);
    ShowCheck(m_pNoOutput, m.m_chkNoOutput);
    ShowCheck(m_pOutline, m.m_chkOutline);
    ShowCheck(m_pSweep, m.m_chkSweep);
    ShowCheck(m_pHitPoint, m.m_chkHitPoint);
    ShowCombo(m_pDirection, m.m_cbDirection);
    ShowEdit(m_pPrecision, m.m_edPrecision);
    ShowEdit(m_pHitTime, m.m_edHitTime);
    ShowEdit(m_pHitRange, m.m_edHitRange);
    ShowEdit(m_pOutlineSpeed, m.m_edOutlineSpeed);
    ShowEdit(m_pCarveSpeed, m.m_edCarveSpeed);
    m_pLaser->Refresh();
}

// ---- Page 3 ----

CPltPage3::CPltPage3(CPltPage3Model& model, QWidget* pParent) : QWidget(pParent), m(model) {
    QGroupBox* pPenGroup = PenGroup(SheetText(kPenPage2Segment, kPen2Pen), m_pPen, m_pSwatch, this);
    m_pRepair = NewEdit("edit1224", this);
    m_pDefault = NewCheck(SheetText(kPenPage2Segment, kPen2Default), "check1139", this);
    m_pLeast = NewEdit("edit1140", this);
    m_pMost = NewEdit("edit1131", this);
    m_pIncline = NewEdit("edit1127", this);
    auto* pPicture = new CSvgPicture(QStringLiteral(":/params/depth_incline.svg"), this);
    pPicture->setObjectName(QStringLiteral("picture"));
    const QString strPicture = SheetText(kPenPage2Segment, kPen2MinDepthMm) + QLatin1String(" / ") + SheetText(kPenPage2Segment, kPen2MaxDepthMm) + QLatin1String(" / ") + SheetText(kPenPage2Segment, kPen2SlopeMm);
    pPicture->setToolTip(strPicture);
    NameControl(pPicture, strPicture);

    auto* pFields = new QGridLayout;
    AddRow(pFields, 0, SheetText(kPenPage2Segment, kPen2KerfCompMm), m_pRepair, {}, this);
    pFields->addWidget(m_pDefault, 1, 0, 1, 2);
    AddRow(pFields, 2, SheetText(kPenPage2Segment, kPen2MinDepthMm), m_pLeast, {}, this);
    AddRow(pFields, 3, SheetText(kPenPage2Segment, kPen2MaxDepthMm), m_pMost, {}, this);
    AddRow(pFields, 4, SheetText(kPenPage2Segment, kPen2SlopeMm), m_pIncline, {}, this);
    auto* pBody = new QHBoxLayout;
    pBody->addLayout(pFields, 1);
    pBody->addWidget(pPicture, 0, Qt::AlignTop);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pPenGroup);
    pLayout->addLayout(pBody);
    pLayout->addStretch(1);

    m_pRepair->installEventFilter(this);
    connect(m_pPen, &QComboBox::activated, this, [this](int i) { m.OnSelectPen(i); Refresh(); });
    connect(m_pDefault, &QCheckBox::toggled, this, [this](bool b) { m.OnDefault(b); Refresh(); });
    connect(m_pLeast, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnLeastText(S(s)); Refresh(); });
    connect(m_pMost, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnMostText(S(s)); Refresh(); });
    connect(m_pIncline, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnInclineText(S(s)); Refresh(); });
    connect(m_pRepair, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnRepairText(S(s)); });
}

bool CPltPage3::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pObject == m_pRepair && pEvent->type() == QEvent::FocusOut) m.OnRepairFocusOut();
    return QWidget::eventFilter(pObject, pEvent);
}

void CPltPage3::FlushRepair() { m.OnRepairLeave(); }

void CPltPage3::Refresh() {
    ShowCombo(m_pPen, m.m_cbPen);
    m_pSwatch->SetColor(m.m_crSwatch);
    ShowCheck(m_pDefault, m.m_chkDefault);
    ShowEdit(m_pRepair, m.m_edRepair);
    ShowEdit(m_pLeast, m.m_edLeast);
    ShowEdit(m_pMost, m.m_edMost);
    ShowEdit(m_pIncline, m.m_edIncline);
}

// ---- The sheet ----

CPltSheet::CPltSheet(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CPltSheet"));
    m_pTabs = BuildSheetFrame(this);
    m_pPage1 = new CPltPage1(m_model.m_page1, m_pTabs);
    m_pPage2 = new CPltPage2(m_model.m_page2, m_pTabs);
    m_pPage3 = new CPltPage3(m_model.m_page3, m_pTabs);
    m_pTabs->addTab(m_pPage1, SheetText(kPenColorSegment, kPenPage));
    m_pTabs->addTab(m_pPage2, SheetText(kPenPage1Segment, kPen1Page));
    m_pTabs->addTab(m_pPage3, SheetText(kPenPage2Segment, kPen2Page));
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPltSheet::OnPageChanged);
    if (auto* pButtons = findChild<QDialogButtonBox*>()) {
        QPushButton* pPresets =
            pButtons->addButton(SheetText(kPresetSegment, kTextPresetsButton), QDialogButtonBox::ActionRole);
        pPresets->setObjectName(QStringLiteral("buttonPresets"));
        pPresets->setAccessibleName(pPresets->text());
        pPresets->setAutoDefault(false);
        connect(pPresets, &QPushButton::clicked, this, &CPltSheet::OnPresets);
    }
}

int CPltSheet::CurrentPenRecord() const {
    if (m_pView == nullptr) return -1;
    int nRow = -1;
    switch (m_model.ActivePage()) {
    case 0: nRow = m_model.m_page1.m_nSel; break;
    case 1: nRow = m_model.m_page2.m_cbPen.nCurSel; break;
    case 2: nRow = m_model.m_page3.m_cbPen.nCurSel; break;
    default: break;
    }
    const std::vector<PenColor>& table = m_pView->PenColors();
    if (nRow < 0 || static_cast<size_t>(nRow) >= table.size()) return -1;
    const uint32_t nPen = table[static_cast<size_t>(nRow)].nPen;
    return nPen < static_cast<uint32_t>(kParamRecordCount) ? static_cast<int>(nPen) : -1;
}

void CPltSheet::OnPresets() {
    if (m_pView == nullptr) return;
    if (m_model.ActivePage() == 2) m_pPage3->FlushRepair();
    const int nRecord = CurrentPenRecord();
    QuietPrompts quiet;
    CPresetDlg dlg(m_pPrompts != nullptr ? *m_pPrompts : quiet, this);
    std::vector<int> targets;
    if (nRecord >= 0) targets.push_back(nRecord);
    if (!dlg.Run(m_pView->Params(), m_pView->Extras().data(), nRecord, targets, ParamUse::kPen)) return;
    // The page shows the pen's record again.
    switch (m_model.ActivePage()) {
    case 1:
        m_model.m_page2.OnSelectPen(m_model.m_page2.m_cbPen.nCurSel);
        m_pPage2->Refresh();
        break;
    case 2:
        m_model.m_page3.OnSelectPen(m_model.m_page3.m_cbPen.nCurSel);
        m_pPage3->Refresh();
        break;
    default: break;
    }
}

bool CPltSheet::Run(CViewModel& view) {
    m_pView = &view;
    m_model.Open(view.PenColors(), view.Params(), view.Extras().data());
    {
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(0);
    }
    OnPageChanged(0);
    const bool bOk = exec() == QDialog::Accepted;
    m_pView = nullptr;
    return bOk;
}

void CPltSheet::OnPageChanged(int nPage) {
    if (m_model.ActivePage() == 2) m_pPage3->FlushRepair();
    m_model.ShowPage(nPage);
    if (nPage == 0) m_pPage1->Refresh();
    if (nPage == 1) m_pPage2->Refresh();
    if (nPage == 2) m_pPage3->Refresh();
}

void CPltSheet::accept() {
    if (m_model.ActivePage() == 2) m_pPage3->FlushRepair();
    m_model.LeavePage();
    QDialog::accept();
}
