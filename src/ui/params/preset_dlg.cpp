#include "ui/params/preset_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "engine/text/added_texts.h"
#include "engine/text/texts_presets.h"
#include "ui/params/sheet_widgets.h"

namespace {

QString T(int nEntry) { return SheetText(kPresetSegment, nEntry); }

}  // namespace

CPresetDlg::CPresetDlg(Prompts& prompts, QWidget* pParent) : QDialog(pParent), m_prompts(prompts) {
    setObjectName(QStringLiteral("CPresetDlg"));
    setWindowTitle(T(kTextPresetsCaption));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("presetList"));
    m_pList->setAccessibleName(T(kTextPresetList));
    m_pName = NewEdit("presetName", this);
    QLabel* pNameLabel = LabelFor(T(kTextPresetName), m_pName, this);
    m_pSave = NewButton(T(kTextPresetSaveCurrent), "presetSave", this);
    m_pApply = NewButton(T(kTextPresetApply), "presetApply", this);
    m_pRename = NewButton(T(kTextPresetRename), "presetRename", this);
    m_pDelete = NewButton(T(kTextPresetDelete), "presetDelete", this);
    m_pExport = NewButton(T(kTextPresetExport), "presetExport", this);
    m_pImport = NewButton(T(kTextPresetImport), "presetImport", this);
    m_pClose = NewButton(T(kTextPresetClose), "presetClose", this);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(m_pList, 0, 0, 8, 2);
    pGrid->addWidget(pNameLabel, 8, 0);
    pGrid->addWidget(m_pName, 8, 1);
    int nRow = 0;
    for (QPushButton* p : {m_pSave, m_pApply, m_pRename, m_pDelete, m_pExport, m_pImport}) pGrid->addWidget(p, nRow++, 2);
    pGrid->addWidget(m_pClose, 8, 2);
    setTabOrder(m_pList, m_pName);

    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int nRow) {
        m_model.OnSelect(nRow);
        Refresh();
    });
    connect(m_pName, &QLineEdit::textEdited, this, [this](const QString& s) { m_model.OnNameText(s.toStdString()); });
    const auto press = [this](QPushButton* p, void (CPresetDlgModel::*fn)(Prompts&)) {
        connect(p, &QPushButton::clicked, this, [this, fn] {
            (m_model.*fn)(m_prompts);
            Refresh();
        });
    };
    press(m_pSave, &CPresetDlgModel::OnSaveCurrent);
    press(m_pApply, &CPresetDlgModel::OnApply);
    press(m_pRename, &CPresetDlgModel::OnRename);
    press(m_pDelete, &CPresetDlgModel::OnDelete);
    press(m_pExport, &CPresetDlgModel::OnExport);
    press(m_pImport, &CPresetDlgModel::OnImport);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool CPresetDlg::Run(ParamRecord* pRecords, RecordExtras* pExtras, int nCurrent, std::vector<int> targets, ParamUse use) {
    m_model.Open(PresetLibraryPath(), pRecords, pExtras, nCurrent, std::move(targets), use, m_prompts);
    Refresh();
    exec();
    return m_model.m_bApplied;
}

void CPresetDlg::Refresh() {
    {
        const QSignalBlocker block(m_pList);
        QStringList names;
        for (const std::string& s : m_model.m_lbPresets.arrEntries) names << QString::fromStdString(s);
        QStringList shown;
        for (int i = 0; i < m_pList->count(); ++i) shown << m_pList->item(i)->text();
        if (shown != names) {
            m_pList->clear();
            m_pList->addItems(names);
        }
        m_pList->setCurrentRow(m_model.m_lbPresets.nCurSel);
    }
    ShowEdit(m_pName, m_model.m_edName);
    m_pSave->setEnabled(m_model.m_btnSave.bEnabled);
    m_pApply->setEnabled(m_model.m_btnApply.bEnabled);
    m_pRename->setEnabled(m_model.m_btnRename.bEnabled);
    m_pDelete->setEnabled(m_model.m_btnDelete.bEnabled);
    m_pExport->setEnabled(m_model.m_btnExport.bEnabled);
}
