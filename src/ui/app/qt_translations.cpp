/*
 * Keeps at most one Qt translator installed: a call first removes and deletes the previous one,
 * then loads and installs the file for the new language.
 */
#include "ui/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallQtTranslations(int nIndex) {
    static QTranslator* pTranslator = nullptr;
    if (pTranslator != nullptr) {
        QCoreApplication::removeTranslator(pTranslator);
        delete pTranslator;
        pTranslator = nullptr;
    }
    const char* pszLocale = nullptr;
    switch (nIndex) {
    case 1: pszLocale = "zh_TW"; break;
    // The previous translator is already gone here, so returning is enough to bring back English.
    case 2: return;  // Qt speaks English itself
    case 3: pszLocale = "ja"; break;
    default: pszLocale = "zh_CN"; break;
    }
    auto* pNew = new QTranslator(QCoreApplication::instance());
    // For index 3 this looks for qtbase_ja; a failed load leaves pTranslator null.
    if (pNew->load(QLocale(QString::fromLatin1(pszLocale)), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(pNew);
        pTranslator = pNew;
    } else {
        delete pNew;
    }
}
