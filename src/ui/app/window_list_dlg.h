// The list of every document window, opened by "More Windows..." of the Window menu.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

class CWindowListDlg : public QDialog {
    Q_OBJECT
public:
    // titles in the Window menu's order; nCurrent is selected first.
    CWindowListDlg(const QStringList& titles, int nCurrent, QWidget* pParent = nullptr);

    // The chosen window's index (-1 none).
    int Chosen() const;
    QListWidget* List() const { return m_pList; }

private:
    QListWidget* m_pList;
};
