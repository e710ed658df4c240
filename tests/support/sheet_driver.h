// Driving the program's property sheets from a QtTest as an operator would: the
// program started in folders of the test's own, a sheet opened by its command, its
// pages, controls, typing and choosing, then OK or Cancel.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "engine/document/prompts.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"

// Quiet answers, with the save dialog answered by a fixed path.
class SavePathPrompts : public QuietPrompts {
public:
    bool AskSavePath(const std::string&, std::string& strPath, int& nFilterIndex) override {
        strPath = m_strPath;
        nFilterIndex = 0;
        return true;
    }
    std::string m_strPath;
};

// The program started by StartWith, with its folders and its answers.
template <class PromptsT>
struct StartedWith {
    TempDir dir;
    TempDir profile;
    PromptsT prompts;
    std::unique_ptr<CCorvexaApp> app;
    CMainFrame* Frame() const { return app->MainFrame(); }
};

// Starts the program with prompts of kind PromptsT; null when start-up fails.
template <class PromptsT = SavePathPrompts>
std::unique_ptr<StartedWith<PromptsT>> StartWith() {
    auto s = std::make_unique<StartedWith<PromptsT>>();
    s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts);
    if (!s->app) return nullptr;
    return s;
}

// The page nPage of the modal sheet, made current as a click on its tab would.
inline QWidget* Page(QWidget* pSheet, int nPage) {
    auto* pTabs = pSheet->findChild<QTabWidget*>(QStringLiteral("tabs"));
    pTabs->setCurrentIndex(nPage);
    return pTabs->widget(nPage);
}

// The control named pszName below pParent (a warning names one that is missing).
template <typename T>
T* Child(QWidget* pParent, const char* pszName) {
    T* p = pParent->findChild<T*>(QLatin1String(pszName));
    if (p == nullptr) qWarning("no control %s", pszName);
    return p;
}

// Replaces the text of an edit as typing would.
inline void Type(QLineEdit* pEdit, const QString& strText) {
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
}

// Chooses entry nEntry of a closed drop-down list with the keyboard.
inline void Choose(QComboBox* pCombo, int nEntry) {
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Home);
    for (int i = 0; i < nEntry; ++i) QTest::keyClick(pCombo, Qt::Key_Down);
}

// Runs command nId of the frame on pChild's view; fn acts on the modal sheet, then
// presses OK (bOk) or Cancel. False when no sheet opened. The sheet is looked for
// until it is modal: showing a window may run queued timers before the dialog becomes
// the modal one. pTitle, when given, receives the sheet's caption.
inline bool RunSheet(CMainFrame* pFrame, CChildFrame* pChild, int nId, bool bOk, const std::function<void(QWidget*)>& fn,
                     QString* pTitle = nullptr) {
    bool bShown = false;
    int nTries = 0;
    std::function<void()> look = [&] {
        QWidget* pSheet = QApplication::activeModalWidget();
        if (pSheet == nullptr) {
            if (++nTries < 500) QTimer::singleShot(10, look);
            return;
        }
        bShown = true;
        if (pTitle != nullptr) *pTitle = pSheet->windowTitle();
        fn(pSheet);
        Child<QAbstractButton>(pSheet, bOk ? "buttonOk" : "buttonCancel")->click();
    };
    QTimer::singleShot(0, look);
    // The document's window is the active one, as after a click on it (the start-up
    // document is there too).
    pChild->mdiArea()->setActiveSubWindow(pChild);
    if (pFrame->ActiveChild() != pChild) return false;
    pFrame->OnCommand(nId);
    // A command that opened nothing leaves the lookup waiting: let it give up.
    // The wait's own result says no more than bShown does.
    static_cast<void>(QTest::qWaitFor([&] { return bShown || nTries >= 500; }, 20000));
    return bShown;
}
