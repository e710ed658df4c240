// Screenshots of the main window, its menus and every dialog, under a real X
// server with a window manager (scripts/window-screens.sh runs it under Xvfb and
// openbox, once per language):
//   corvexa_window_screens OUTDIR PLOTFILE PICTURE
// Each shot is the whole screen, taken with ImageMagick's import.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_window.h"
#include "ui/app/about_dlg.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/app/window_list_dlg.h"
#include "ui/output/output_dlg.h"
#include "ui/params/dxf_output_dlg.h"
#include "ui/params/precision_dlg.h"
#include "engine/job/photo_sweep.h"
#include "ui/params/image_page.h"
#include "ui/view/corvexa_view.h"
#include <QAbstractButton>
#include <QTabWidget>

namespace {

// Set once by main from the first argument, before the first shot. Shot adds the slash, so it is
// kept without relying on one at the end.
QString g_strOut;

// Waits in an event loop instead of sleeping, so that windows go on painting and timers go on
// firing meanwhile. A timer armed by ShotNextModal can therefore fire inside this wait.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The 600 ms let the window manager and the widgets finish drawing. QProcess::execute then blocks
// until import has ended, so the program changes nothing on the screen while the picture is taken.
void Shot(const QString& strName) {
    Settle(600);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), g_strOut + QLatin1Char('/') + strName + QStringLiteral(".png")});
}

// Photographs the next modal dialog, then closes it with fn (default: reject).
void ShotNextModal(const QString& strName, std::function<void(QWidget*)> fn = {}) {
    // Armed before the call that opens the dialog, since that call blocks; the ticks then come
    // from the dialog's own event loop. The application owns the timer, which bounds its life
    // should no dialog appear.
    auto* pTimer = new QTimer(qApp);
    pTimer->setInterval(50);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, strName, fn] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr) return;
        // Stopped before Shot, whose wait runs the event loop for 600 ms: a timer still ticking
        // every 50 ms would photograph the same dialog again.
        pTimer->stop();
        // Deleted later, because this code runs inside the timer's own signal.
        pTimer->deleteLater();
        Shot(strName);
        // A given fn replaces the default closing, so it has to close the dialog itself or the
        // blocked call does not return.
        if (fn) fn(pModal);
        else if (auto* pDlg = qobject_cast<QDialog*>(pModal)) pDlg->reject();
        else pModal->close();
    });
    pTimer->start();
}

// The same with prep run on the dialog before it is photographed.
void ShotNextModalAfter(const QString& strName, std::function<void(QWidget*)> prep) {
    // Here the callback comes before the picture and the closing is done afterwards. prep must
    // leave the dialog open, since pModal is used again after it.
    auto* pTimer = new QTimer(qApp);
    pTimer->setInterval(50);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, strName, prep] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr) return;
        pTimer->stop();
        pTimer->deleteLater();
        prep(pModal);
        Shot(strName);
        if (auto* pDlg = qobject_cast<QDialog*>(pModal)) pDlg->reject();
        else pModal->close();
    });
    pTimer->start();
}

// popup returns at once, unlike exec, so the menu stays open while Shot waits and photographs. A
// submenu is opened by hand beside its parent, at the parent's top right corner and 40 pixels
// down.
void ShotMenu(QMenu* pMenu, const QString& strName, QWidget* pFrame, QMenu* pSub = nullptr) {
    pMenu->popup(pFrame->mapToGlobal(QPoint(160, 60)));
    if (pSub != nullptr) {
        // The parent has to be laid out and on the screen before its geometry can place the
        // submenu.
        Settle(200);
        pSub->popup(pMenu->geometry().topRight() + QPoint(0, 40));
    }
    Shot(strName);
    if (pSub != nullptr) pSub->hide();
    pMenu->hide();
}

}  // namespace

// Walks the program through its windows in a fixed order. Before each call that blocks on a
// dialog, the shot for that dialog is armed, and its callback closes the dialog so that the walk
// goes on. Later steps rely on the documents opened earlier. Returns 2 with too few arguments and
// 1 if the program does not start.
int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvexa"));
    // argc counts the program's own name, so 4 means the three required arguments; a fifth is the
    // optional photo.
    if (argc < 4) return 2;
    g_strOut = QString::fromLocal8Bit(argv[1]);
    const QString strPlot = QString::fromLocal8Bit(argv[2]);
    const QString strPicture = QString::fromLocal8Bit(argv[3]);

    // A profile of its own, so that the recent-file list starts empty.
    const QString strProfile = g_strOut + QStringLiteral("/profile");
    // setPath does not reach QSettings objects that already exist, so it comes before the
    // application object is made.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strProfile);
    CCorvexaApp app;  // the program's own dialogs and message boxes
    // The precision question of a plot file on the command line, before the window shows.
    ShotNextModal(QStringLiteral("01_precision_at_start"), [](QWidget* p) { static_cast<QDialog*>(p)->accept(); });
    if (!app.InitInstance({strPlot})) return 1;
    CMainFrame* pFrame = app.MainFrame();
    Settle(800);
    Shot(QStringLiteral("02_main_window"));  // fitted, with the rulers
    pFrame->OnCommand(ID_VIEW_ACTUAL_SIZE);
    Shot(QStringLiteral("02b_actual_size"));
    // A second document beside the plot, so that tiling has two windows to arrange and the later
    // dialogs have a picture to work on.
    app.OpenDocumentFile(strPicture);
    Settle(300);
    pFrame->OnCommand(ID_VIEW_FIT_WINDOW);
    Shot(QStringLiteral("03_picture_fitted"));
    pFrame->OnCommand(ID_WINDOW_TILE_HORZ);
    Shot(QStringLiteral("04_tiled"));

    ShotMenu(pFrame->DocumentPopups()[0], QStringLiteral("05_menu_file"), pFrame);
    QMenu* pView = pFrame->DocumentPopups()[kDocViewPopup];
    QMenu* pLanguage = nullptr;
    // Takes the last entry of the View menu that has a submenu. With none it stays null, and
    // ShotMenu shows the menu alone.
    for (QAction* a : pView->actions())
        if (a->menu() != nullptr) pLanguage = a->menu();
    ShotMenu(pView, QStringLiteral("06_menu_view_language"), pFrame, pLanguage);
    ShotMenu(pFrame->DocumentPopups()[kOperationsPopup], QStringLiteral("07_menu_operation"), pFrame);
    // Nine new documents with the plot and the picture make eleven, more than the nine the Window
    // menu numbers, so that its entry for more windows appears.
    for (int i = 0; i < 9; ++i) app.OnFileNew();
    Settle(300);
    // The window list is filled on this signal, so it is up to date before the menu is placed.
    emit pFrame->DocumentPopups()[kWindowPopup]->aboutToShow();
    ShotMenu(pFrame->DocumentPopups()[kWindowPopup], QStringLiteral("08_menu_window"), pFrame);
    ShotNextModal(QStringLiteral("09_more_windows"));
    pFrame->OnWindowMore();
    // The nine new documents are told by their kind, None; the plot and the picture stay for the
    // steps below.
    for (CChildFrame* pChild : pFrame->Children())
        if (pChild->Doc().m_nDocKind == DocKind::None) pChild->close();
    Settle(300);

    ShotNextModal(QStringLiteral("10_about"));
    app.OnAppAbout();
    {
        CPrecisionDlg dlg(pFrame);
        ShotNextModal(QStringLiteral("11_precision"));
        dlg.exec();
    }
    {
        // Ask needs somewhere to put its answers. The dialog is rejected after its picture, so
        // they are not read.
        bool bA = false, bT = false;
        ShotNextModal(QStringLiteral("12_dxf_options"));
        CDxfOutputDlg::Ask(pFrame, bA, bT);
    }
    ShotNextModal(QStringLiteral("13_message_open_failed"));
    app.OpenDocumentFile(QStringLiteral("/no/such/folder/drawing.plt"));
    // View > Language applies at once: the window in the next language, then back.
    const int nLanguage = app.LanguageIndex();
    // Two places on, modulo the four languages: 0 gives 2 and 3 gives 1, so the index stays in
    // range and differs from the current one.
    pFrame->OnLanguage((nLanguage + 2) % 4);
    Shot(QStringLiteral("14_language_switched"));
    pFrame->OnLanguage(nLanguage);
    ShotNextModal(QStringLiteral("15_save_as"));
    pFrame->OnCommand(ID_FILE_SAVE_AS);
    ShotNextModal(QStringLiteral("16_print_preview"));
    pFrame->OnCommand(ID_MENU_PRINT_PREVIEW);
    ShotNextModal(QStringLiteral("17_print_setup"));
    pFrame->OnCommand(ID_MENU_PRINT_SETUP);
    ShotNextModal(QStringLiteral("18_print"));
    pFrame->OnCommand(ID_MENU_PRINT);
    ShotNextModal(QStringLiteral("19_open"));
    pFrame->OnCommand(ID_FILE_OPEN);

    // The drawing's and the picture's own dialogs, opened by their commands.
    auto activate = [pFrame](DocKind nKind) {
        for (CChildFrame* pChild : pFrame->Children())
            if (pChild->Doc().m_nDocKind == nKind) pChild->mdiArea()->setActiveSubWindow(pChild);
        Settle(200);
    };
    // Arms the shots of a tabbed sheet: first as it opens, then each listed page by its index from
    // 0. The list is captured by value, because this call returns before the sheet is opened.
    auto tabs = [](const QString& strFirst, std::vector<std::pair<int, QString>> pages) {
        ShotNextModal(strFirst, [pages](QWidget* pSheet) {
            if (auto* pTabs = pSheet->findChild<QTabWidget*>(QStringLiteral("tabs"))) {
                for (const auto& [nPage, strName] : pages) {
                    pTabs->setCurrentIndex(nPage);
                    Shot(strName);
                }
            }
            static_cast<QDialog*>(pSheet)->reject();
        });
    };
    activate(DocKind::Vector);
    tabs(QStringLiteral("20_pen_sheet_colours"), {{1, QStringLiteral("21_pen_sheet_method")}, {2, QStringLiteral("22_pen_sheet_depths")}});
    pFrame->OnCommand(ID_WHOLE_SETTINGS);
    // Runs inside the output dialog, which is itself the active modal widget. Each inner shot is
    // therefore armed right before the click that opens its dialog, with no event loop run
    // between; otherwise the timer would find the output dialog and photograph that instead.
    ShotNextModal(QStringLiteral("23_output"), [](QWidget* pDlg) {
        // A 2 x 3 grid processed: the job preview shows the six copies and their figures.
        if (auto* pRows = pDlg->findChild<QLineEdit*>(QStringLiteral("edit1050"))) pRows->setText(QStringLiteral("2"));
        if (auto* pCols = pDlg->findChild<QLineEdit*>(QStringLiteral("edit1048"))) pCols->setText(QStringLiteral("3"));
        if (auto* pProcess = pDlg->findChild<QPushButton*>(QStringLiteral("button1059"))) pProcess->click();
        auto* pOutput = static_cast<COutputDlg*>(pDlg);
        // Polls for at most 200 x 100 ms, about 20 seconds, and stops as soon as the run is over.
        // Settle keeps events flowing so that the run can report its end.
        for (int i = 0; i < 200 && pOutput->IsRunning(); ++i) Settle(100);
        Shot(QStringLiteral("23b_output_processed"));
        ShotNextModal(QStringLiteral("23c_copies"));
        if (auto* pCopies = pDlg->findChild<QPushButton*>(QStringLiteral("button1259"))) pCopies->click();
        ShotNextModal(QStringLiteral("23d_destination"));
        if (auto* pOut = pDlg->findChild<QPushButton*>(QStringLiteral("button1060"))) pOut->click();
        ShotNextModal(QStringLiteral("24_contour_editor"));
        if (auto* pEditor = pDlg->findChild<QPushButton*>(QStringLiteral("button1300"))) pEditor->click();
        static_cast<QDialog*>(pDlg)->reject();
    });
    pFrame->OnCommand(ID_CARVE_OUT);
    ShotNextModal(QStringLiteral("25_machine"));
    pFrame->OnCommand(ID_MACHINE_OPERATION);
    activate(DocKind::Bitmap);
    // Index 2 is the third page; the second is left out here.
    tabs(QStringLiteral("26_group_sheet_blocks"), {{2, QStringLiteral("27_group_sheet_parameters")}});
    pFrame->OnCommand(ID_GROUP_SETTINGS);
    tabs(QStringLiteral("28_general_settings_method"), {{1, QStringLiteral("29_general_settings_speed")}, {2, QStringLiteral("30_general_settings_picture")}});
    pFrame->OnCommand(ID_WHOLE_SETTINGS);
    // The rulers hidden, then shown again (the profile keeps the choice).
    pFrame->OnCommand(ID_VIEW_RULERS);
    Shot(QStringLiteral("31_without_rulers"));
    pFrame->OnCommand(ID_VIEW_RULERS);

    // Photo engraving (a photo as the fourth argument): the view in each mode, the
    // image page, the job preview.
    if (argc >= 5) {
        // Without an opened photo the whole group of photo shots is skipped.
        if (CChildFrame* pPhoto = app.OpenDocumentFile(QString::fromLocal8Bit(argv[4]))) {
            CCorvexaDoc& doc = pPhoto->Doc();
            doc.m_pParams[0].nMethod = 5;
            doc.m_pParams[0].nSweep = 1;
            doc.m_arrExtras[0].image.width = 150.0;  // 150 mm wide at 0.2 mm a line
            pFrame->OnCommand(ID_VIEW_FIT_WINDOW);
            Shot(QStringLiteral("40_photo_original"));
            int n = 41;
            for (const char* pszMode : {"grayscale", "floyd", "jarvis", "atkinson", "ordered", "halftone"}) {
                // A starting value for ParseImageMode to replace with the mode named in the list.
                ImageMode mode = ImageMode::kThreshold;
                ParseImageMode(pszMode, &mode);
                doc.m_arrExtras[0].image.mode = mode;
                doc.m_arrExtras[0].image.lineInterval = 0.2;
                // The picture is worked out from the new settings first and the view asked to
                // repaint second, so that the paint finds the new picture.
                UpdateShownPicture(doc);
                pPhoto->View()->viewport()->update();
                // n runs from 41 to 46 over the six modes, giving names from 41_photo_grayscale to
                // 46_photo_halftone.
                Shot(QStringLiteral("%1_photo_%2").arg(n++).arg(QLatin1String(pszMode)));
            }
            // The loop left the last mode, halftone, in the document; the image page and the job
            // preview are to show this one.
            doc.m_arrExtras[0].image.mode = ImageMode::kFloyd;
            UpdateShownPicture(doc);
            ShotNextModalAfter(QStringLiteral("50_image_page"), [](QWidget* pSheet) {
                auto* pTabs = pSheet->findChild<QTabWidget*>(QStringLiteral("tabs"));
                pTabs->setCurrentIndex(3);
                if (auto* pPage = pSheet->findChild<CImagePage*>()) pPage->UpdatePreview();
            });
            pFrame->OnCommand(ID_WHOLE_SETTINGS);
            ShotNextModalAfter(QStringLiteral("51_photo_job_preview"), [](QWidget* pDlg) {
                // Process, then the preview of the job.
                // Queued, so that a message the run shows does not stop this one.
                if (auto* p = pDlg->findChild<QAbstractButton*>(QStringLiteral("button1059")))
                    QTimer::singleShot(0, p, &QAbstractButton::click);
                // The queued click fires inside this wait, and the run has five seconds to get its
                // preview ready before the picture is taken.
                Settle(5000);
            });
            pFrame->OnCommand(ID_CARVE_OUT);
        }
    }

    // The kept settings: the test card, the presets, the save-changes question.
    ShotNextModal(QStringLiteral("28_material_test"), [](QWidget* pDlg) { static_cast<QDialog*>(pDlg)->accept(); });
    pFrame->OnCommand(ID_MATERIAL_TEST);
    Settle(400);
    Shot(QStringLiteral("29_material_test_card"));
    ShotNextModal(QStringLiteral("30_material_test_output"));
    pFrame->OnCommand(ID_CARVE_OUT);
    // Apply material preset on the card: outside any selection it says so; inside a
    // rectangle round the whole card it opens the presets.
    ShotNextModal(QStringLiteral("31a_presets_no_selection"));
    pFrame->OnCommand(ID_APPLY_PRESET);
    Settle(200);
    if (CChildFrame* pCard = pFrame->ActiveChild()) {
        CViewModel& model = pCard->View()->Model();
        // One rectangle from the origin to 100 past the drawing's extent both ways, in place of
        // any there were. It contains the context point (30, 30) set next, which the command needs
        // to find the card selected.
        pCard->Doc().m_arrGroupRects = {CDRect(0, 0, model.Geometry().ExtentW() + 100, model.Geometry().ExtentH() + 100)};
        model.SetContextPoint(CanvasPoint{30, 30});
        ShotNextModal(QStringLiteral("31_presets"));
        pFrame->OnCommand(ID_APPLY_PRESET);
    }
    activate(DocKind::Bitmap);
    if (CChildFrame* pPicture = pFrame->ActiveChild()) {
        // An added rectangle changes the picture's document, so that closing it raises the
        // question about saving.
        pPicture->Doc().m_arrGroupRects.emplace_back(20, 20, 120, 90);
        pFrame->CheckChangesSoon();
        pFrame->UpdateModifiedMarks();
        ShotNextModal(QStringLiteral("32_save_changes"), [](QWidget* pBox) {
            // Cancel keeps the window open and saves nothing.
            if (auto* pCancel = pBox->findChild<QPushButton*>(QStringLiteral("cancelButton"))) pCancel->click();
        });
        pFrame->OnCommand(ID_FILE_CLOSE);
    }
    // The program is shut down before its profile folder is removed, so that what it may still
    // write there goes with the folder.
    app.ExitInstance();
    QDir(strProfile).removeRecursively();
    return 0;
}
