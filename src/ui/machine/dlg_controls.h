// Small makers of the machine dialog's controls: each named by its resource number
// and reachable by keyboard, its label naming it for screen readers.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <string>

#include "engine/text/interface_text.h"

namespace machine_ui {

inline QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }
inline QString Str(const std::string& s) { return QString::fromStdString(s); }

inline QComboBox* MakeCombo(QWidget* pParent, const char* pszName, const QStringList& items) {
    auto* p = new QComboBox(pParent);
    p->setObjectName(QString::fromLatin1(pszName));
    p->addItems(items);
    p->setCurrentIndex(0);
    return p;
}

inline QPushButton* MakeButton(QWidget* pParent, const char* pszName, const QString& strText) {
    auto* p = new QPushButton(strText, pParent);
    p->setObjectName(QString::fromLatin1(pszName));
    p->setAutoDefault(false);
    return p;
}

inline QLabel* MakeLabel(QWidget* pParent, const char* pszName, const QString& strText = QString()) {
    auto* p = new QLabel(strText, pParent);
    p->setObjectName(QString::fromLatin1(pszName));
    return p;
}

inline QGroupBox* MakeGroup(QWidget* pParent, const char* pszName, const QString& strTitle) {
    auto* p = new QGroupBox(strTitle, pParent);
    p->setObjectName(QString::fromLatin1(pszName));
    return p;
}

// A label that names its control for keyboard and screen-reader users.
inline void Name(QWidget* pControl, QLabel* pLabel) {
    pLabel->setBuddy(pControl);
    pControl->setAccessibleName(pLabel->text());
}

}  // namespace machine_ui
