// The program's answers to the engine's questions: message boxes and dialogs.
#pragma once

#include "engine/document/prompts.h"

class QWidget;

class UiPrompts : public Prompts {
public:
    explicit UiPrompts(QWidget* pParent = nullptr) : m_pParent(pParent) {}

    // A message box titled "Message" with an OK button, wide enough for its caption.
    void ShowMessage(const std::string& strText) override;
    // The same with a line below the message naming the file and the reason.
    void ShowFileMessage(const std::string& strText, const std::string& strFile, const std::string& strReason) override;
    int AskPrecision(int nStored) override;
    bool AskDxfOptions(bool& bAnnotations, bool& bText) override;
    // The save dialog with the filter's entries, starting at strPath's folder and
    // name; asks before overwriting; the chosen filter's extension is added to a
    // name without one.
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override;
    // The open dialog with the filter's entries, without the read-only check box.
    bool AskOpenPath(const std::string& strFilter, std::string& strPath) override;
    // A question box with Save, Discard and Cancel (Escape: Cancel).
    SaveChoice AskSaveChanges(const std::string& strQuestion) override;
    // A message box with Yes and No (No the default).
    bool AskYesNo(const std::string& strQuestion) override;

    void SetParent(QWidget* pParent) { m_pParent = pParent; }

private:
    // The parent of a dialog: the main window once it shows; before that none, so
    // that the dialog is centred on the screen.
    QWidget* DialogParent() const;

    QWidget* m_pParent;
};

// Passes every question on, and gives each message the name of the file being
// opened and the reason the file itself shows (missing, a folder, unreadable, empty).
class FileMessagePrompts : public Prompts {
public:
    FileMessagePrompts(Prompts& inner, std::string strPath) : m_inner(inner), m_strPath(std::move(strPath)) {}

    void ShowMessage(const std::string& strText) override;
    void ShowFileMessage(const std::string& strText, const std::string& strFile, const std::string& strReason) override {
        m_inner.ShowFileMessage(strText, strFile, strReason);
    }
    int AskPrecision(int nStored) override { return m_inner.AskPrecision(nStored); }
    bool AskDxfOptions(bool& bAnnotations, bool& bText) override { return m_inner.AskDxfOptions(bAnnotations, bText); }
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override {
        return m_inner.AskSavePath(strFilter, strPath, nFilterIndex);
    }
    bool AskOpenPath(const std::string& strFilter, std::string& strPath) override {
        return m_inner.AskOpenPath(strFilter, strPath);
    }
    SaveChoice AskSaveChanges(const std::string& strQuestion) override { return m_inner.AskSaveChanges(strQuestion); }
    bool AskYesNo(const std::string& strQuestion) override { return m_inner.AskYesNo(strQuestion); }

private:
    Prompts& m_inner;
    std::string m_strPath;
};
