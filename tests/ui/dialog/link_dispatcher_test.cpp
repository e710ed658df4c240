// The machine link's messages reach a dialog on the dialog's own thread, whichever
// thread the link calls from, and never reach a dispatcher that is gone.
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <memory>
#include <thread>

#include "layout/dravikon.h"
#include "ui/dialog/link_dispatcher.h"

class LinkDispatcherTest : public QObject {
    Q_OBJECT

private slots:
    void aMessageFromTheLinksThreadArrivesOnTheDialogsThread() {
        CLinkDispatcher dispatcher;
        QThread* pArrivedOn = nullptr;
        QString strArrived;
        qint64 nArrived = 0;
        connect(&dispatcher, &CLinkDispatcher::Message, this,
                [&](quint32 nMessage, qint32 nCode, qint64 nValue, const QString& strText) {
                    QCOMPARE(nMessage, static_cast<quint32>(KS_MSG_PROGRESS));
                    QCOMPARE(nCode, static_cast<qint32>(KS_CODE_DONE));
                    pArrivedOn = QThread::currentThread();
                    nArrived = nValue;
                    strArrived = strText;
                });
        std::thread link([cookie = dispatcher.Cookie()] {
            CLinkDispatcher::Receive(cookie, 144, KS_MSG_PROGRESS, KS_CODE_DONE, 1234567890123LL, "Zeile 5 \xE2\x9C\x93");
        });
        link.join();
        QCOMPARE(pArrivedOn, static_cast<QThread*>(nullptr));  // queued, not called on the link's thread
        QTRY_COMPARE(pArrivedOn, QThread::currentThread());
        QCOMPARE(nArrived, 1234567890123LL);
        QCOMPARE(strArrived, QString::fromUtf8("Zeile 5 \xE2\x9C\x93"));
    }

    void eachCookieReachesItsOwnDispatcherAndAGoneOneNone() {
        auto pFirst = std::make_unique<CLinkDispatcher>();
        CLinkDispatcher second;
        QVERIFY(pFirst->Cookie() != second.Cookie());
        QSignalSpy firstSpy(pFirst.get(), &CLinkDispatcher::Message);
        QSignalSpy secondSpy(&second, &CLinkDispatcher::Message);
        void* pFirstCookie = pFirst->Cookie();
        CLinkDispatcher::Receive(second.Cookie(), 0, KS_MSG_MACHINE, KS_CODE_FINISHED, 0, nullptr);
        QTRY_COMPARE(secondSpy.count(), 1);
        QCOMPARE(secondSpy.at(0).at(3).toString(), QString());  // no text: an empty one
        // A message still on its way when the dialog goes, and one sent after.
        CLinkDispatcher::Receive(pFirstCookie, 0, KS_MSG_MACHINE, KS_CODE_STOPPED, 0, "late");
        pFirst.reset();
        CLinkDispatcher::Receive(pFirstCookie, 0, KS_MSG_MACHINE, KS_CODE_STOPPED, 0, "later");
        CLinkDispatcher::Receive(nullptr, 0, KS_MSG_MACHINE, KS_CODE_STOPPED, 0, "none");
        QTest::qWait(50);
        QCOMPARE(firstSpy.count(), 0);
        QCOMPARE(secondSpy.count(), 1);
    }
};

QTEST_MAIN(LinkDispatcherTest)
#include "link_dispatcher_test.moc"
