#include "ui/params/laser_fields_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

#include "engine/text/added_texts.h"
#include "engine/text/texts_laser.h"
#include "ui/params/sheet_widgets.h"

namespace {

std::string S(const QString& s) { return s.toStdString(); }
QString Text(int nEntry) { return SheetText(kLaserSegment, nEntry); }

// The limits of an edit, shown as its tool tip (numbers only: the same in every language).
void ShowLimits(QLineEdit* pEdit, const QString& strLimits) { pEdit->setToolTip(strLimits); }

}  // namespace

CLaserFieldsBox::CLaserFieldsBox(CLaserFieldsModel& model, QWidget* pParent)
    : QGroupBox(Text(kTextLaserGroup), pParent), m(model) {
    setObjectName(QStringLiteral("groupLaser"));
    m_pPower = NewEdit("editPower", this);
    m_pMinPower = NewEdit("editMinPower", this);
    m_pPasses = NewEdit("editPasses", this);
    m_pPassDepth = NewEdit("editPassDepth", this);
    m_pAirAssist = NewCheck(Text(kTextLaserAirAssist), "checkAirAssist", this);
    m_pConstant = NewCheck(Text(kTextLaserConstantPower), "checkConstantPower", this);
    ShowLimits(m_pPower, QStringLiteral("0 – 100 %"));
    ShowLimits(m_pMinPower, QStringLiteral("0 – 100 %"));
    ShowLimits(m_pPasses, QStringLiteral("1 – 100"));
    ShowLimits(m_pPassDepth, QStringLiteral("0 – 100 mm"));
    auto* pGrid = new QGridLayout(this);
    AddRow(pGrid, 0, Text(kTextLaserPower), m_pPower, Text(kTextLaserPercent), this);
    AddRow(pGrid, 1, Text(kTextLaserMinPower), m_pMinPower, Text(kTextLaserPercent), this);
    AddRow(pGrid, 2, Text(kTextLaserPasses), m_pPasses, {}, this);
    AddRow(pGrid, 3, Text(kTextLaserPassDepth), m_pPassDepth, Text(kTextLaserMillimetres), this);
    pGrid->addWidget(m_pAirAssist, 4, 0, 1, 3);
    pGrid->addWidget(m_pConstant, 5, 0, 1, 3);

    connect(m_pPower, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnPowerText(S(s)); Refresh(); });
    connect(m_pMinPower, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnMinPowerText(S(s)); Refresh(); });
    connect(m_pPasses, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnPassesText(S(s)); Refresh(); });
    connect(m_pPassDepth, &QLineEdit::textEdited, this, [this](const QString& s) { m.OnPassDepthText(S(s)); Refresh(); });
    connect(m_pAirAssist, &QCheckBox::toggled, this, [this](bool b) { m.OnAirAssist(b); Refresh(); });
    connect(m_pConstant, &QCheckBox::toggled, this, [this](bool b) { m.OnConstantPower(b); Refresh(); });
}

void CLaserFieldsBox::Refresh() {
    ShowEdit(m_pPower, m.m_edPower);
    ShowEdit(m_pMinPower, m.m_edMinPower);
    ShowEdit(m_pPasses, m.m_edPasses);
    ShowEdit(m_pPassDepth, m.m_edPassDepth);
    ShowCheck(m_pAirAssist, m.m_chkAirAssist);
    ShowCheck(m_pConstant, m.m_chkConstant);
}
