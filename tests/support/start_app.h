// Starting the program in a test: its data folder and its settings profile in
// folders of the test's own, so no test sees another's files.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/app/corvexa_app.h"

// The program started on data folder strDataDir with its settings in strProfileDir
// and pPrompts answering its questions (null: the real message boxes); null when
// start-up fails.
inline std::unique_ptr<CCorvexaApp> StartApp(const std::string& strDataDir, const std::string& strProfileDir,
                                             Prompts* pPrompts, const QStringList& args = {}) {
    setenv("CORVEXA_HOME", strDataDir.c_str(), 1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(strProfileDir));
    auto app = std::make_unique<CCorvexaApp>(pPrompts);
    if (!app->InitInstance(args)) return nullptr;
    return app;
}
