#include "ui/app/child_frame.h"

#include <QCloseEvent>
#include <QFileInfo>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "engine/document/title.h"
#include "ui/view/corvexa_view.h"

CChildFrame::CChildFrame(std::unique_ptr<CCorvexaDoc> pDoc, const QString& strTitle, Prompts* pPrompts, QWidget* pParent)
    : QMdiSubWindow(pParent), m_pDoc(std::move(pDoc)), m_strTitle(strTitle) {
    setAttribute(Qt::WA_DeleteOnClose, true);
    m_pView = new CCorvexaView(*m_pDoc, this);
    m_pView->SetPrompts(pPrompts);
    setWidget(m_pView);
    setWindowTitle(strTitle);
    m_pView->OnInitialUpdate();
    m_pView->FitWhenShown();
    m_changes.MarkSaved(*m_pDoc, Source());
    m_maximizeTimer.setSingleShot(true);
    m_maximizeTimer.setInterval(kMaximizeDelayMs);
    connect(&m_maximizeTimer, &QTimer::timeout, this, [this] {
        if (!isMaximized()) showMaximized();
    });
}

CChildFrame::~CChildFrame() {
    if (!m_bClosed) m_pDoc->OnCloseDocument(&m_pView->Model().PenColors());
    // The view refers to the document: it goes first.
    delete m_pView;
    m_pView = nullptr;
}

void CChildFrame::SetDocTitle(const QString& strTitle) {
    m_strTitle = strTitle;
    m_bModifiedShown = IsModified();
    setWindowTitle(QString::fromStdString(MarkedTitle(strTitle.toStdString(), m_bModifiedShown)));
}

SaveSource CChildFrame::Source() const {
    const CViewModel& model = m_pView->Model();
    SaveSource src;
    src.pPenList = model.PenList();
    src.pPenColors = &model.PenColors();
    src.pPairs = &model.Pairs();
    return src;
}

bool CChildFrame::IsModified() const { return m_pView != nullptr && m_changes.IsModified(*m_pDoc, Source()); }

void CChildFrame::UpdateModifiedMark() {
    m_bModifiedShown = IsModified();
    const QString strShown = QString::fromStdString(MarkedTitle(m_strTitle.toStdString(), m_bModifiedShown));
    if (windowTitle() != strShown) setWindowTitle(strShown);
}

bool CChildFrame::OnFileSave() {
    QuietPrompts quiet;
    Prompts& prompts = m_pView->GetPrompts() != nullptr ? *m_pView->GetPrompts() : quiet;
    const SaveSource src = Source();
    std::string strSaved;
    if (!::OnFileSave(*m_pDoc, src, prompts, &strSaved)) return false;
    m_pDoc->m_strPathName = strSaved;
    m_changes.MarkSaved(*m_pDoc, src);
    SetDocTitle(QString::fromStdString(DocumentTitle(QFileInfo(QString::fromStdString(strSaved)).fileName().toStdString())));
    return true;
}

void CChildFrame::showEvent(QShowEvent* pEvent) {
    QMdiSubWindow::showEvent(pEvent);
    // Once per window: later shows (activation, arranging, restoring) keep the
    // arrangement the user chose.
    if (m_bShownOnce) return;
    m_bShownOnce = true;
    m_maximizeTimer.start();
}

bool CChildFrame::QueryClose() {
    if (m_bClosed || m_bCloseConfirmed) return true;
    QuietPrompts quiet;
    Prompts& prompts = m_pView->GetPrompts() != nullptr ? *m_pView->GetPrompts() : quiet;
    m_bCloseConfirmed = ConfirmClose(IsModified(), m_strTitle.toStdString(), prompts, [this] { return OnFileSave(); });
    return m_bCloseConfirmed;
}

void CChildFrame::closeEvent(QCloseEvent* pEvent) {
    if (!QueryClose()) {
        pEvent->ignore();
        return;
    }
    m_bCloseConfirmed = false;
    QMdiSubWindow::closeEvent(pEvent);
    if (pEvent->isAccepted() && !m_bClosed) {
        m_bClosed = true;
        m_pDoc->OnCloseDocument(&m_pView->Model().PenColors());
    }
}
