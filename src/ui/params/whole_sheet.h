// The general-settings sheet of a picture: method, direction, hit points and precision
// (page 1), speed, depths, compensation and incline (page 2), the picture's size and
// resolution (page 3). The rules live in CWholeSheetModel.
#pragma once

#include <QDialog>

#include "engine/params/image_page_model.h"
#include "engine/params/whole_sheet_model.h"

class CCorvexaDoc;
class CImagePage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class CWholeSheet : public QDialog {
    Q_OBJECT
public:
    explicit CWholeSheet(QWidget* pParent = nullptr);

    // Runs the sheet modally on record 0 and the picture description; on OK writes
    // record 0 and returns true.
    bool Run(ParamRecord& r0, const BmpInfo* pInfo);
    // The same, with the extra fields of record 0 (written with it on OK).
    bool Run(ParamRecord& r0, RecordExtras& extras0, const BmpInfo* pInfo);

    CWholeSheetModel& Model() { return m_model; }
    // The document whose image fields the image page edits (null: the page shows the
    // defaults and stores nothing); OK commits them into it.
    void SetImageDocument(CCorvexaDoc* pDoc) { m_pImageDoc = pDoc; }
    CImagePageModel& ImageModel() { return m_imageModel; }
    CImagePage* ImagePage() { return m_pImagePage; }
    void accept() override;

private:
    QWidget* BuildPage1();
    QWidget* BuildPage2();
    QWidget* BuildPage3();
    void Refresh();
    void OnPageChanged(int nPage);

    CWholeSheetModel m_model;
    CImagePageModel m_imageModel;
    CImagePage* m_pImagePage = nullptr;
    CCorvexaDoc* m_pImageDoc = nullptr;
    QTabWidget* m_pTabs;
    QRadioButton* m_pMethod[4];
    QComboBox *m_pFemale, *m_pMale;
    QCheckBox *m_pHitPoint, *m_pFrame;
    QLineEdit *m_pHitTime, *m_pHitRange, *m_pPrecision;
    QRadioButton *m_pSpeedDefault, *m_pSpeedDefine, *m_pDepthDefault, *m_pDepthOwn;
    QLineEdit *m_pSpeed, *m_pLeast, *m_pMost, *m_pRepair, *m_pIncline;
    class CLaserFieldsBox* m_pLaser;
    QLineEdit* m_pInfo[4];
};
