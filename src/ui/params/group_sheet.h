// The group-settings sheet of a picture: blocks to groups with a preview (page 1), the
// method, direction and precision of a group (page 2), its incline, speed and depths
// (page 3). The rules live in CGroupSheetModel.
#pragma once

#include <QDialog>

#include "engine/params/group_sheet_model.h"
#include "engine/params/image_page_model.h"

class CImagePage;
class CViewModel;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// The thumbnail of the picture with its blocks, painted by the page model.
class CGroupPreview : public QWidget {
    Q_OBJECT
public:
    CGroupPreview(const CGroupPage1Model& model, QWidget* pParent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const CGroupPage1Model& m;
};

class CGroupSheet : public QDialog {
    Q_OBJECT
public:
    explicit CGroupSheet(QWidget* pParent = nullptr);

    // Runs the sheet modally on the view's working records and committed pairs with
    // the blocks under the context point; true for OK. The caller commits or reverts.
    bool Run(CViewModel& view, const std::vector<int32_t>& selection);

    CGroupSheetModel& Model() { return m_model; }
    // The image page (the groups' photo-engraving fields): on OK Run commits them
    // into the view's document.
    CImagePageModel& ImageModel() { return m_imageModel; }
    CImagePage* ImagePage() { return m_pImagePage; }
    void accept() override;

private:
    QWidget* BuildPage1();
    QWidget* BuildPage2();
    QWidget* BuildPage3();
    void Refresh();
    void OnPageChanged(int nPage);

    CGroupSheetModel m_model;
    CImagePageModel m_imageModel;
    CImagePage* m_pImagePage = nullptr;
    QTabWidget* m_pTabs;
    CGroupPreview* m_pPreview;
    QComboBox *m_pBlock, *m_pGroup1;
    QLineEdit *m_pTopLeft, *m_pBottomRight;
    QComboBox* m_pGroup2;
    QRadioButton* m_pMethod[4];
    QComboBox *m_pFemale, *m_pMale;
    QLineEdit* m_pPrecision;
    QComboBox* m_pGroup3;
    QLineEdit *m_pIncline, *m_pSpeed, *m_pLeast, *m_pMost;
    QRadioButton *m_pSpeedDefault, *m_pSpeedDefine, *m_pDepthDefault, *m_pDepthOwn;
    class CLaserFieldsBox* m_pLaser;
};
