/*
 * Starts Qt's GUI side on demand, without needing a display, and can drop Qt's messages.
 */
#include "gui/gui_support.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdlib>
#include <memory>

void SilenceQtMessages() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "corvexa-cli";
    static char* argv[] = {name, nullptr};
    // QGuiApplication keeps referring to argc and argv, so they are static like the application
    // itself.
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(argc, argv));
}
