#include "ui/app/corvexa_app.h"

#include <cstdio>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/test_card.h"
#include "engine/document/title.h"
#include "engine/text/texts_builtin.h"
#include "gui/image_decoder_qt.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/startup.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_laser.h"
#include "engine/text/texts_presets.h"
#include "gui/svg_renderer_qt.h"
#include "gui/text_outline_qt.h"
#include "ui/app/about_dlg.h"
#include "ui/app/app_profile.h"
#include "ui/app/child_frame.h"
#include "ui/app/main_frame.h"
#include "ui/app/qt_translations.h"
#include "ui/app/test_card_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

// The profile of the program: INI file of company "KESTRAN LASER".
QSettings Profile() { return AppProfile(); }

constexpr const char* kRecentSection = "Recent File List";
constexpr const char* kDocBaseName = "Corvex";  // the template's document name

// Paths compare by their canonical form when the file exists.
QString CanonicalPath(const QString& strPath) {
    const QFileInfo info(strPath);
    const QString strCanonical = info.canonicalFilePath();
    return strCanonical.isEmpty() ? info.absoluteFilePath() : strCanonical;
}

}  // namespace

// The icons are compiled into the library; they are registered once.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

CCorvexaApp::CCorvexaApp(Prompts* pPrompts) : m_pPrompts(pPrompts) { InitIconResources(); }

CCorvexaApp::~CCorvexaApp() { m_pMainFrame.reset(); }

bool CCorvexaApp::InitInstance(const QStringList& args) {
    // 1. The data directory (the executable's folder when writable).
    std::string strError;
    if (!ResolveDataDir("", m_strDataDir, strError)) {
        GetPrompts().ShowMessage(strError);
        return false;
    }
    // 2-7. Language index, built-in texts, language files, the selected language,
    // and the two settings files.
    m_nLanguageIndex = RunStartupFiles(m_strDataDir).nLanguageIndex;
    // Qt's own dialogs (files, printing, message buttons) in the same language.
    InstallQtTranslations(m_nLanguageIndex);
    InstallTextOutliner();  // DXF text becomes outlines in the program's fonts
    InstallImageDecoder();
    InstallSvgRenderer();  // SVG drawings open as vector documents
    // 8. The profile with 4 recent files.
    LoadStdProfileSettings();
    // 9-11. The main frame, which accepts dropped files.
    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    m_uiPrompts.SetParent(m_pMainFrame.get());
    // Placed on the screen before it shows, so that questions asked while the
    // command line's files open are centred where the window will be.
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) m_pMainFrame->setGeometry(pScreen->availableGeometry());
    // 12. The command line: no file gives one empty document; files open.
    QStringList files;
    for (const QString& strArg : args)
        if (!strArg.startsWith(QLatin1Char('-')) || strArg == QStringLiteral("-")) files << strArg;
    if (files.isEmpty()) {
        OnFileNew();
    } else {
        // A file that does not open has shown its message; the program goes on.
        for (const QString& strFile : files) OpenDocumentFile(strFile);
    }
    // 13. The document menu in the selected language.
    m_pMainFrame->RewriteDocumentMenu();
    // 14. Shown maximized (and as large as the screen where no window manager
    // maximizes it).
    m_pMainFrame->showMaximized();
    m_pMainFrame->UpdateCommandUI();
    return true;
}

int CCorvexaApp::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

void CCorvexaApp::LoadStdProfileSettings() {
    QSettings profile = Profile();
    profile.beginGroup(QString::fromLatin1(kRecentSection));
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString strPath = profile.value(QStringLiteral("File%1").arg(i)).toString();
        if (!strPath.isEmpty() && !m_recentFiles.contains(strPath)) m_recentFiles << strPath;
    }
}

void CCorvexaApp::SaveStdProfileSettings() const {
    QSettings profile = Profile();
    profile.beginGroup(QString::fromLatin1(kRecentSection));
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString strKey = QStringLiteral("File%1").arg(i);
        if (i <= m_recentFiles.size()) profile.setValue(strKey, m_recentFiles[i - 1]);
        else profile.remove(strKey);
    }
    profile.sync();
}

void CCorvexaApp::AddToRecentFileList(const QString& strPath) {
    m_recentFiles.removeAll(strPath);
    m_recentFiles.prepend(strPath);
    while (m_recentFiles.size() > kRecentFileCount) m_recentFiles.removeLast();
    SaveStdProfileSettings();
}

void CCorvexaApp::RemoveFromRecentFileList(const QString& strPath) {
    m_recentFiles.removeAll(strPath);
    SaveStdProfileSettings();
}

void CCorvexaApp::OnFileNew() {
    AddDocument(std::make_unique<CCorvexaDoc>(), std::string(kDocBaseName) + std::to_string(++m_nUntitled));
}

CChildFrame* CCorvexaApp::OnMaterialTest() {
    CTestCardDlg dlg(GetPrompts(), m_pMainFrame.get());
    TestCardSpec grid;
    if (!dlg.Ask(grid)) return nullptr;
    auto pDoc = std::make_unique<CCorvexaDoc>();
    std::string strError;
    if (!BuildTestCard(grid, *pDoc, strError)) {
        GetPrompts().ShowMessage(strError);
        return nullptr;
    }
    return AddDocument(std::move(pDoc), IText(kPresetSegment, kTextCardCaption) + " " + std::to_string(++m_nUntitled));
}

CChildFrame* CCorvexaApp::AddDocument(std::unique_ptr<CCorvexaDoc> pDoc, const std::string& strTitle) {
    auto* pChild = new CChildFrame(std::move(pDoc), QString::fromStdString(DocumentTitle(strTitle)), &GetPrompts());
    m_pMainFrame->AddChild(pChild);
    return pChild;
}

CChildFrame* CCorvexaApp::OpenDocumentFile(const QString& strPath) {
    const QString strFull = CanonicalPath(strPath);
    // A file already open is shown instead of being opened twice.
    for (CChildFrame* pChild : m_pMainFrame->Children()) {
        if (!pChild->Doc().m_strPathName.empty() &&
            CanonicalPath(QString::fromStdString(pChild->Doc().m_strPathName)) == strFull) {
            m_pMainFrame->MdiArea()->setActiveSubWindow(pChild);
            return pChild;
        }
    }
    auto pDoc = std::make_unique<CCorvexaDoc>();
    // Messages of the opening name the file and, where it shows, the reason.
    FileMessagePrompts prompts(GetPrompts(), strFull.toStdString());
    if (QFileInfo(strFull).isDir()) {
        // A folder is no document: the opener's message for a file that does not open.
        prompts.ShowMessage(IText(kMessageSegment, kMsgFileMissing));
        return nullptr;
    }
    if (!::OpenDocumentFile(*pDoc, strFull.toStdString(), prompts)) return nullptr;
    // Kept laser fields that could not be read (the store's or the project's) are said
    // once; the document opens with them unset.
    if (!pDoc->m_arrNotes.empty()) {
        for (const std::string& note : pDoc->m_arrNotes) std::fprintf(stderr, "corvexa: note: %s\n", note.c_str());
        pDoc->m_arrNotes.clear();
        prompts.ShowMessage(IText(kLaserSegment, kTextLaserFieldsNotRead));
    }
    pDoc->m_strPathName = strFull.toStdString();
    CChildFrame* pChild = AddDocument(std::move(pDoc), QFileInfo(strFull).fileName().toStdString());
    AddToRecentFileList(strFull);
    return pChild;
}

QString CCorvexaApp::OpenFilter() {
    const QString strAll =
        QStringLiteral("*.dib *.bmp *.plt *.jpeg *.jpg *.gif *.carve *.dst *.dsb *.dxf *.svg *.svgz *.png *.tif *.tiff *.webp");
    const QStringList filters = {
        QString::fromStdString(IText(kImageFileSegment, kImageFiles)) + QStringLiteral(" (") + strAll + QStringLiteral(")"),
        QStringLiteral("BMP (*.bmp *.dib)"),
        QStringLiteral("PLT (*.plt)"),
        QStringLiteral("DXF (*.dxf)"),
        QStringLiteral("SVG (*.svg *.svgz)"),
        QStringLiteral("DSB (*.dsb)"),
        QStringLiteral("JPEG (*.jpe *.jpg *.jpeg)"),
        QStringLiteral("GIF (*.gif)"),
        QStringLiteral("CARVE (*.carve)"),
        QStringLiteral("DST (*.dst)"),
        QStringLiteral("PCX (*.pcx)"),
        QStringLiteral("TIFF (*.tif *.tiff)"),
        QStringLiteral("PNG (*.png)"),
        QStringLiteral("All Files (*)"),
    };
    return filters.join(QStringLiteral(";;"));
}

void CCorvexaApp::OnFileOpen() {
    const QString strPath = QFileDialog::getOpenFileName(m_pMainFrame.get(), QString(), QString(), OpenFilter(), nullptr,
                                                         QFileDialog::ReadOnly);
    if (strPath.isEmpty()) return;
    OpenDocumentFile(strPath);
}

void CCorvexaApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainFrame.get());
    dlg.exec();
}
