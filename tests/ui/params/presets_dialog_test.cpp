// The material presets through the real pen sheet, run offscreen: pen 1 saved as a
// preset, the preset applied to pen 3, OK; the document, the library file and the
// command line see it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/document/corvexa_doc.h"
#include "engine/params/presets.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/params/preset_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

// Pens 1, 2 and 3, each a closed square.
constexpr char kThreePens[] =
    "IN;SP1;PU0,0;PD500,0,500,500,0,500,0,0;SP2;PU1000,0;PD1500,0,1500,500,1000,500,1000,0;"
    "SP3;PU2000,0;PD2500,0,2500,500,2000,500,2000,0;SP0;";

// Answers like QuietPrompts and keeps every message.
class RecordingPrompts : public QuietPrompts {
public:
    void ShowMessage(const std::string& strText) override {
        QuietPrompts::ShowMessage(strText);
        messages.push_back(strText);
    }
    std::vector<std::string> messages;
};

struct Started {
    TempDir dir;
    TempDir profile;
    RecordingPrompts prompts;
    std::unique_ptr<CCorvexaApp> app;
};

template <typename T>
T* Child(QWidget* pParent, const char* pszName) {
    T* p = pParent->findChild<T*>(QLatin1String(pszName));
    if (p == nullptr) qWarning("no control %s", pszName);
    return p;
}

void Type(QLineEdit* pEdit, const QString& strText) {
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
}

void Choose(QComboBox* pCombo, int nEntry) {
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Home);
    for (int i = 0; i < nEntry; ++i) QTest::keyClick(pCombo, Qt::Key_Down);
}

// Runs fn on the modal window of class T once it shows (looked for every 10 ms).
template <typename T>
void WhenModal(std::function<void(T*)> fn, int nTries = 500) {
    QTimer::singleShot(10, [fn, nTries] {
        if (auto* p = qobject_cast<T*>(QApplication::activeModalWidget())) {
            fn(p);
            return;
        }
        if (nTries > 0) WhenModal<T>(fn, nTries - 1);
    });
}

void Send(QWidget* pTarget, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pt), QPointF(pTarget->mapToGlobal(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &e);
}

// A right click at pt that chooses command nId in the view's context menu; false when
// the menu did not offer it enabled.
bool ChooseInContextMenu(QWidget* pViewport, QPoint pt, int nId) {
    bool bFound = false;
    QTimer::singleShot(0, [nId, &bFound] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) return;
        auto* pAction = pMenu->findChild<QAction*>(QStringLiteral("contextAction%1").arg(nId));
        bFound = pAction != nullptr && pAction->isEnabled();
        pMenu->close();
        if (bFound) pAction->trigger();
    });
    Send(pViewport, QEvent::MouseButtonPress, pt, Qt::RightButton, Qt::RightButton);
    Send(pViewport, QEvent::MouseButtonRelease, pt, Qt::RightButton, Qt::NoButton);
    return bFound;
}

// The client rectangle that holds the paths of pen nPen.
QRect PenOnScreen(CCorvexaView& view, int nPen) {
    const CViewModel& m = view.Model();
    const ViewPort vp = view.CurrentViewPort();
    QRect r;
    const PenNode* pPen = m.PenList();
    do {
        if (pPen->nPen == nPen) {
            const PathNode* pPath = pPen->pFirstPath;
            do {
                const CanvasPoint a = m.PenPointToLogical(pPath->dMinX, pPath->dMinY);
                const CanvasPoint b = m.PenPointToLogical(pPath->dMaxX, pPath->dMaxY);
                r |= QRect(QPoint(a.x - vp.sx, a.y - vp.sy), QPoint(b.x - vp.sx, b.y - vp.sy)).normalized();
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != m.PenList());
    return r;
}

}  // namespace

class PresetsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void penOneSavedAsAPresetAndAppliedToPenThree() {
        Started s;
        s.app = StartApp(s.dir.Path(), s.profile.Path(), &s.prompts);
        QVERIFY(s.app);
        CMainFrame* pFrame = s.app->MainFrame();
        CChildFrame* pChild = s.app->OpenDocumentFile(QString::fromStdString(s.dir.Write("pens.plt", kThreePens)));
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        QCOMPARE(pChild->View()->Model().PenColors().size(), size_t{3});
        pChild->mdiArea()->setActiveSubWindow(pChild);

        bool bDone = false;
        QStringList presetNames;
        QString strBefore, strAfter;  // pen 3's outline speed on the page before and after Apply
        WhenModal<QDialog>([&](QDialog* pSheet) {
            auto* pTabs = pSheet->findChild<QTabWidget*>(QStringLiteral("tabs"));
            pTabs->setCurrentIndex(1);
            QWidget* p2 = pTabs->widget(1);
            auto* pPen = Child<QComboBox>(p2, "combo1036");
            Choose(pPen, 0);
            Type(Child<QLineEdit>(p2, "edit1163"), QStringLiteral("0.75"));
            // Presets > name it > Save current > Close.
            WhenModal<CPresetDlg>([&](CPresetDlg* pDlg) {
                Type(Child<QLineEdit>(pDlg, "presetName"), QStringLiteral("Birch 3mm cut"));
                Child<QPushButton>(pDlg, "presetSave")->click();
                auto* pList = Child<QListWidget>(pDlg, "presetList");
                for (int i = 0; i < pList->count(); ++i) presetNames << pList->item(i)->text();
                Child<QPushButton>(pDlg, "presetClose")->click();
            });
            Child<QPushButton>(pSheet, "buttonPresets")->click();
            // Pen 3 > Presets > choose it > Apply > Close: the page shows it.
            Choose(pPen, 2);
            strBefore = Child<QLineEdit>(p2, "edit1163")->text();
            WhenModal<CPresetDlg>([&](CPresetDlg* pDlg) {
                auto* pList = Child<QListWidget>(pDlg, "presetList");
                pList->setCurrentRow(0);
                Child<QPushButton>(pDlg, "presetApply")->click();
                Child<QPushButton>(pDlg, "presetClose")->click();
            });
            Child<QPushButton>(pSheet, "buttonPresets")->click();
            strAfter = Child<QLineEdit>(p2, "edit1163")->text();
            Child<QAbstractButton>(pSheet, "buttonOk")->click();
            bDone = true;
        });
        pFrame->OnCommand(ID_WHOLE_SETTINGS);
        QVERIFY(QTest::qWaitFor([&] { return bDone; }, 20000));
        QCOMPARE(presetNames, QStringList({QStringLiteral("Birch 3mm cut")}));
        QCOMPARE(strBefore, QStringLiteral("0.000"));
        QCOMPARE(strAfter, QStringLiteral("0.750"));
        QCOMPARE(doc.m_pParams[1].fOutlineSpeed, 0.75f);
        QCOMPARE(doc.m_pParams[3].fOutlineSpeed, 0.75f);
        QCOMPARE(doc.m_pParams[3].nMethod, doc.m_pParams[1].nMethod);
        QCOMPARE(doc.m_pParams[2].fOutlineSpeed, 0.0f);

        // The library file holds it, readable by the command line's presets too.
        CPresetLibrary lib;
        std::vector<std::string> notes;
        lib.Load(s.dir.File("presets.json"), notes);
        QVERIFY(notes.empty());
        const Preset* p = lib.Find("Birch 3mm cut");
        QVERIFY(p != nullptr);
        ParamRecord rec;
        RecordExtras extras;
        ApplyPreset(*p, rec, extras, ParamUse::kPen, notes);
        QCOMPARE(rec.fOutlineSpeed, 0.75f);
    }

    void theViewsContextCommandAppliesAPresetToThePictureUnderIt() {
        Started s;
        s.app = StartApp(s.dir.Path(), s.profile.Path(), &s.prompts);
        QVERIFY(s.app);
        // A preset made from the command line's fields, in the library of the data folder.
        {
            CPresetLibrary lib;
            std::vector<std::string> notes;
            lib.Load(PresetLibraryPath(), notes);
            Preset p;
            p.strName = "Slate";
            std::string err;
            QVERIFY(ParsePresetFields({"method=4", "precision=300", "power=35"}, p.fields, notes, err));
            QVERIFY(lib.Put(p, false, err));
            QVERIFY(lib.Save());
        }
        CChildFrame* pChild = s.app->OpenDocumentFile(QStringLiteral(CORVEXA_FIXTURES "/bmp/rgb24.bmp"));
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        bool bDone = false;
        WhenModal<CPresetDlg>([&](CPresetDlg* pDlg) {
            Child<QListWidget>(pDlg, "presetList")->setCurrentRow(0);
            Child<QPushButton>(pDlg, "presetApply")->click();
            Child<QPushButton>(pDlg, "presetClose")->click();
            bDone = true;
        });
        QVERIFY(pChild->View()->OnCommand(ID_APPLY_PRESET));
        QVERIFY(bDone);
        // No block under the context point: the whole picture's record.
        QCOMPARE(int(doc.m_pParams[0].nMethod), 4);
        QCOMPARE(int(doc.m_pParams[0].nPrecision), 300);
        QCOMPARE(doc.m_arrExtras[0].laser.power, std::optional<double>(35.0));
        QCOMPARE(int(pChild->View()->Model().Params()[0].nPrecision), 300);
        QTRY_VERIFY(pChild->IsModified());
    }
    void theViewsContextCommandAppliesAPresetToThePensOfTheSelection() {
        Started s;
        s.app = StartApp(s.dir.Path(), s.profile.Path(), &s.prompts);
        QVERIFY(s.app);
        {
            CPresetLibrary lib;
            std::vector<std::string> notes;
            lib.Load(PresetLibraryPath(), notes);
            Preset p;
            p.strName = "Birch 3mm cut";
            std::string err;
            QVERIFY(ParsePresetFields({"outlineSpeed=0.6", "power=60"}, p.fields, notes, err));
            QVERIFY(lib.Put(p, false, err));
            QVERIFY(lib.Save());
        }
        CChildFrame* pChild = s.app->OpenDocumentFile(QString::fromStdString(s.dir.Write("pens.plt", kThreePens)));
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        CCorvexaView& view = *pChild->View();
        QWidget* vp = view.viewport();
        // A rectangle round pens 2 and 3, dragged with the rectangle tool.
        const QRect pens23 = (PenOnScreen(view, 2) | PenOnScreen(view, 3)).adjusted(-6, -6, 6, 6);
        QVERIFY2(vp->rect().contains(pens23), "pens 2 and 3 are on the screen");
        QVERIFY(!pens23.intersects(PenOnScreen(view, 1)));
        QVERIFY(view.OnCommand(ID_RECT_TOOL));
        Send(vp, QEvent::MouseButtonPress, pens23.topLeft(), Qt::LeftButton, Qt::LeftButton);
        Send(vp, QEvent::MouseMove, pens23.center(), Qt::NoButton, Qt::LeftButton);
        Send(vp, QEvent::MouseMove, pens23.bottomRight(), Qt::NoButton, Qt::LeftButton);
        Send(vp, QEvent::MouseButtonRelease, pens23.bottomRight(), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(doc.m_arrGroupRects.size(), size_t{1});

        // Right click inside it > Apply material preset... > the preset > Apply > Close.
        bool bDone = false;
        WhenModal<CPresetDlg>([&](CPresetDlg* pDlg) {
            Child<QListWidget>(pDlg, "presetList")->setCurrentRow(0);
            Child<QPushButton>(pDlg, "presetApply")->click();
            Child<QPushButton>(pDlg, "presetClose")->click();
            bDone = true;
        });
        QVERIFY(ChooseInContextMenu(vp, pens23.center(), ID_APPLY_PRESET));
        QVERIFY(bDone);
        for (int nPen : {2, 3}) {
            QCOMPARE(doc.m_pParams[nPen].fOutlineSpeed, 0.6f);
            QCOMPARE(doc.m_arrExtras[static_cast<size_t>(nPen)].laser.power, std::optional<double>(60.0));
            QCOMPARE(view.Model().Params()[nPen].fOutlineSpeed, 0.6f);
        }
        QCOMPARE(doc.m_pParams[1].fOutlineSpeed, 0.0f);
        QVERIFY(!doc.m_arrExtras[1].laser.power.has_value());
        QCOMPARE(view.Model().PenColors().size(), size_t{3});  // nothing was extracted

        // A right click outside the selection: a sentence, no dialog, nothing changes.
        bool bOpened = false;
        WhenModal<CPresetDlg>([&](CPresetDlg* pDlg) {
            bOpened = true;
            Child<QPushButton>(pDlg, "presetClose")->click();
        }, 20);
        s.prompts.messages.clear();
        QVERIFY(ChooseInContextMenu(vp, PenOnScreen(view, 1).center(), ID_APPLY_PRESET));
        QTest::qWait(300);
        QVERIFY(!bOpened);
        QCOMPARE(s.prompts.messages, std::vector<std::string>{IText(kPresetSegment, kTextPresetNoPathsUnder)});
        QCOMPARE(doc.m_pParams[1].fOutlineSpeed, 0.0f);
        QVERIFY(!doc.m_arrExtras[1].laser.power.has_value());
    }
};

QTEST_MAIN(PresetsDialogTest)
#include "presets_dialog_test.moc"
