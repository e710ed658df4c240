// The output dialog: what to output, the path order, mirror, copies, feed and port;
// Process builds the job on a worker thread while the seconds count, Output sends it
// through the machine link with a progress bar. The rules live in COutputModel, which
// gives every control's state (ControlStates); the window shows them and forwards
// events. The worker reports back through a queued call, the link through the
// dialog's CLinkDispatcher, both on the user-interface thread.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/document/link_loader.h"
#include "engine/document/prompts.h"
#include "engine/output/job_preview.h"
#include "engine/output/job_progress.h"
#include "engine/output/output_model.h"

class CCorvexaDoc;
class CCorvexaView;
class CJobPreviewWidget;
class CLinkDispatcher;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QKeyEvent;
class QRadioButton;

class COutputDlg : public QDialog {
    Q_OBJECT
public:
    // strLinkDir: the folder of the machine-link library (empty: the program's own).
    // Builds the dialog and opens it (the library, the model); the view keeps one for
    // its lifetime and shows it with Exec.
    COutputDlg(CCorvexaView& view, Prompts& prompts, QWidget* pParent = nullptr,
                  const std::string& strLinkDir = std::string());
    ~COutputDlg() override;

    // One modal opening: after an earlier closing the dialog opens again (library,
    // model, controls); the closing runs when exec returns, however it ended. What the
    // model keeps between openings (the include-groups switch, the last run's entry)
    // stays.
    int Exec(Prompts& prompts);

    COutputModel& Model() { return m_model; }
    bool IsRunning() const { return m_worker.joinable(); }
    bool LinkLoaded() const { return m_lib.IsLoaded(); }
    // The figures of the last run's program (bValid false when there are none).
    struct Estimate {
        bool bValid = false;
        KS_JobEstimate figures{};
        std::string strError;
    };
    const Estimate& LastEstimate() const { return m_estimate; }
    const JobPreview& LastPreview() const;

    // Cancel, Escape and the close box: a running worker is stopped first.
    void reject() override;

protected:
    // While a send runs: F6 pauses, F7 resumes, F8 stops.
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    // What the link works out of the document's job: its figures, where it lands and
    // its program read back.
    struct Figures {
        Estimate estimate;
        bool bPlacement = false;   // placement below is known
        KS_Placement placement{};  // where the job lands
        std::shared_ptr<const CProgramMoves> moves;  // the job's program (null: none)
    };
    // The link's functions the workers call (null: the library is not loaded).
    struct LinkFns {
        decltype(&KS_EstimateJob) pfnEstimate = nullptr;
        decltype(&KS_JobPlacement) pfnPlacement = nullptr;
        decltype(&KS_JobProgram) pfnProgram = nullptr;
    };
    struct WorkerResult {
        bool bDone = false;
        bool bNoMemory = false;  // the run ran out of memory (the drawing is back in place)
        Figures figures;
        std::shared_ptr<const JobPreview> preview;  // every copy of the grid
        std::shared_ptr<const JobPreview> single;   // one copy
        CopiesGrid grid;                            // the copies of preview
        QImage drawing;  // the preview drawn for the preview frame's size at Process
    };

    void BuildControls();
    void Opening();       // the library loaded, the model opened, the controls filled
    void ShowModel();     // the model's state into the controls
    void ReadControls();  // the controls' values into the model
    void OnProcess();
    void OnOutput();
    void OnPreview();
    void OnPathEditor();
    void OnTimer();
    void OnPause();
    void OnResume();
    void OnStop();
    void OnResumeFrom();
    void ReadResumePoint();  // the link's remembered line into the model
    void OnOverride(int nKind, int nStep);
    void OnStatusTick();
    LinkFns Fns() const;
    // The worker's part of Process: the run, the snapshots, the figures and the
    // preview drawn for a frame of nFrameW x nFrameH.
    void RunOnWorker(WorkerResult& result, const JobSource& source, const JobRunOptions& options,
                     const JobHeader& copies, const LinkParams& lp, const LinkFns& fns, int nStartFrom, int nFrameW,
                     int nFrameH);
    void OnWorkerDone(const std::shared_ptr<WorkerResult>& result);
    // On a worker: the figures of the document's job with the copy words of copies and
    // the start choice nStartFrom (none without a job or a library).
    Figures WorkOutFigures(const LinkFns& fns, const LinkParams& lp, const JobHeader& copies, int nStartFrom);
    // Rows, columns or a pitch changed: the preview and the figures of the job in the
    // document follow, without a new run. The figures are worked out on m_estimator.
    void OnCopiesChanged();
    // The port, and so the machine, changed: the last run's job is timed and placed again
    // with that machine's settings.
    void OnMachineChanged();
    void StartEstimate();
    // Waits for m_estimator, which reads the document's job, before anything else may
    // touch the job (a run, an output, the path editor, closing).
    void JoinEstimate();
    void OnLinkMessage(quint32 nMessage, qint32 nCode, qint64 nValue, const QString& strText);
    void ShowEstimate();
    // Stops the worker (the drawing is put back), the link and writes the settings.
    void Shutdown();

    CCorvexaView& m_view;
    CCorvexaDoc& m_doc;
    Prompts* m_pPrompts;         // the opening's prompts, the quiet ones between openings
    QuietPrompts m_quietPrompts;
    std::string m_strLinkDir;    // folder of the machine-link library (empty: the program's)
    COutputModel m_model;
    LinkLibrary m_lib;
    std::string m_strImage;  // job-file image of the last output from a file
    std::thread m_worker;
    std::atomic<bool> m_bStop{false};
    QTimer m_timer;
    bool m_bShutDown = false;
    CLinkDispatcher* m_pDispatcher = nullptr;  // the link's messages, queued to this thread
    Estimate m_estimate;
    std::shared_ptr<const JobPreview> m_pPreview;
    std::shared_ptr<const JobPreview> m_pSinglePreview;  // one copy of the job in the document
    CopiesGrid m_shownGrid;                               // the grid m_pPreview shows
    QTimer m_copiesTimer;                                 // typing settles before OnCopiesChanged
    std::thread m_estimator;        // the figures of the job with the copies typed
    unsigned m_nEstimate = 0;       // counts the estimates started; an older one's figures are dropped
    bool m_bEstimateAgain = false;  // the copies changed again while m_estimator worked
    std::shared_ptr<const CProgramMoves> m_pMoves;  // the program of the job built by Process

    QLineEdit* m_pRows = nullptr;
    QLineEdit* m_pColumns = nullptr;
    QLineEdit* m_pRowInterval = nullptr;
    QLineEdit* m_pColumnInterval = nullptr;
    QLineEdit* m_pFeedCount = nullptr;
    QLineEdit* m_pFeedLength = nullptr;
    QCheckBox* m_pMirror = nullptr;
    QCheckBox* m_pIncludeGroups = nullptr;
    QRadioButton* m_pOutAll = nullptr;
    QRadioButton* m_pOutGroup = nullptr;
    QComboBox* m_pEntries = nullptr;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pMachine = nullptr;  // the default machine and the named machines of machine.ini
    QRadioButton* m_pOrder[3] = {};
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pProcess = nullptr;
    QPushButton* m_pOutput = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pPreviewButton = nullptr;
    QPushButton* m_pPathEditor = nullptr;
    CJobPreviewWidget* m_pJobPreview = nullptr;
    QLabel* m_pEstimate = nullptr;
    QComboBox* m_pStartFrom = nullptr;
    QLabel* m_pPlacement = nullptr;
    QPushButton* m_pPause = nullptr;
    QPushButton* m_pResume = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pResumeFrom = nullptr;
    QPushButton* m_pOverride[2][5] = {};  // feed, power: -10, -1, 100, +1, +10 %
    QLabel* m_pOverrides = nullptr;       // why a press sent nothing
    QLabel* m_pOverrideValue[2] = {};     // the feed and power values the controller reports
    QTimer m_statusTimer;                 // the controller's Ov: while a send runs
    QElapsedTimer m_sendClock;            // since the send began

};
