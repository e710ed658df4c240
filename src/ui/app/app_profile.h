// The application profile: INI file of company "KESTRAN LASER", program "Corvexa".
#pragma once

#include <QSettings>

inline QSettings AppProfile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KESTRAN LASER"), QStringLiteral("Corvexa"));
}
