// The view's machine-operation command.
#include "engine/document/corvexa_doc.h"
#include "ui/machine/machine_dlg.h"
#include "ui/view/corvexa_view.h"

void CCorvexaView::OnMachineOperation() {
    CMachineDlg dlg(this);
    dlg.exec();
    // Whatever closed the dialog, the document takes its anchor.
    Doc().m_nAnchor = dlg.Anchor();
}
