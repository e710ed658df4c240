#include "ui/output/path_edit_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_welcome.h"
#include "ui/dialog/dialog_controls.h"
#include "ui/view/corvexa_view.h"
#include "ui/view/qt_canvas.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }

}  // namespace

CPathPreviewFrame::CPathPreviewFrame(const CPathEditModel& model, bool bAllFigures, QWidget* pParent)
    : QGroupBox(pParent), m_model(model), m_bAll(bAllFigures) {
    setMinimumSize(bAllFigures ? 304 : 312, 286);
}

void CPathPreviewFrame::Render(QImage& image) const {
    image.fill(palette().base().color());
    const PathPreview pv = m_model.MakePreview(m_bAll, image.width() - 80, image.height() - 50);
    QPainter p(&image);
    const QPen layer(QtCanvas::ToQColor(pv.crLayer), 0);
    const QPen highlight(QtCanvas::ToQColor(kPathHighlight), 0);
    for (const PathPreview::Figure& f : pv.arrFigures) {
        p.setPen(f.bHighlight ? highlight : layer);
        static_assert(sizeof(CanvasPoint) == sizeof(QPoint));
        p.drawPolyline(reinterpret_cast<const QPoint*>(f.arrPoints.data()), static_cast<int>(f.arrPoints.size()));
        if (m_bAll) {
            const QString text = QString::number(f.nNumber);
            const QRect r = p.fontMetrics().boundingRect(text);
            const QRect box(f.ptLabel.x, f.ptLabel.y, r.width() + 2, r.height());
            p.fillRect(box, Qt::white);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    if (pv.bArrow) {
        p.setPen(highlight);
        p.drawLine(pv.ptWing1.x, pv.ptWing1.y, pv.ptTip.x, pv.ptTip.y);
        p.drawLine(pv.ptWing2.x, pv.ptWing2.y, pv.ptTip.x, pv.ptTip.y);
    }
}

void CPathPreviewFrame::paintEvent(QPaintEvent*) {
    // Drawn off-screen, then copied to the frame in one transfer.
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

CPathEditDlg::CPathEditDlg(CCorvexaView& view, QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(Text(kPathEditorSegment, kPathEditTitle));
    setObjectName(QStringLiteral("dialog277"));
    CViewModel& vm = view.Model();
    m_model.Open(vm.PenList(), &vm.PenColors());

    m_pAll = new CPathPreviewFrame(m_model, true, this);
    m_pAll->setObjectName(QStringLiteral("group1286"));
    m_pOne = new CPathPreviewFrame(m_model, false, this);
    m_pOne->setObjectName(QStringLiteral("group1287"));

    QGroupBox* pLayerBox = NewGroup(Text(kPathEditorSegment, kPathEditColorLayer), "group1288", this);
    m_pLayers = NewCombo("combo1289", pLayerBox->title(), pLayerBox);
    m_pSwatch = NewLabel(QString(), "static1290", pLayerBox);
    m_pSwatch->setFixedSize(26, 16);
    m_pSwatch->setAutoFillBackground(true);
    auto* pLayerLayout = new QVBoxLayout(pLayerBox);
    pLayerLayout->addWidget(m_pLayers);
    pLayerLayout->addWidget(m_pSwatch);

    auto* pEditBox = new QGroupBox(Text(kWelcomeSegment, kTextPathEditBox), this);
    QGroupBox* pFigureBox = NewGroup(Text(kPathEditorSegment, kPathEditFigure), "group1292", pEditBox);
    m_pFigures = NewCombo("combo1291", pFigureBox->title(), pFigureBox);
    QPushButton* pReverse = NewButton(Text(kPathEditorSegment, kPathEditCuttingDirection), "button1293", pFigureBox);
    auto* pFigureLayout = new QVBoxLayout(pFigureBox);
    pFigureLayout->addWidget(m_pFigures);
    pFigureLayout->addWidget(pReverse);

    QGroupBox* pOrderBox = NewGroup(Text(kPathEditorSegment, kPathEditCuttingOrder), "group1296", pEditBox);
    m_pPosition = NewEdit("edit1295", pOrderBox);
    NameControl(m_pPosition, pOrderBox->title());
    QPushButton* pConfirm = NewButton(Text(kPathEditorSegment, kPathEditConfirm), "button1294", pOrderBox);
    NameControl(pConfirm, pOrderBox->title() + QLatin1Char(' ') + pConfirm->text());
    auto* pOrderLayout = new QHBoxLayout(pOrderBox);
    pOrderLayout->addWidget(m_pPosition);
    pOrderLayout->addWidget(pConfirm);

    QGroupBox* pStepBox = NewGroup(Text(kPathEditorSegment, kPathEditStep), "group1297", pEditBox);
    m_pStep = NewEdit("edit1298", pStepBox);
    NameControl(m_pStep, pStepBox->title());
    QPushButton* pStart = NewButton(Text(kPathEditorSegment, kPathEditStartPoint), "button1299", pStepBox);
    auto* pStepLayout = new QVBoxLayout(pStepBox);
    pStepLayout->addWidget(m_pStep);
    pStepLayout->addWidget(pStart);

    auto* pEditLayout = new QHBoxLayout(pEditBox);
    pEditLayout->addWidget(pFigureBox);
    pEditLayout->addWidget(pOrderBox);
    pEditLayout->addWidget(pStepBox);

    QPushButton* pOk = NewButton(Text(kPathEditorSegment, kPathEditOk), "buttonOk", this);
    pOk->setDefault(true);
    // Enter presses the focused button here, as in a dialog's own buttons; OK otherwise.
    for (QPushButton* p : {pReverse, pConfirm, pStart, pOk}) p->setAutoDefault(true);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pAll);
    pTop->addWidget(m_pOne);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(pLayerBox);
    pBottom->addWidget(pEditBox, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addLayout(pBottom);
    pLayout->addWidget(pOk, 0, Qt::AlignHCenter);

    ShowModel();

    connect(m_pLayers, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_model.SelectLayer(i);
        ShowModel();
        Repaint();
    });
    connect(m_pFigures, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_model.SelectFigure(i);
        ShowModel();
        Repaint();
    });
    // The typed start step is the model's: choosing a layer or a figure shows it again.
    connect(m_pStep, &QLineEdit::textEdited, this, [this](const QString& strText) { m_model.m_strStep = strText.toStdString(); });
    connect(pReverse, &QPushButton::clicked, this, [this] {
        m_model.Reverse();
        Repaint();
    });
    connect(pStart, &QPushButton::clicked, this, [this] {
        m_model.m_strStep = m_pStep->text().toStdString();
        m_model.StartPosition();
        ShowModel();
        Repaint();
    });
    connect(pConfirm, &QPushButton::clicked, this, [this] {
        m_model.m_strPosition = m_pPosition->text().toStdString();
        m_model.MoveFigure();
        ShowModel();
        Repaint();
    });
    connect(pOk, &QPushButton::clicked, this, &CPathEditDlg::accept);
    // The caption is set once more when the dialog has come up.
    m_timer.setSingleShot(true);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { setWindowTitle(Text(kPathEditorSegment, kPathEditTitle)); });
    m_timer.start();
}

void CPathEditDlg::ShowModel() {
    ShowCombo(m_pLayers, m_model.LayerState());
    ShowCombo(m_pFigures, m_model.FigureState());
    ShowEdit(m_pPosition, m_model.PositionState());
    ShowEdit(m_pStep, m_model.StepState());
    uint32_t cr = 0;
    QPalette pal = m_pSwatch->palette();
    pal.setColor(QPalette::Window, m_model.SwatchColor(&cr) ? QtCanvas::ToQColor(cr) : palette().color(QPalette::Window));
    m_pSwatch->setPalette(pal);
}

void CPathEditDlg::Repaint() {
    m_pAll->update();
    m_pOne->update();
}
