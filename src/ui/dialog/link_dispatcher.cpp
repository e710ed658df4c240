#include "ui/dialog/link_dispatcher.h"

#include <map>
#include <mutex>

namespace {

// The dispatchers alive, by their cookie; the lock is held while a message is posted,
// so a dispatcher cannot go away in the middle.
std::mutex g_dispatchersMutex;
std::map<uintptr_t, CLinkDispatcher*> g_dispatchers;
uintptr_t g_nNextCookie = 1;

}  // namespace

CLinkDispatcher::CLinkDispatcher(QObject* pParent) : QObject(pParent) {
    const std::lock_guard<std::mutex> lock(g_dispatchersMutex);
    m_nCookie = g_nNextCookie++;
    g_dispatchers[m_nCookie] = this;
}

CLinkDispatcher::~CLinkDispatcher() {
    const std::lock_guard<std::mutex> lock(g_dispatchersMutex);
    g_dispatchers.erase(m_nCookie);
}

void* CLinkDispatcher::Cookie() const { return reinterpret_cast<void*>(m_nCookie); }

void CLinkDispatcher::Receive(void* pCookie, uint32_t, uint32_t nMessage, int32_t nCode, int64_t nValue,
                              const char* pszText) {
    const QString strText = pszText != nullptr ? QString::fromUtf8(pszText) : QString();
    const std::lock_guard<std::mutex> lock(g_dispatchersMutex);
    const auto it = g_dispatchers.find(reinterpret_cast<uintptr_t>(pCookie));
    if (it == g_dispatchers.end()) return;
    // Queued to the dispatcher's own thread whichever thread the link calls from.
    CLinkDispatcher* pDispatcher = it->second;
    QMetaObject::invokeMethod(
        pDispatcher, [pDispatcher, nMessage, nCode, nValue, strText] { emit pDispatcher->Message(nMessage, nCode, nValue, strText); },
        Qt::QueuedConnection);
}
