// How the engine asks the person something: the program answers with dialogs, the
// command line with its options, tests with fixed answers.
#pragma once

#include <string>

// The answers to "Save changes to NAME?".
enum class SaveChoice { kSave, kDiscard, kCancel };

class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box titled "Message" with an OK button.
    virtual void ShowMessage(const std::string& strText) = 0;

    // A message about one file: the message, then the file's name and, where known,
    // the reason in one short line below it. Without its own form: the message alone.
    virtual void ShowFileMessage(const std::string& strText, const std::string& strFile, const std::string& strReason) {
        (void)strFile;
        (void)strReason;
        ShowMessage(strText);
    }

    // A note on something read that was not as it should be and what was done about
    // it; the work goes on. Without its own form: a message.
    virtual void ShowNote(const std::string& strText) { ShowMessage(strText); }

    // The import precision of a plot file, in units per inch; nStored is the value the
    // settings record holds (what Escape keeps).
    virtual int AskPrecision(int nStored) = 0;

    // The DXF output switches; both come in with their stored values. False when the
    // person cancels: the drawing is not opened.
    virtual bool AskDxfOptions(bool& bAnnotations, bool& bText) = 0;

    // The save dialog: strFilter lists "Name|pattern|" pairs ending in "|"; strPath
    // comes in with the path to start from ("" none: the dialog's own folder, no name);
    // on OK fills strPath and the 0-based filter entry chosen and returns true.
    // Cancel: false.
    virtual bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) {
        (void)strFilter;
        (void)strPath;
        (void)nFilterIndex;
        return false;
    }

    // A question answered Yes (true) or No (false); without its own form: No.
    virtual bool AskYesNo(const std::string& strQuestion) {
        (void)strQuestion;
        return false;
    }

    // The open dialog for one existing file: strFilter lists "Name|pattern|" pairs
    // ending in "|"; a strPath given starts the dialog in its folder with its name. On
    // OK fills strPath and returns true. Cancel: false.
    virtual bool AskOpenPath(const std::string& strFilter, std::string& strPath) {
        (void)strFilter;
        (void)strPath;
        return false;
    }

    // Before a changed document closes: strQuestion ("Save changes to NAME?") with
    // Save, Discard and Cancel. Without a person to ask: Discard, as closing always did.
    virtual SaveChoice AskSaveChanges(const std::string& strQuestion);
};

// Answers every question with the stored value and collects the messages.
class QuietPrompts : public Prompts {
public:
    void ShowMessage(const std::string& strText) override {
        m_strLastMessage = strText;
        m_strLastFile.clear();
        m_strLastReason.clear();
    }
    void ShowFileMessage(const std::string& strText, const std::string& strFile, const std::string& strReason) override {
        ShowMessage(strText);
        m_strLastFile = strFile;
        m_strLastReason = strReason;
    }
    int AskPrecision(int nStored) override { return nStored; }
    bool AskDxfOptions(bool&, bool&) override { return true; }
    bool AskYesNo(const std::string& strQuestion) override {
        m_strLastQuestion = strQuestion;
        return m_bAnswerYes;
    }

    bool m_bAnswerYes = true;      // the answer to every question
    std::string m_strLastQuestion; // the last question asked ("" none)
    std::string m_strLastMessage;  // the last message shown
    std::string m_strLastFile;     // the file it named ("" none)
    std::string m_strLastReason;   // the reason it gave ("" none)
};
