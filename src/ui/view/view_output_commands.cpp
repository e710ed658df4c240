// The view's cut/engrave command: opens the output dialog on this view's document.
#include "engine/document/prompts.h"
#include "engine/params/sheet_results.h"
#include "ui/output/output_dialog.h"
#include "ui/view/corvexa_view.h"

void CCorvexaView::OnCarveOut() {
    QuietPrompts quiet;
    Prompts& prompts = m_pPrompts != nullptr ? *m_pPrompts : quiet;
    TakeStoreChanges(m_model);
    COutputDialog dlg(*this, prompts, window());
    dlg.exec();
    viewport()->update();
}
