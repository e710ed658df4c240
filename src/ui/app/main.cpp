// The Corvexa program.
#include <QApplication>

#include "ui/app/corvexa_app.h"

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvexa"));
    QApplication::setOrganizationName(QStringLiteral("KESTRAN LASER"));
    QApplication::setDesktopFileName(QStringLiteral("corvexa"));
    CCorvexaApp app;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args)) return 1;
    const int nResult = QApplication::exec();
    app.ExitInstance();
    return nResult;
}
