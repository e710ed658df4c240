// Printing from the main frame: Print (menu, button, Ctrl+P), Print Preview and
// Print Setup share one printer, so that the setup is what is printed with.
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_window.h"
#include "ui/app/main_frame.h"
#include "ui/view/corvexa_view.h"

void CMainFrame::OnFilePrint() {
    CCorvexaView* pView = ActiveView();
    if (pView == nullptr) return;
    QPrintDialog dialog(m_pPrinter.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    pView->PrintDocument(*m_pPrinter);
}

void CMainFrame::OnFilePrintPreview() {
    CCorvexaView* pView = ActiveView();
    if (pView == nullptr) return;
    QPrintPreviewDialog dialog(m_pPrinter.get(), this);
    dialog.setWindowTitle(QString::fromStdString(IText(kWindowSegment, kTextPrintPreview)));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, pView, [pView](QPrinter* pPrinter) { pView->PrintDocument(*pPrinter); });
    dialog.exec();
}

void CMainFrame::OnFilePrintSetup() {
    QPageSetupDialog dialog(m_pPrinter.get(), this);
    dialog.exec();
}
