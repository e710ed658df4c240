// Renders the main window offscreen with a test drawing and a test picture, to PNGs:
//   corvexa_screenshot OUTDIR
#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <algorithm>
#include <QDir>
#include <QMdiArea>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/document/corvexa_doc.h"
#include "engine/model/pen_list.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/view/corvexa_view.h"

namespace {

void AddPolygon(PenNode* pPen, const std::vector<std::pair<double, double>>& pts, bool bClose) {
    PathNode* pPath = AppendPath(pPen);
    for (size_t i = 1; i < pts.size(); ++i) AppendSeg(pPath, pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second);
    if (bClose) AppendSeg(pPath, pts.back().first, pts.back().second, pts.front().first, pts.front().second);
    pPath->bClosed = bClose ? 1 : 0;
}

std::vector<std::pair<double, double>> Circle(double cx, double cy, double r, int n = 72) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) pts.push_back({cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)});
    return pts;
}

void AddPenColor(CCorvexaDoc& doc, uint16_t nPen, uint32_t cr, uint8_t nMethod) {
    PenColor pc;
    pc.nPen = nPen;
    pc.crColor = cr;
    pc.nOrder = static_cast<uint32_t>(doc.m_arrPenColors.size() + 1);
    doc.m_arrPenColors.push_back(pc);
    doc.m_pParams[nPen].nMethod = nMethod;
}

// A name plate: frame, a filled star, rings, a wave and a row of hit points.
std::unique_ptr<CCorvexaDoc> DemoDrawing() {
    auto pDoc = std::make_unique<CCorvexaDoc>();
    CCorvexaDoc& doc = *pDoc;
    PenNode* pFrame = AppendPen(&doc.m_pPenList, 1);
    std::vector<std::pair<double, double>> frame;
    const double W = 14000, H = 9000, R = 900;
    for (int q = 0; q < 4; ++q) {
        const double cx = q == 0 || q == 3 ? W - R : R, cy = q < 2 ? H - R : R;
        for (int i = 0; i <= 12; ++i) {
            const double a = (q * 90 + i * 7.5) * M_PI / 180;
            frame.push_back({cx + R * std::cos(a), cy + R * std::sin(a)});
        }
    }
    AddPolygon(pFrame, frame, true);
    AddPenColor(doc, 1, MakeColor(200, 30, 30), 6);

    PenNode* pStar = AppendPen(&doc.m_pPenList, 2);
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 2800 : 1150, a = -M_PI / 2 + i * M_PI / 5;
        star.push_back({4200 + r * std::cos(a), 4700 + r * std::sin(a)});
    }
    AddPolygon(pStar, star, true);
    AddPolygon(pStar, Circle(4200, 4800, 600, 48), true);  // a hole by the alternate rule
    AddPenColor(doc, 2, MakeColor(30, 90, 200), 9);

    PenNode* pRings = AppendPen(&doc.m_pPenList, 3);
    for (double r = 600; r <= 2600; r += 500) AddPolygon(pRings, Circle(10000, 4700, r), true);
    AddPenColor(doc, 3, MakeColor(20, 140, 60), 6);

    PenNode* pWave = AppendPen(&doc.m_pPenList, 4);
    std::vector<std::pair<double, double>> wave;
    for (int i = 0; i <= 400; ++i) wave.push_back({1500 + i * 27.5, 8000 + 350 * std::sin(i * 0.12)});
    AddPolygon(pWave, wave, false);
    AddPenColor(doc, 4, MakeColor(40, 40, 40), 6);

    PenNode* pDots = AppendPen(&doc.m_pPenList, 5);
    for (int i = 0; i < 24; ++i) AddPolygon(pDots, {{1500.0 + i * 460, 1200}, {1500.0 + i * 460, 1200}}, false);
    AddPenColor(doc, 5, MakeColor(160, 60, 160), 6);

    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
    return pDoc;
}

// A 900 x 600 grey picture with two rectangular blocks and one polygon block.
std::unique_ptr<CCorvexaDoc> DemoPicture() {
    auto pDoc = std::make_unique<CCorvexaDoc>();
    CCorvexaDoc& doc = *pDoc;
    const int W = 900, H = 600, stride = 900;
    auto pInfo = std::make_unique<BmpInfo>();
    pInfo->nWidth = W;
    pInfo->nHeight = H;
    pInfo->nBitCount = 8;
    pInfo->nBytesPerRow = stride;
    doc.m_pBits.reset(new uint8_t[static_cast<size_t>(stride) * H]);
    for (int y = 0; y < H; ++y) {
        uint8_t* row = doc.m_pBits.get() + static_cast<size_t>(H - 1 - y) * stride;
        for (int x = 0; x < W; ++x) {
            const double d = std::hypot(x - 450.0, y - 300.0);
            double v = 235 - 0.25 * d + 18 * std::sin(x * 0.05) * std::cos(y * 0.04);
            if (std::hypot(x - 250.0, y - 250.0) < 110) v = 40 + 0.4 * std::hypot(x - 250.0, y - 250.0);
            if (x > 520 && x < 800 && y > 120 && y < 240) v = 70;
            if ((x / 30 + y / 30) % 2 == 0 && x > 540 && x < 780 && y > 330 && y < 520) v = 20;
            row[x] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    for (int i = 0; i < 256; ++i) doc.m_pPalette[i * 4] = doc.m_pPalette[i * 4 + 1] = doc.m_pPalette[i * 4 + 2] = static_cast<uint8_t>(i);
    doc.m_pBmpInfo = std::move(pInfo);
    doc.m_arrGroupRects = {CDRect(500, 100, 820, 260), CDRect(530, 320, 790, 530)};
    doc.m_arrGroupPoints = {CDPoint(130, 180), CDPoint(250, 110), CDPoint(370, 190), CDPoint(350, 370), CDPoint(160, 380)};
    doc.m_arrGroupPointCounts = {5};
    doc.m_nDocKind = DocKind::Bitmap;
    doc.m_dWidth = W;
    doc.m_dHeight = H;
    return pDoc;
}

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    const QString strOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(strOut);
    TempDir data, profile;
    setenv("CORVEXA_HOME", data.Path().c_str(), 1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(profile.Path()));
    QuietPrompts prompts;
    CCorvexaApp app(&prompts);
    if (!app.InitInstance({})) return 1;
    CMainFrame* pFrame = app.MainFrame();
    pFrame->showNormal();
    pFrame->resize(1280, 800);
    pFrame->activateWindow();
    Settle(300);
    pFrame->grab().save(strOut + QStringLiteral("/startup.png"));

    CChildFrame* pDrawing = app.AddDocument(DemoDrawing(), "nameplate.plt");
    Settle(300);
    pFrame->grab().save(strOut + QStringLiteral("/drawing.png"));

    CChildFrame* pPicture = app.AddDocument(DemoPicture(), "photo.bmp");
    Settle(300);
    pFrame->grab().save(strOut + QStringLiteral("/picture.png"));

    // The picture zoomed in twice about its middle.
    CCorvexaView* pView = pPicture->View();
    pView->OnCommand(32777);
    for (int i = 0; i < 2; ++i) {
        const QPoint mid(pView->viewport()->width() / 2, pView->viewport()->height() / 2);
        pView->Model().SetPointer(CanvasPoint{mid.x(), mid.y()}, CanvasPoint{mid.x(), mid.y()}, true);
        QMouseEvent release(QEvent::MouseButtonRelease, mid, pView->viewport()->mapToGlobal(mid), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pView->viewport(), &release);
    }
    Settle(200);
    pFrame->grab().save(strOut + QStringLiteral("/picture_zoom4.png"));
    (void)pDrawing;
    return 0;
}
