// The program's answers to the engine's questions: message boxes and dialogs.
#pragma once

#include "engine/document/prompts.h"

class QWidget;

class UiPrompts : public Prompts {
public:
    explicit UiPrompts(QWidget* pParent = nullptr) : m_pParent(pParent) {}

    // A message box titled "Message" with an OK button.
    void ShowMessage(const std::string& strText) override;
    int AskPrecision(int nStored) override;
    void AskDxfOptions(bool& bAnnotations, bool& bText) override;
    // The save dialog with the filter's entries; no default extension, asks before
    // overwriting, the path used as the dialog returns it.
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override;
    // The open dialog with the filter's entries, without the read-only check box.
    bool AskOpenPath(const std::string& strFilter, std::string& strPath) override;

    void SetParent(QWidget* pParent) { m_pParent = pParent; }

private:
    QWidget* m_pParent;
};
