// The Corvexa program.
#include <QApplication>

#include "ui/app/corvexa_app.h"
#include "ui/app/quit_signals.h"

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvexa"));
    QApplication::setOrganizationName(QStringLiteral("KESTRAN LASER"));
    QApplication::setDesktopFileName(QStringLiteral("corvexa"));
    CQuitSignals quitSignals;  // SIGTERM, SIGHUP: quit as Exit does, stopping a running job
    CCorvexaApp app;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args)) return 1;
    const int nResult = QApplication::exec();
    app.ExitInstance();
    return nResult;
}
