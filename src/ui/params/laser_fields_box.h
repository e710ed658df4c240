// The laser fields of a sheet page (power, minimum power, passes, pass depth, air
// assist, constant power) as a group box beside the page's speed. The rules live in
// CLaserFieldsModel; the box shows its state and forwards the operator's changes.
#pragma once

#include <QGroupBox>

#include "engine/params/laser_fields_model.h"

class QCheckBox;
class QLineEdit;

class CLaserFieldsBox : public QGroupBox {
    Q_OBJECT
public:
    CLaserFieldsBox(CLaserFieldsModel& model, QWidget* pParent);
    // Shows the model's state.
    void Refresh();

private:
    CLaserFieldsModel& m;
    QLineEdit *m_pPower, *m_pMinPower, *m_pPasses, *m_pPassDepth;
    QCheckBox *m_pAirAssist, *m_pConstant;
};
