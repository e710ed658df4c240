// The main frame's window commands: Save and Save As of the active document, the
// Window menu's list of documents, View > Language and the zoom pane.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>

#include "engine/document/corvexa_doc.h"
#include "engine/document/save_document.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/language_choice.h"
#include "engine/text/shipped_translations.h"
#include "engine/text/texts_welcome.h"
#include "engine/text/texts_window.h"
#include "engine/view/view_measure.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/app/qt_translations.h"
#include "ui/app/window_list_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

QString WinText(int nEntry) { return QString::fromStdString(IText(kWindowSegment, nEntry)); }
QString DayOneText(int nEntry) { return QString::fromStdString(IText(kWelcomeSegment, nEntry)); }

constexpr int kListedWindows = 9;  // windows the menu lists by number

// A title as a menu shows it: '&' doubled, so that it stays a character.
QString MenuSafe(QString s) { return s.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The zoom in percent, with as many decimals as small zooms need.
QString ZoomPercent(double dZoom) {
    const double dPercent = dZoom * 100.0;
    const int nDecimals = dPercent >= 10.0 ? 0 : dPercent >= 1.0 ? 1 : 3;
    QString s = QString::number(dPercent, 'f', nDecimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

}  // namespace

bool CMainFrame::HasWindowHandler(int nId, bool& bEnabled, bool& bChecked) const {
    bChecked = false;
    CChildFrame* pChild = ActiveChild();
    switch (nId) {
    case ID_FILE_SAVE: bEnabled = pChild != nullptr && CanSave(pChild->Doc()); return true;
    case ID_FILE_SAVE_AS:
    case ID_FILE_PRINT:
    case ID_MENU_PRINT:
    case ID_MENU_PRINT_PREVIEW: bEnabled = pChild != nullptr; return true;
    case ID_MENU_PRINT_SETUP: bEnabled = true; return true;
    default: return false;
    }
}

bool CMainFrame::OnWindowCommand(int nId) {
    switch (nId) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        if (CChildFrame* pChild = ActiveChild()) pChild->OnFileSave();
        UpdateTitle();
        return true;
    case ID_FILE_PRINT:
    case ID_MENU_PRINT: OnFilePrint(); return true;
    case ID_MENU_PRINT_PREVIEW: OnFilePrintPreview(); return true;
    case ID_MENU_PRINT_SETUP: OnFilePrintSetup(); return true;
    default: return false;
    }
}

void CMainFrame::RefreshWindowList() {
    QMenu* pMenu = m_docPopups[kWindowPopup];
    for (QAction* pOld : m_windowList) {
        pMenu->removeAction(pOld);
        delete pOld;
    }
    m_windowList.clear();
    const std::vector<CChildFrame*> children = Children();
    if (children.empty()) return;
    m_windowList.push_back(pMenu->addSeparator());
    CChildFrame* pActive = ActiveChild();
    for (size_t i = 0; i < children.size() && i < kListedWindows; ++i) {
        CChildFrame* pChild = children[i];
        auto* pAction = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuSafe(pChild->DocTitle())), pMenu);
        pAction->setData(static_cast<int>(ID_WINDOW_FIRST_CHILD + i));
        pAction->setCheckable(true);
        pAction->setChecked(pChild == pActive);
        connect(pAction, &QAction::triggered, this, [this, pChild] {
            for (CChildFrame* p : Children())
                if (p == pChild) m_pMdiArea->setActiveSubWindow(pChild);
        });
        pMenu->addAction(pAction);
        m_windowList.push_back(pAction);
    }
    if (children.size() > kListedWindows) {
        auto* pMore = new QAction(WinText(kTextMoreWindows), pMenu);
        pMore->setData(static_cast<int>(ID_WINDOW_MORE));
        connect(pMore, &QAction::triggered, this, [this] { OnWindowMore(); });
        pMenu->addAction(pMore);
        m_windowList.push_back(pMore);
    }
}

void CMainFrame::OnWindowMore() {
    const std::vector<CChildFrame*> children = Children();
    QStringList titles;
    int nCurrent = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        titles << children[i]->DocTitle();
        if (children[i] == ActiveChild()) nCurrent = static_cast<int>(i);
    }
    CWindowListDlg dlg(titles, nCurrent, this);
    if (dlg.exec() != QDialog::Accepted) return;
    const int nChosen = dlg.Chosen();
    // The list may have changed while the dialog was open.
    const std::vector<CChildFrame*> now = Children();
    if (nChosen >= 0 && static_cast<size_t>(nChosen) < children.size()) {
        for (CChildFrame* p : now)
            if (p == children[nChosen]) m_pMdiArea->setActiveSubWindow(p);
    }
}

void CMainFrame::BuildLanguageMenus() {
    auto* pGroup = new QActionGroup(this);
    pGroup->setExclusive(true);
    static constexpr int kNames[kLanguageCount] = {kTextLanguageChe1, kTextLanguageChe2, kTextLanguageEng,
                                                   kTextLanguageJan};
    for (int i = 0; i < kLanguageCount; ++i) {
        auto* pAction = new QAction(WinText(kNames[i]), this);
        pAction->setObjectName(QStringLiteral("language%1").arg(i));
        pAction->setData(static_cast<int>(ID_VIEW_LANGUAGE_FIRST + i));
        pAction->setCheckable(true);
        pAction->setChecked(i == m_app.LanguageIndex());
        pGroup->addAction(pAction);
        connect(pAction, &QAction::triggered, this, [this, i] { OnLanguage(i); });
        m_languageActions.push_back(pAction);
    }
    for (QMenu* pView : {m_docPopups[kDocViewPopup], m_framePopups[kFrameViewPopup]}) {
        pView->addSeparator();
        QMenu* pSub = pView->addMenu(WinText(kTextLanguageMenu));
        pSub->setObjectName(QStringLiteral("LanguageMenu"));
        for (QAction* pAction : m_languageActions) pSub->addAction(pAction);
        m_languageMenus.push_back(pSub);
    }
}

void CMainFrame::OnLanguage(int nIndex) {
    if (!WriteLanguageIndex(m_app.DataDir(), nIndex)) {
        m_app.GetPrompts().ShowFileMessage(IText(kWindowSegment, kTextLanguageFailed), "language", std::string());
    } else {
        // The new language at once: the texts as a start with this choice reads them,
        // then every menu, bar and pane that shows them.
        m_app.SetLanguageIndex(nIndex);
        ReadSelectedLanguage(m_app.DataDir(), nIndex);
        InstallQtTranslations(nIndex);
        Retranslate();
    }
    for (int i = 0; i < static_cast<int>(m_languageActions.size()); ++i)
        m_languageActions[i]->setChecked(i == m_app.LanguageIndex());
}

void CMainFrame::Retranslate() {
    RewriteMenu(m_framePopups, FrameMenuRewrite());
    RewriteDocumentMenu();
    static constexpr int kNames[kLanguageCount] = {kTextLanguageChe1, kTextLanguageChe2, kTextLanguageEng,
                                                   kTextLanguageJan};
    for (int i = 0; i < static_cast<int>(m_languageActions.size()) && i < kLanguageCount; ++i)
        m_languageActions[i]->setText(WinText(kNames[i]));
    for (QMenu* pSub : m_languageMenus) pSub->setTitle(WinText(kTextLanguageMenu));
    UpdateTitle();
    UpdateZoomPane();
    UpdateMeasurePanes();
    RefreshWindowList();
    UpdateCommandUI();
}

void CMainFrame::UpdateMeasurePanes() {
    CCorvexaView* pView = ActiveView();
    auto show = [](QLabel* pPane, const QString& strText) {
        if (pPane->text() != strText) pPane->setText(strText);
        pPane->setVisible(!strText.isEmpty());
    };
    auto mm = [](double d) { return QString::number(d, 'f', 1); };
    CDPoint pt, size;
    show(m_pPositionPane, pView != nullptr && pView->PointerMillimetres(&pt)
                              ? DayOneText(kTextPointerPosition).arg(mm(pt.x), mm(pt.y))
                              : QString());
    show(m_pSizePane, pView != nullptr && DrawingSizeInMillimetres(pView->Doc(), &size)
                          ? DayOneText(kTextDrawingSize).arg(mm(size.x), mm(size.y))
                          : QString());
}

void CMainFrame::UpdateZoomPane() {
    CCorvexaView* pView = ActiveView();
    if (pView == nullptr || pView->Doc().m_nDocKind == DocKind::None) {
        m_pZoomPane->clear();
        m_pZoomPane->hide();
        return;
    }
    const QString strText = WinText(kTextZoomStatus).arg(ZoomPercent(pView->Model().m_fZoom));
    if (m_pZoomPane->text() != strText) m_pZoomPane->setText(strText);
    m_pZoomPane->show();
}
