// The contour editor: layer and figure lists, reversing, the start of a closed figure,
// the cutting order, and two previews drawn off-screen. The rules live in
// CPathEditModel; every change is made at once on the view's pens.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QTimer>

#include "engine/output/path_edit_model.h"

class CCorvexaView;
class QComboBox;
class QLabel;
class QLineEdit;

// One preview frame (1286 all figures, 1287 the current one).
class CPathPreviewFrame : public QGroupBox {
    Q_OBJECT
public:
    CPathPreviewFrame(const CPathEditModel& model, bool bAllFigures, QWidget* pParent);
    // Paints the preview into an image of the frame's size.
    void Render(QImage& image) const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const CPathEditModel& m_model;
    bool m_bAll;
};

class CPathEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPathEditDlg(CCorvexaView& view, QWidget* pParent = nullptr);

    CPathEditModel& Model() { return m_model; }

private:
    void ShowModel();
    void Repaint();

    CPathEditModel m_model;
    QComboBox* m_pLayers = nullptr;
    QComboBox* m_pFigures = nullptr;
    QLineEdit* m_pPosition = nullptr;
    QLineEdit* m_pStep = nullptr;
    QLabel* m_pSwatch = nullptr;
    CPathPreviewFrame* m_pAll = nullptr;
    CPathPreviewFrame* m_pOne = nullptr;
    QTimer m_timer;
};
