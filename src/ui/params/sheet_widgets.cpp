#include "ui/params/sheet_widgets.h"

#include <QPainter>
#include <QSvgRenderer>

#include "engine/model/pen_color.h"
#include "engine/text/interface_text.h"

QString SheetText(int nSegment, int nEntry) { return QString::fromStdString(IText(nSegment, nEntry)); }

CColorSwatch::CColorSwatch(QWidget* pParent) : QFrame(pParent) {
    setFrameShape(QFrame::Box);
    setMinimumSize(40, 20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CColorSwatch::SetColor(uint32_t crColor) {
    m_crColor = crColor;
    update();
}

void CColorSwatch::paintEvent(QPaintEvent* pEvent) {
    {
        QPainter p(this);
        p.fillRect(contentsRect(), QColor(static_cast<int>(ColorRed(m_crColor)), static_cast<int>(ColorGreen(m_crColor)),
                                          static_cast<int>(ColorBlue(m_crColor))));
    }
    QFrame::paintEvent(pEvent);
}

// The pictures of the sheets live in the library's own resource file.
static void InitParamsResources() { Q_INIT_RESOURCE(params); }

CSvgPicture::CSvgPicture(const QString& strResource, QWidget* pParent) : QWidget(pParent) {
    InitParamsResources();
    m_pRenderer = new QSvgRenderer(strResource, this);
    setFixedSize(sizeHint());
}

QSize CSvgPicture::sizeHint() const { return m_pRenderer->defaultSize(); }

void CSvgPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_pRenderer->render(&p, QRectF(rect()));
}
