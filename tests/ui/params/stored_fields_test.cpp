// Values that reach the stores through the real pen sheet and the real precision
// question, read back from the stored bytes: a no-output pen shown after a sweep pen,
// "Other" chosen over a stored 1016, and a stored compensation beyond its limits;
// and the group sheet's depth edits after a group with default depths.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <functional>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/settings/reg_msg.h"
#include "engine/util/file_io.h"
#include "support/sheet_driver.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/params/precision_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

const QString kPlot = QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-pens.plt");    // pens 1 and 2
const QString kPicture = QStringLiteral(CORVEXA_FIXTURES "/bmp/rgb24.bmp");

// The program's own precision question while bAsk is set; every other question is
// answered quietly.
class PrecisionPrompts : public QuietPrompts {
public:
    int AskPrecision(int nStored) override { return bAsk ? CPrecisionDlg::Ask(nullptr, nStored) : nStored; }
    bool bAsk = false;
};

using Started = StartedWith<PrecisionPrompts>;
std::unique_ptr<Started> Start() { return StartWith<PrecisionPrompts>(); }

// Gives pWidget the keyboard focus in its active window, as a click into it would.
void FocusOn(QWidget* pWindow, QWidget* pWidget) {
    pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pWindow));
    pWidget->setFocus(Qt::MouseFocusReason);
    QVERIFY(pWidget->hasFocus());
}

// Runs fn on the next modal window as soon as it is the modal one. Lives on the
// caller's stack until the window has been handled.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> fn) : m_fn(std::move(fn)) {
        m_look = [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr) {
                if (++m_nTries < 500) QTimer::singleShot(10, m_look);
                return;
            }
            m_bShown = true;
            m_fn(w);
        };
        QTimer::singleShot(0, m_look);
    }
    bool Wait() {
        static_cast<void>(QTest::qWaitFor([this] { return m_bShown || m_nTries >= 500; }, 20000));
        return m_bShown;
    }
    bool Shown() const { return m_bShown; }

private:
    std::function<void(QWidget*)> m_fn;
    std::function<void()> m_look;
    int m_nTries = 0;
    bool m_bShown = false;
};

// Runs command nId on pChild's view; fn acts on the modal sheet, then OK is clicked.
bool RunSheetOk(CMainFrame* pFrame, CChildFrame* pChild, int nId, const std::function<void(QWidget*)>& fn) {
    return RunSheet(pFrame, pChild, nId, true, fn);
}

// The stored bytes of record nRecord's slot nSlot in the parameter store.
std::string StoreSlot(int nRecord, int nSlot) {
    std::string strStore;
    if (!ReadWholeFile(g_strRegMsgPath, strStore)) return {};
    const size_t nAt = static_cast<size_t>(regmsg::RecordOffset(nRecord) + 8 * nSlot);
    if (strStore.size() < nAt + 8) return {};
    return strStore.substr(nAt, static_cast<size_t>(regmsg::kSlots[nSlot].nWidth));
}

uint32_t StoredPrecisionWord() {
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    return rec.Get(InterfaceWord::PltPrecision);
}

}  // namespace

class StoredFieldsTest : public QObject {
    Q_OBJECT

private slots:
    // A no-output pen shown after a sweep-and-outline pen: clearing "No output" with
    // neither part checked keeps method 0, and the store gets 0 at closing.
    void noOutputPenAfterASweepPenStaysNoOutput() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        CViewModel& view = pChild->View()->Model();
        QCOMPARE(view.PenColors().size(), size_t{2});
        for (ParamRecord* p : {pChild->Doc().m_pParams.get(), view.Params()}) {
            p[1].nMethod = 12;
            p[2].nMethod = 0;
        }
        bool bFirstSweep = false, bNoOutputShown = false, bSweepShown = true;
        QVERIFY(RunSheetOk(s->Frame(), pChild, ID_WHOLE_SETTINGS, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            bFirstSweep = Child<QCheckBox>(p2, "check1162")->isChecked();
            Choose(Child<QComboBox>(p2, "combo1036"), 1);
            auto* pNoOutput = Child<QCheckBox>(p2, "check1160");
            bNoOutputShown = pNoOutput->isChecked();
            bSweepShown = Child<QCheckBox>(p2, "check1162")->isChecked();
            pNoOutput->click();
        }));
        pChild->close();
        QCOMPARE(StoreSlot(2, 0), std::string(1, '\0'));  // slot 0: the method byte
        QVERIFY(bFirstSweep && bNoOutputShown);
        QVERIFY(!bSweepShown);
    }

    // "Other" chosen over a stored 1016 without typing: the edit held 1016, so the
    // plot opens at 1016 units per inch and word 7 keeps 1016.
    void otherOverAStored1016Keeps1016() {
        auto s = Start();
        QVERIFY(s);
        QVERIFY(UpdateInterfaceMsg(g_strInterfaceMsgPath,
                                   [](InterfaceMsgRecord& r) { r.Set(InterfaceWord::PltPrecision, 1016); }));
        QString strShown;
        bool bShownEnabled = true;
        ModalWatch watch([&](QWidget* w) {
            auto* pEdit = Child<QLineEdit>(w, "edit1169");
            strShown = pEdit->text();
            bShownEnabled = pEdit->isEnabled();
            Child<QRadioButton>(w, "radio1002")->click();
            Child<QAbstractButton>(w, "buttonOk")->click();
        });
        s->prompts.bAsk = true;
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(watch.Shown());
        QCOMPARE(strShown, QStringLiteral("1016"));  // 1016 chosen: the edit holds it, disabled
        QVERIFY(!bShownEnabled);
        QVERIFY(pChild);
        QCOMPARE(pChild->Doc().m_dUnitsPerInch, 1016.0);
        QCOMPARE(StoredPrecisionWord(), 1016u);
    }

    // A stored compensation beyond the limits is limited once its edit has had the
    // focus; Import settings (no limits of its own at OK) then commits 0.6.
    void compensationLeftLimitsAStoredValue() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pChild);
        CViewModel& view = pChild->View()->Model();
        view.PenColors().push_back(PenColor{MakeColor(0, 0, 255), 257, 1, "NoNaming"});
        for (ParamRecord* p : {pChild->Doc().m_pParams.get(), view.Params()}) {
            p[257].nMethod = 9;
            p[257].fRepair = 1.5f;
        }
        QVERIFY(RunSheetOk(s->Frame(), pChild, ID_IMPORT_SETTINGS, [](QWidget* pSheet) {
            QWidget* p3 = Page(pSheet, 2);
            auto* pRepair = Child<QLineEdit>(p3, "edit1224");
            QCOMPARE(pRepair->text(), QStringLiteral("1.500"));
            FocusOn(pSheet, pRepair);
            Child<QLineEdit>(p3, "edit1127")->setFocus();  // the incline: the compensation loses the focus
        }));
        float fStored = 0.0f;
        std::memcpy(&fStored, reinterpret_cast<const char*>(&pChild->Doc().m_pParams[257]) + offsetof(ParamRecord, fRepair),
                    sizeof fStored);
        QCOMPARE(fStored, 0.6f);

        // A vector pen read from the store with 1.5: the working record is limited as
        // soon as the edit is left, before OK.
        std::string strStore;
        QVERIFY(ReadWholeFile(g_strRegMsgPath, strStore));
        const float f15 = 1.5f;
        std::memcpy(&strStore[static_cast<size_t>(regmsg::RecordOffset(1) + 8 * 8)], &f15, sizeof f15);
        QVERIFY(WriteWholeFile(g_strRegMsgPath, strStore));
        CChildFrame* pPlot = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pPlot);
        CViewModel& plotView = pPlot->View()->Model();
        // Reading the store limits it already (with a note naming the store); leaving
        // the edit keeps it limited.
        QCOMPARE(plotView.Params()[1].fRepair, 0.6f);
        QVERIFY(RunSheetOk(s->Frame(), pPlot, ID_WHOLE_SETTINGS, [&](QWidget* pSheet) {
            QWidget* p3 = Page(pSheet, 2);
            FocusOn(pSheet, Child<QLineEdit>(p3, "edit1224"));
            Child<QComboBox>(p3, "combo1036")->setFocus();
            QCOMPARE(plotView.Params()[1].fRepair, 0.6f);
        }));
        pPlot->close();
        std::string strSlot = StoreSlot(1, 8);
        QCOMPARE(strSlot.size(), sizeof(float));
        std::memcpy(&fStored, strSlot.data(), sizeof fStored);
        QCOMPARE(fStored, 0.6f);
    }

    // Group settings, page 3: a group with default depths after one with its own shows
    // Default and 0.00 and leaves the depth edits taking input.
    void groupDefaultDepthsLeaveTheEditsAlone() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pChild);
        CViewModel& view = pChild->View()->Model();
        pChild->Doc().m_arrGroupRects = {CDRect(2, 2, 6, 6), CDRect(4, 1, 8, 5)};
        view.Pairs() = {{1, 1}, {2, 2}};
        for (ParamRecord* p : {pChild->Doc().m_pParams.get(), view.Params()}) p[1].nDepthMost = 250;
        QString strMost;
        bool bDefault = false, bEnabled = false;
        QVERIFY(RunSheetOk(s->Frame(), pChild, ID_GROUP_SETTINGS, [&](QWidget* pSheet) {
            QWidget* p3 = Page(pSheet, 2);
            auto* pGroups = Child<QComboBox>(p3, "combo1036");
            Choose(pGroups, pGroups->findText(QStringLiteral("1")));
            Choose(pGroups, pGroups->findText(QStringLiteral("2")));
            strMost = Child<QLineEdit>(p3, "edit1016")->text();
            bDefault = Child<QRadioButton>(p3, "radio1024")->isChecked();
            bEnabled = Child<QLineEdit>(p3, "edit1016")->isEnabled() && Child<QLineEdit>(p3, "edit1015")->isEnabled();
        }));
        QCOMPARE(strMost, QStringLiteral("0.00"));
        QVERIFY(bDefault);
        QVERIFY(bEnabled);
        QCOMPARE(int(pChild->Doc().m_pParams[2].nDepthMost), 0);
    }
};

QTEST_MAIN(StoredFieldsTest)
#include "stored_fields_test.moc"
