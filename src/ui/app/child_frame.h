// The window of one document inside the main frame: it owns the document and its
// view, and maximizes itself a tenth of a second after it is first shown.
#pragma once

#include <QMdiSubWindow>
#include <QTimer>
#include <memory>

#include "engine/document/doc_changes.h"

class CCorvexaDoc;
class CCorvexaView;
class Prompts;

inline constexpr int kMaximizeTimerId = 101;
inline constexpr int kMaximizeDelayMs = 100;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes the opened document and makes its view, which is given its first update.
    CChildFrame(std::unique_ptr<CCorvexaDoc> pDoc, const QString& strTitle, Prompts* pPrompts, QWidget* pParent = nullptr);
    ~CChildFrame() override;

    CCorvexaDoc& Doc() const { return *m_pDoc; }
    CCorvexaView* View() const { return m_pView; }
    // The title the window shows (after the title rule).
    QString DocTitle() const { return m_strTitle; }
    // Shows a new title (the title rule applied by the caller).
    void SetDocTitle(const QString& strTitle);

    // Save and Save As: the save dialog opens in the document's folder with its name;
    // a saved document takes the new file's path and title, and counts as unchanged.
    // False when cancelled or failed.
    bool OnFileSave();

    // What the view holds that a save writes.
    SaveSource Source() const;
    // True when the document changed since it was opened or saved (CDocChanges).
    bool IsModified() const;
    // Shows the title with "*" while the document is changed.
    void UpdateModifiedMark();
    // Whether the title shows the "*" (as UpdateModifiedMark last found).
    bool ModifiedShown() const { return m_bModifiedShown; }
    // Before closing: a changed document asks "Save changes to NAME?" (ConfirmClose).
    // True when it may close; the close that follows does not ask again. Withdraw
    // drops that answer (another document's Cancel keeps this one open too).
    bool QueryClose();
    void WithdrawClose() { m_bCloseConfirmed = false; }

    // True while the one-shot maximize is still to come.
    bool MaximizePending() const { return m_maximizeTimer.isActive(); }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    std::unique_ptr<CCorvexaDoc> m_pDoc;
    CCorvexaView* m_pView = nullptr;  // owned through the window
    QString m_strTitle;
    QTimer m_maximizeTimer;           // the one-shot maximize
    bool m_bShownOnce = false;        // the maximize has been started for this window
    bool m_bClosed = false;           // the document's close has run
    CDocChanges m_changes;            // the state last saved or opened
    bool m_bCloseConfirmed = false;   // QueryClose said yes for the coming close
    bool m_bModifiedShown = false;    // the title shows "*"
};
