// The view's machine-operation command.
#include "engine/document/corvexa_doc.h"
#include "engine/machine/frame_box.h"
#include "ui/machine/machine_dlg.h"
#include "ui/view/corvexa_view.h"

void CCorvexaView::OnMachineOperation() {
    // Framing traces the job of the last output run, else the drawing, about the anchor.
    auto frame = [this](int nAnchor, FrameBox& box) {
        return DocumentFrameBox(Doc(), m_model.PenList(), nAnchor, box);
    };
    CMachineDlg dlg(this, nullptr, frame);
    dlg.exec();
    // Whatever closed the dialog, the document takes its anchor.
    Doc().m_nAnchor = dlg.Anchor();
}
