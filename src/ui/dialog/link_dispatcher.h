// How the machine link's messages reach a dialog. The link calls its receiver on its
// own thread; a dialog owns one CLinkDispatcher, registers Receive with Cookie() as
// the user pointer and connects to Message, which arrives queued on the dialog's
// thread. Once the dispatcher is gone, a message the link is still sending is dropped
// instead of reaching a window that no longer exists.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class CLinkDispatcher : public QObject {
    Q_OBJECT
public:
    explicit CLinkDispatcher(QObject* pParent = nullptr);
    ~CLinkDispatcher() override;
    CLinkDispatcher(const CLinkDispatcher&) = delete;
    CLinkDispatcher& operator=(const CLinkDispatcher&) = delete;

    // The user pointer to hand to the link with Receive: a number that names this
    // dispatcher, never its address.
    void* Cookie() const;

    // The link's receiver (KS_MessageFn), callable from any thread.
    static void Receive(void* pCookie, uint32_t nReceiver, uint32_t nMessage, int32_t nCode, int64_t nValue,
                        const char* pszText);

signals:
    // One message of the link, on the thread the dispatcher lives in.
    void Message(quint32 nMessage, qint32 nCode, qint64 nValue, const QString& strText);

private:
    uintptr_t m_nCookie;
};
