// The view's cut/engrave command: opens the view's output dialog on its document.
#include "engine/document/prompts.h"
#include "engine/params/sheet_results.h"
#include "ui/output/output_dlg.h"
#include "ui/view/corvexa_view.h"

void CCorvexaView::OnCarveOut() {
    QuietPrompts quiet;
    Prompts& prompts = m_pPrompts != nullptr ? *m_pPrompts : quiet;
    TakeStoreChanges(m_model);
    // One dialog for the view's lifetime: what it keeps between openings stays.
    if (!m_pOutputDlg) m_pOutputDlg = std::make_unique<COutputDlg>(*this, prompts, this);
    m_pOutputDlg->Exec(prompts);
    viewport()->update();
}

COutputDlg* CCorvexaView::OutputDialog() const { return m_pOutputDlg.get(); }
