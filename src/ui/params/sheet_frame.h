// The frame every parameter sheet shares: a tab widget over OK and Cancel.
#pragma once

class QDialog;
class QTabWidget;

// Lays out pSheet as tabs above OK and Cancel (texts 16.2 and 15.4), wired to the
// dialog's accept and reject; returns the tab widget.
QTabWidget* BuildSheetFrame(QDialog* pSheet);
