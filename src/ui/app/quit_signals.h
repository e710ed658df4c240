// SIGTERM and SIGHUP (a logout, a closed session, a service stop) end the program as
// its own Exit does instead of killing it: the event loops return, the windows go,
// and the machine link, unloaded, stops a job that is still running (feed hold, soft
// reset) rather than letting the machine run on through the lines it holds.
#pragma once

#include <QObject>

class QSocketNotifier;

class CQuitSignals : public QObject {
public:
    explicit CQuitSignals(QObject* pParent = nullptr);
    ~CQuitSignals() override;
    CQuitSignals(const CQuitSignals&) = delete;
    CQuitSignals& operator=(const CQuitSignals&) = delete;

private:
    QSocketNotifier* m_pNotifier = nullptr;
};
