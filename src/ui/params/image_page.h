// The image page of the general settings and of the group settings: mode, its
// parameters, tone adjustments, size, line interval, overscan and scan offset, with
// the original and the processed picture side by side. The rules live in
// CImagePageModel.
#pragma once

#include <QWidget>
#include <array>

#include "engine/params/image_page_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

class CImagePage : public QWidget {
    Q_OBJECT
public:
    CImagePage(CImagePageModel& model, bool bGroups, QWidget* pParent);
    // Shows the model's states; the preview follows shortly after.
    void Refresh();
    // Draws the preview now (tests).
    void UpdatePreview();

private:
    CImagePageModel& m;
    QComboBox* m_pGroup = nullptr;
    QComboBox* m_pMode;
    std::array<QLineEdit*, 12> m_pEdits{};
    QCheckBox *m_pInvert, *m_pKeepAspect;
    QLabel *m_pProblem, *m_pGrid, *m_pOriginal, *m_pProcessed;
    QTimer* m_pTimer;
};
