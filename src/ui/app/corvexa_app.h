// The application object: start-up in its fixed order, the document list, File New,
// File Open, the recent-file list and the About box.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

#include "ui/app/ui_prompts.h"

class CMainFrame;
class CChildFrame;
class CCorvexaDoc;
class Prompts;

inline constexpr int kRecentFileCount = 4;

class CCorvexaApp : public QObject {
    Q_OBJECT
public:
    // pPrompts answers the engine's questions (null: message boxes and dialogs).
    explicit CCorvexaApp(Prompts* pPrompts = nullptr);
    ~CCorvexaApp() override;

    // Start-up; args are the program's arguments after its name. False ends the program.
    bool InitInstance(const QStringList& args);
    // Saves the recent-file list.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    Prompts& GetPrompts() { return m_pPrompts != nullptr ? *m_pPrompts : m_uiPrompts; }

    // The framework's File New: one empty document.
    void OnFileNew();
    // File Open: the open dialog, then OpenDocumentFile.
    void OnFileOpen();
    // File > Material test card...: the card as a new document (CTestCardDlg).
    CChildFrame* OnMaterialTest();
    // The About box, modally.
    void OnAppAbout();
    // Opens a file into a new document window (or shows the window that has it);
    // a file that does not open leaves a message and no window. Returns the window.
    CChildFrame* OpenDocumentFile(const QString& strPath);
    // Shows an opened document in a new window titled by the title rule.
    CChildFrame* AddDocument(std::unique_ptr<CCorvexaDoc> pDoc, const std::string& strTitle);

    // The recent-file list, most recent first.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& strPath);
    void RemoveFromRecentFileList(const QString& strPath);

    // The File Open filter list in Qt's form.
    static QString OpenFilter();

    std::string DataDir() const { return m_strDataDir; }
    // The language index in force: read at start-up, then the one chosen in
    // View > Language (which takes effect at the next start).
    int LanguageIndex() const { return m_nLanguageIndex; }
    void SetLanguageIndex(int nIndex) { m_nLanguageIndex = nIndex; }

private:
    void LoadStdProfileSettings();
    void SaveStdProfileSettings() const;

    std::unique_ptr<CMainFrame> m_pMainFrame;
    Prompts* m_pPrompts;
    UiPrompts m_uiPrompts;
    QStringList m_recentFiles;
    int m_nUntitled = 0;  // numbers the empty documents
    std::string m_strDataDir;
    int m_nLanguageIndex = 0;
};
