// Qt's own texts (file, print and message dialogs) in the program's language.
#pragma once

// Loads Qt's translation for language index nIndex (0 che1 Simplified Chinese,
// 1 che2 Traditional Chinese, 2 eng English, 3 jan Japanese; other values che1).
// Without the translation files Qt's English stays.
void InstallQtTranslations(int nIndex);
