// The material presets through the real pen sheet, run offscreen: pen 1 saved as a
// preset, the preset applied to pen 3, OK; the document, the library file and the
// command line see it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/document/corvexa_doc.h"
#include "engine/params/presets.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/params/preset_dialog.h"
#include "ui/view/corvexa_view.h"

namespace {

// Pens 1, 2 and 3, each a closed square.
constexpr char kThreePens[] =
    "IN;SP1;PU0,0;PD500,0,500,500,0,500,0,0;SP2;PU1000,0;PD1500,0,1500,500,1000,500,1000,0;"
    "SP3;PU2000,0;PD2500,0,2500,500,2000,500,2000,0;SP0;";

struct Started {
    TempDir dir;
    TempDir profile;
    QuietPrompts prompts;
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
};

QTEST_MAIN(PresetsDialogTest)
#include "presets_dialog_test.moc"
