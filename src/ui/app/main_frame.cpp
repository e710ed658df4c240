#include "ui/app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "engine/document/corvexa_doc.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "ui/app/app_profile.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/lock_keys.h"
#include "ui/view/corvexa_view.h"

namespace {

QString Text(int nSegment, int nEntry) { return QString::fromStdString(IText(nSegment, nEntry)); }

// A menu text made fit for a tooltip: no mnemonic marks, the key in parentheses.
QString TipText(const QString& strMenuText) {
    QString s = strMenuText.section(QLatin1Char('\t'), 0, 0);
    static const QRegularExpression reMnemonic(QStringLiteral("\\(&.\\)"));
    s.remove(reMnemonic);
    s.remove(QLatin1Char('&'));
    s = s.trimmed();
    QString strKey = strMenuText.section(QLatin1Char('\t'), 1).trimmed();
    if (!strKey.isEmpty()) s += QStringLiteral(" (") + strKey.replace(QLatin1Char('_'), QLatin1Char('+')) + QLatin1Char(')');
    return s;
}

bool IsToolCommand(int nId) {
    switch (nId) {
    case ID_ARROW_POINTER:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_LINE_TOOL:
    case ID_RECT_TOOL:
    case ID_ADJUST_LINE:
    case ID_ADJUST_SELECTION: return true;
    default: return false;
    }
}

const char* const kLockNames[3] = {"CAP", "NUM", "SCRL"};

constexpr char kRulersKey[] = "View/Rulers";  // profile: rulers shown (true/false)

}  // namespace

CMainFrame::CMainFrame(CCorvexaApp& app) : m_app(app) {
    setObjectName(QStringLiteral("CMainFrame"));
    m_bRulers = AppProfile().value(QString::fromLatin1(kRulersKey), true).toBool();
    setWindowIcon(QIcon(QStringLiteral(":/icons/corvexa.svg")));
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setBackground(QColor(0x80, 0x80, 0x80));
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        ShowMenuFor(!m_pMdiArea->subWindowList().isEmpty());
        UpdateTitle();
        UpdateCommandUI();
        UpdateMeasurePanes();
    });

    m_docPopups = BuildPopups(DocumentMenu());
    m_framePopups = BuildPopups(FrameMenu());

    // The bars: main toolbar on top, tools toolbar on the left, both dockable anywhere.
    m_pMainToolBar = BuildToolBar("MainToolBar", MainToolbarButtons(), Qt::TopToolBarArea, 20);
    m_pToolsToolBar = BuildToolBar("ToolsToolBar", ToolsToolbarButtons(), Qt::LeftToolBarArea, 24);

    // Status bar: the message pane, then Caps Lock, Num Lock and Scroll Lock.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setProperty("controlId", kStatusBarControlId);
    for (int i = 0; i < 3; ++i) {
        m_pLockPanes[i] = new QLabel(QString::fromLatin1(kLockNames[i]), this);
        m_pLockPanes[i]->setObjectName(QStringLiteral("LockPane%1").arg(i));
        m_pLockPanes[i]->setAlignment(Qt::AlignCenter);
        m_pLockPanes[i]->setMinimumWidth(m_pLockPanes[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 14);
        m_pLockPanes[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addPermanentWidget(m_pLockPanes[i]);
    }
    UpdateLockPanes();
    m_pZoomPane = new QLabel(this);
    m_pZoomPane->setObjectName(QStringLiteral("ZoomPane"));
    m_pZoomPane->setAlignment(Qt::AlignCenter);
    m_pZoomPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->insertPermanentWidget(0, m_pZoomPane);
    for (QLabel** ppPane : {&m_pSizePane, &m_pPositionPane}) {
        *ppPane = new QLabel(this);
        (*ppPane)->setAlignment(Qt::AlignCenter);
        (*ppPane)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->insertPermanentWidget(0, *ppPane);
    }
    m_pPositionPane->setObjectName(QStringLiteral("PositionPane"));
    m_pSizePane->setObjectName(QStringLiteral("SizePane"));
    m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    BuildLanguageMenus();

    // The title names the active document in every arrangement, whatever the MDI
    // area writes into it while a window is maximized or restored.
    connect(this, &QWidget::windowTitleChanged, this, [this] { UpdateTitle(); });
    UpdateTitle();
    RewriteMenu(m_framePopups, FrameMenuRewrite());
    ShowMenuFor(false);
    setAcceptDrops(true);
    qApp->installEventFilter(this);

    // Enable states follow the active document, as the framework's idle update does.
    auto* pIdle = new QTimer(this);
    pIdle->setInterval(250);
    connect(pIdle, &QTimer::timeout, this, [this] {
        UpdateCommandUI();
        UpdateLockPanes();
        UpdateMeasurePanes();
        UpdateModifiedMarks();
    });
    pIdle->start();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // Documents close before the frame's members go.
    for (CChildFrame* pChild : Children()) delete pChild;
}

QAction* CMainFrame::Action(int nId) {
    auto it = m_actions.find(nId);
    if (it != m_actions.end()) return it->second;
    auto* pAction = new QAction(this);
    pAction->setData(nId);
    pAction->setObjectName(QStringLiteral("action%1").arg(nId));
    if (IsToolCommand(nId) || nId == ID_VIEW_TOOLBAR || nId == ID_VIEW_STATUS_BAR || nId == ID_VIEW_RULERS)
        pAction->setCheckable(true);
    if (const char* pszIcon = CommandIcon(nId); *pszIcon != '\0') pAction->setIcon(QIcon(QString::fromLatin1(pszIcon)));
    connect(pAction, &QAction::triggered, this, [this, nId] {
        // A checkable button toggles itself; the command decides the state.
        OnCommand(nId);
        UpdateCommandUI();
    });
    addAction(pAction);
    m_actions.emplace(nId, pAction);
    return pAction;
}

std::vector<QMenu*> CMainFrame::BuildPopups(const std::vector<PopupDef>& defs) {
    std::vector<QMenu*> popups;
    for (const PopupDef& def : defs) {
        auto* pMenu = new QMenu(QString::fromUtf8(def.pszTitle), this);
        for (const MenuItemDef& item : def.items) {
            if (item.nId == 0) {
                pMenu->addSeparator();
                continue;
            }
            QAction* pAction = Action(item.nId);
            if (pAction->text().isEmpty()) pAction->setText(QString::fromUtf8(item.pszText));
            pMenu->addAction(pAction);
        }
        connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] {
            FillRecentFiles(pMenu);
            if (!m_docPopups.empty() && pMenu == m_docPopups[kWindowPopup]) RefreshWindowList();
            UpdateCommandUI();
        });
        popups.push_back(pMenu);
    }
    return popups;
}

QToolBar* CMainFrame::BuildToolBar(const char* pszName, const std::vector<int>& buttons, Qt::ToolBarArea area,
                                   int nIconSize) {
    auto* pBar = new QToolBar(QString::fromLatin1(pszName), this);
    pBar->setObjectName(QString::fromLatin1(pszName));
    pBar->setProperty("controlId", kToolbarControlId);
    pBar->setIconSize(QSize(nIconSize, nIconSize));
    pBar->setAllowedAreas(Qt::AllToolBarAreas);
    pBar->setFloatable(true);
    pBar->setMovable(true);
    for (int nId : buttons) {
        if (nId == 0) pBar->addSeparator();
        else pBar->addAction(Action(nId));
    }
    addToolBar(area, pBar);
    return pBar;
}

void CMainFrame::SetItemText(const std::vector<QMenu*>& popups, int nId, const QString& strText) {
    auto it = m_actions.find(nId);
    if (it == m_actions.end()) return;
    // An id the menu lacks is skipped.
    for (QMenu* pMenu : popups) {
        if (pMenu->actions().contains(it->second)) {
            it->second->setText(strText);
            return;
        }
    }
}

void CMainFrame::RewriteMenu(const std::vector<QMenu*>& popups, const MenuRewrite& rewrite) {
    for (const TextRef& t : rewrite.popups)
        if (t.nKey >= 0 && static_cast<size_t>(t.nKey) < popups.size()) popups[t.nKey]->setTitle(Text(t.nSegment, t.nEntry));
    for (const TextRef& t : rewrite.items) SetItemText(popups, t.nKey, Text(t.nSegment, t.nEntry));
}

void CMainFrame::RewriteDocumentMenu() {
    const MenuRewrite& rewrite = DocumentMenuRewrite();
    auto inOperations = [](int nId) {
        for (const MenuItemDef& item : DocumentMenu()[kOperationsPopup].items)
            if (item.nId == nId) return true;
        return false;
    };
    // The Operations popup first, then the Import item, then the others.
    m_docPopups[kOperationsPopup]->setTitle(Text(kOperationMenuSegment, kOperationMenuTitle));
    for (const TextRef& t : rewrite.items)
        if (inOperations(t.nKey)) SetItemText(m_docPopups, t.nKey, Text(t.nSegment, t.nEntry));
    SetItemText(m_docPopups, ID_IMPORT_PLOT, Text(kOperationMenuSegment, kOperationMenuImport) + QStringLiteral("(&I)\tCtrl+I"));
    SetItemText(m_docPopups, ID_IMPORT_PLOT, Text(kMenuSegment, kMenuImport));
    for (const TextRef& t : rewrite.popups)
        if (t.nKey != kOperationsPopup) m_docPopups[t.nKey]->setTitle(Text(t.nSegment, t.nEntry));
    for (const TextRef& t : rewrite.items)
        if (!inOperations(t.nKey) && t.nKey != ID_IMPORT_PLOT) SetItemText(m_docPopups, t.nKey, Text(t.nSegment, t.nEntry));
    // Tooltips and status tips name the command in the same words.
    for (auto& [nId, pAction] : m_actions) {
        const TextRef t = CommandText(nId);
        const QString strTip = t.nSegment >= 0 ? TipText(Text(t.nSegment, t.nEntry)) : TipText(pAction->text());
        pAction->setToolTip(strTip);
        pAction->setStatusTip(strTip);
    }
}

void CMainFrame::ShowMenuFor(bool bDocument) {
    if (bDocument == m_bDocumentMenu && !menuBar()->actions().isEmpty()) return;
    m_bDocumentMenu = bDocument;
    menuBar()->clear();
    for (QMenu* pMenu : bDocument ? m_docPopups : m_framePopups) menuBar()->addMenu(pMenu);
}

void CMainFrame::FillRecentFiles(QMenu* pMenu) {
    QAction* pPlaceholder = Action(ID_FILE_MRU_FILE1);
    if (!pMenu->actions().contains(pPlaceholder)) return;
    for (QAction* pOld : m_recentActions) {
        pMenu->removeAction(pOld);
    }
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    const QStringList& files = m_app.RecentFiles();
    pPlaceholder->setVisible(files.isEmpty());
    int nIndex = 0;
    for (const QString& strPath : files) {
        ++nIndex;
        const QString strShown = fontMetrics().elidedText(QDir::toNativeSeparators(strPath), Qt::ElideMiddle, 420);
        auto* pAction = new QAction(QStringLiteral("&%1 %2").arg(nIndex).arg(strShown), this);
        pAction->setData(ID_FILE_MRU_FILE1 + nIndex - 1);
        connect(pAction, &QAction::triggered, this, [this, strPath] {
            if (m_app.OpenDocumentFile(strPath) == nullptr) m_app.RemoveFromRecentFileList(strPath);
        });
        pMenu->insertAction(pPlaceholder, pAction);
        m_recentActions.push_back(pAction);
    }
}

void CMainFrame::AddChild(CChildFrame* pChild) {
    m_pMdiArea->addSubWindow(pChild);
    connect(pChild, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            ShowMenuFor(!m_pMdiArea->subWindowList().isEmpty());
            UpdateTitle();
            UpdateCommandUI();
        });
    });
    pChild->setWindowIcon(windowIcon());
    connect(pChild, &QWidget::windowTitleChanged, this, [this] { UpdateTitle(); });
    // Maximized or not changes the form of the title; the MDI area writes its own
    // form into it while it maximizes or restores a window.
    connect(pChild, &QMdiSubWindow::windowStateChanged, this, [this] {
        UpdateTitle();
        QTimer::singleShot(0, this, [this] { UpdateTitle(); });
    });
    pChild->View()->SetRulersShown(m_bRulers);
    connect(pChild->View(), &CCorvexaView::zoomChanged, this, [this] { UpdateZoomPane(); });
    connect(pChild->View(), &CCorvexaView::pointerMoved, this, [this] { UpdateMeasurePanes(); });
    pChild->show();
    m_pMdiArea->setActiveSubWindow(pChild);
    ShowMenuFor(true);
    UpdateTitle();
}

CChildFrame* CMainFrame::ActiveChild() const {
    QMdiSubWindow* pSub = m_pMdiArea->activeSubWindow();
    // While the program is not the active application, the topmost window counts.
    if (pSub == nullptr && !m_pMdiArea->subWindowList().isEmpty())
        pSub = m_pMdiArea->subWindowList(QMdiArea::StackingOrder).last();
    return qobject_cast<CChildFrame*>(pSub);
}

CCorvexaView* CMainFrame::ActiveView() const {
    CChildFrame* pChild = ActiveChild();
    return pChild != nullptr ? pChild->View() : nullptr;
}

std::vector<CChildFrame*> CMainFrame::Children() const {
    std::vector<CChildFrame*> out;
    for (QMdiSubWindow* pSub : m_pMdiArea->subWindowList())
        if (auto* pChild = qobject_cast<CChildFrame*>(pSub)) out.push_back(pChild);
    return out;
}

QString CMainFrame::WantedTitle() const {
    QString strTitle = Text(kMenuSegment, kMenuProgramTitle);
    CChildFrame* pChild = m_pMdiArea != nullptr ? ActiveChild() : nullptr;
    if (pChild == nullptr) return strTitle;
    // The document's title with its "*" while it is changed.
    const QString strDoc = QString::fromStdString(MarkedTitle(pChild->DocTitle().toStdString(), pChild->ModifiedShown()));
    return pChild->isMaximized() ? strTitle + QStringLiteral(" - [") + strDoc + QLatin1Char(']')
                                 : strTitle + QStringLiteral(" - ") + strDoc;
}

void CMainFrame::UpdateTitle() {
    const QString strWanted = WantedTitle();
    if (windowTitle() != strWanted) setWindowTitle(strWanted);
}

bool CMainFrame::HasHandler(int nId, bool& bEnabled, bool& bChecked) const {
    bEnabled = true;
    bChecked = false;
    // The active view first, then the frame, then the application.
    if (CCorvexaView* pView = ActiveView()) {
        if (pView->UpdateCommand(nId, bEnabled, bChecked)) return true;
    }
    if (HasWindowHandler(nId, bEnabled, bChecked)) return true;
    switch (nId) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_APP_ABOUT:
    case ID_APP_EXIT:
    case ID_MATERIAL_TEST: return true;
    case ID_FILE_MRU_FILE1: bEnabled = false; return true;  // the placeholder of an empty list
    case ID_VIEW_TOOLBAR: bChecked = !m_pMainToolBar->isHidden(); return true;
    case ID_VIEW_STATUS_BAR: bChecked = !statusBar()->isHidden(); return true;
    case ID_VIEW_RULERS: bChecked = m_bRulers; return true;
    case ID_FILE_CLOSE:
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_ARRANGE: bEnabled = ActiveChild() != nullptr; return true;
    default: return false;
    }
}

void CMainFrame::UpdateCommandUI() {
    UpdateZoomPane();
    for (auto& [nId, pAction] : m_actions) {
        bool bEnabled = false, bChecked = false;
        if (!HasHandler(nId, bEnabled, bChecked)) bEnabled = false;
        pAction->setEnabled(bEnabled);
        if (pAction->isCheckable()) pAction->setChecked(bChecked);
    }
}

void CMainFrame::OnCommand(int nId) {
    bool bEnabled = false, bChecked = false;
    if (!HasHandler(nId, bEnabled, bChecked) || !bEnabled) return;
    if (CCorvexaView* pView = ActiveView()) {
        if (pView->OnCommand(nId)) return;
    }
    if (OnWindowCommand(nId)) return;
    switch (nId) {
    case ID_FILE_NEW: m_app.OnFileNew(); break;  // an empty document, as at start-up
    case ID_FILE_OPEN: m_app.OnFileOpen(); break;
    case ID_APP_ABOUT: m_app.OnAppAbout(); break;
    case ID_APP_EXIT: close(); break;
    case ID_MATERIAL_TEST: m_app.OnMaterialTest(); break;
    case ID_FILE_CLOSE:
        if (CChildFrame* pChild = ActiveChild()) pChild->close();
        break;
    case ID_VIEW_TOOLBAR: {
        const bool bShow = m_pMainToolBar->isHidden();
        m_pMainToolBar->setVisible(bShow);
        m_pToolsToolBar->setVisible(bShow);
        break;
    }
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(statusBar()->isHidden()); break;
    case ID_VIEW_RULERS: {
        m_bRulers = !m_bRulers;
        QSettings profile = AppProfile();
        profile.setValue(QString::fromLatin1(kRulersKey), m_bRulers);
        for (CChildFrame* pChild : Children()) pChild->View()->SetRulersShown(m_bRulers);
        break;
    }
    case ID_WINDOW_CASCADE: m_pMdiArea->cascadeSubWindows(); break;
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_ARRANGE: m_pMdiArea->tileSubWindows(); break;
    default: break;
    }
}

bool CMainFrame::OnAccelerator(QKeyCombination key) {
    for (const AcceleratorDef& a : Accelerators()) {
        if (a.key == key) {
            OnCommand(a.nId);
            UpdateCommandUI();
            return true;
        }
    }
    return false;
}

void CMainFrame::UpdateModifiedMarks() {
    if (!m_bCheckChanges) return;
    m_bCheckChanges = false;
    for (CChildFrame* pChild : Children()) pChild->UpdateModifiedMark();
    UpdateTitle();
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const QEvent::Type type = pEvent->type();
    // What can change a document comes from the person: the marks are looked at again
    // after a click, a key or a drop.
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease || type == QEvent::Drop) m_bCheckChanges = true;
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        // A key reaches its window object once, before any widget.
        if (type == QEvent::KeyPress && pWatched->isWindowType()) {
            const int k = pKey->key();
            const int nLock = k == Qt::Key_CapsLock ? 0 : k == Qt::Key_NumLock ? 1 : k == Qt::Key_ScrollLock ? 2 : -1;
            if (nLock >= 0 && !pKey->isAutoRepeat()) {
                m_bLocks[nLock] = !m_bLocks[nLock];
                UpdateLockPanes();
            }
        }
        // The accelerators belong to the main window and its document windows only;
        // dialogs keep their keys.
        if (pWidget != nullptr && pWidget->window() == this) {
            const QKeyCombination key(pKey->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier),
                                      static_cast<Qt::Key>(pKey->key()));
            for (const AcceleratorDef& a : Accelerators()) {
                if (a.key != key) continue;
                if (type == QEvent::ShortcutOverride) {
                    pEvent->accept();
                    return true;
                }
                OnAccelerator(key);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::UpdateLockPanes() {
    ReadLockKeys(m_bLocks);
    for (int i = 0; i < 3; ++i) m_pLockPanes[i]->setEnabled(m_bLocks[i]);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (pEvent->mimeData()->hasUrls()) pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent) {
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    pEvent->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls)
        if (url.isLocalFile()) m_app.OpenDocumentFile(url.toLocalFile());
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    // Every changed document is asked first; a Cancel (or a save that did not happen)
    // keeps every document open, and the frame with them.
    const std::vector<CChildFrame*> children = Children();
    for (CChildFrame* pChild : children) {
        if (pChild->QueryClose()) continue;
        for (CChildFrame* p : children) p->WithdrawClose();
        pEvent->ignore();
        return;
    }
    for (CChildFrame* pChild : children) pChild->close();
    QMainWindow::closeEvent(pEvent);
}
