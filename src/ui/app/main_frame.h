// The main window: the document windows in an MDI area, the main toolbar at the top,
// the tools toolbar at the left, the status bar with its four panes, and the menus,
// which switch between the frame's own menu and the document menu.
#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <map>
#include <memory>
#include <vector>

#include "ui/app/menus.h"

class CCorvexaApp;
class CChildFrame;
class CCorvexaView;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CCorvexaApp& app);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QToolBar* MainToolBar() const { return m_pMainToolBar; }
    QToolBar* ToolsToolBar() const { return m_pToolsToolBar; }
    // The action of a command (made on first use).
    QAction* Action(int nId);
    // The popups of the document menu (129) and of the frame's menu (128).
    const std::vector<QMenu*>& DocumentPopups() const { return m_docPopups; }
    const std::vector<QMenu*>& FramePopups() const { return m_framePopups; }

    // Adds a document window and shows it.
    void AddChild(CChildFrame* pChild);
    CChildFrame* ActiveChild() const;
    CCorvexaView* ActiveView() const;
    std::vector<CChildFrame*> Children() const;

    // Runs a command the way a menu item, a button or an accelerator does.
    void OnCommand(int nId);
    // Runs the command of an accelerator key; false when no entry matches.
    bool OnAccelerator(QKeyCombination key);

    // Rewrites the document menu's texts from the interface texts.
    void RewriteDocumentMenu();
    // Refreshes enable and check states of every action.
    void UpdateCommandUI();
    // The frame's title: text 22.27 followed by the active document's title
    // ("Brenvolt - [Doc1]" while it is maximized, "Brenvolt - Doc1" otherwise).
    void UpdateTitle();
    QString WantedTitle() const;

    // The Window menu's list of document windows: 1 to 9 with their titles, the
    // active one checked, "More Windows..." beyond nine (window_commands.cpp).
    void RefreshWindowList();
    const std::vector<QAction*>& WindowListActions() const { return m_windowList; }
    // The list of every document window; OK activates the chosen one.
    void OnWindowMore();

    // View > Language: the four choices, the current one checked. A choice is kept
    // for the next start and applied at once.
    const std::vector<QAction*>& LanguageActions() const { return m_languageActions; }
    void OnLanguage(int nIndex);
    // Shows every menu, bar and pane of the frame in the texts now in the table.
    void Retranslate();

    // Printing through the frame's printer (print_commands.cpp).
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    QPrinter& Printer() { return *m_pPrinter; }

    // The status bar's zoom pane.
    QLabel* ZoomPane() const { return m_pZoomPane; }
    bool RulersShown() const { return m_bRulers; }
    void UpdateZoomPane();
    // The panes of the pointer's place and the drawing's size, in millimetres.
    QLabel* PositionPane() const { return m_pPositionPane; }
    QLabel* SizePane() const { return m_pSizePane; }
    void UpdateMeasurePanes();

    // The "*" of changed documents in their titles, looked at again after input.
    void UpdateModifiedMarks();
    void CheckChangesSoon() { m_bCheckChanges = true; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    std::vector<QMenu*> BuildPopups(const std::vector<PopupDef>& defs);
    void RewriteMenu(const std::vector<QMenu*>& popups, const MenuRewrite& rewrite);
    void SetItemText(const std::vector<QMenu*>& popups, int nId, const QString& strText);
    QToolBar* BuildToolBar(const char* pszName, const std::vector<int>& buttons, Qt::ToolBarArea area, int nIconSize);
    void ShowMenuFor(bool bDocument);
    void FillRecentFiles(QMenu* pMenu);
    bool HasHandler(int nId, bool& bEnabled, bool& bChecked) const;
    void UpdateLockPanes();
    void BuildLanguageMenus();
    bool HasWindowHandler(int nId, bool& bEnabled, bool& bChecked) const;
    bool OnWindowCommand(int nId);

    CCorvexaApp& m_app;
    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_pMainToolBar = nullptr;
    QToolBar* m_pToolsToolBar = nullptr;
    QLabel* m_pLockPanes[3] = {};                 // Caps Lock, Num Lock, Scroll Lock
    bool m_bLocks[3] = {};                        // their states as last seen
    std::map<int, QAction*> m_actions;            // by command id
    std::vector<QMenu*> m_docPopups;              // menu 129
    std::vector<QMenu*> m_framePopups;            // menu 128
    std::vector<QAction*> m_recentActions;        // entries of the recent-file list in the File popups
    bool m_bDocumentMenu = false;                 // which menu the bar shows
    std::vector<QAction*> m_windowList;           // the Window menu's list of document windows
    std::vector<QAction*> m_languageActions;      // View > Language, by language index
    std::vector<QMenu*> m_languageMenus;          // the submenus, one per View popup
    bool m_bRulers = true;                        // rulers in the document windows (the profile's)
    QLabel* m_pZoomPane = nullptr;                // "Zoom n%" of the active view
    QLabel* m_pPositionPane = nullptr;            // the pointer's place on the active drawing
    QLabel* m_pSizePane = nullptr;                // the active drawing's size
    std::unique_ptr<QPrinter> m_pPrinter;         // the printer set up for printing
    bool m_bCheckChanges = false;                 // input came since the marks were last updated
};
