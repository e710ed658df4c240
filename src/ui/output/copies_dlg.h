// The multiple-copies dialog: sheet size, start point, rows, columns and pitches,
// and a to-scale preview of every copy that fits. The rules live in CCopiesModel.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPainterPath>
#include <vector>

#include "engine/output/copies_model.h"

class QLineEdit;

// The preview frame (control 1205): draws the model's sheet and copies.
class CCopiesFrame : public QWidget {
    Q_OBJECT
public:
    CCopiesFrame(const CCopiesModel& model, QWidget* pParent);
    // Rebuilds the cached drawing of one copy after a layout.
    void Rebuild();
    // Paints the frame into an image of the frame's size.
    void Render(QImage& image) const;
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

    static constexpr int kWidth = 480;   // pixels
    static constexpr int kHeight = 360;  // pixels

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const CCopiesModel& m_model;
    QImage m_copy;          // one copy: the pens and the snapshots, transparent elsewhere
    int m_nCopyX = 0;       // pixel of the copy image's top-left corner relative to a copy's offset
    int m_nCopyY = 0;
    std::vector<QImage> m_snapshots;
};

class CCopiesDlg : public QDialog {
    Q_OBJECT
public:
    CCopiesDlg(const CopiesInput& input, QWidget* pParent = nullptr);
    ~CCopiesDlg() override;

    const CCopiesModel& Model() const { return m_model; }
    CCopiesModel& Model() { return m_model; }
    CCopiesFrame* Frame() const { return m_pFrame; }

    void accept() override;
    void reject() override;

private:
    void ReadFields();
    void ShowFields();
    void OnEnter();

    CCopiesModel m_model;
    CCopiesFrame* m_pFrame = nullptr;
    QLineEdit* m_pEdits[CCopiesModel::kFieldCount] = {};
    bool m_bClosed = false;
};
