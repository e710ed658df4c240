/*
 * Turns a picture file into 24-bit blue-green-red rows, bottom row first as in a BMP, blended over
 * white. Decode checks the first bytes before starting Qt's GUI side: a file it cannot open or
 * recognise gives NotImage, a recognised picture that cannot be decoded gives Failed. Standard
 * error is muted while Qt works, and the caller's record is filled only after the last step that
 * can fail.
 */
#include "gui/image_decoder_qt.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <new>

#include "engine/formats/bmp_file.h"
#include "gui/gui_support.h"

namespace {

constexpr int kAllocationLimitMb = 1024;  // largest decoded picture accepted

// The formats taken, by their signatures.
bool LooksLikePicture(const QByteArray& head) {
    const auto starts = [&head](const char* sig, int n) { return head.size() >= n && std::memcmp(head.constData(), sig, n) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return true;                // PNG
    if (starts("\xFF\xD8\xFF", 3)) return true;                     // JPEG
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return true;    // GIF
    constexpr char kTiffIntel[] = {'I', 'I', '*', '\0'}, kTiffMotorola[] = {'M', 'M', '\0', '*'};
    if (starts(kTiffIntel, 4) || starts(kTiffMotorola, 4)) return true;  // TIFF
    // RIFF also wraps other content, such as WAV sound, so bytes 8 to 11 must name WebP as well.
    if (head.size() >= 12 && starts("RIFF", 4) && std::memcmp(head.constData() + 8, "WEBP", 4) == 0) return true;
    return false;
}

// Keeps the image libraries' own complaints (a damaged file, a missing runtime folder)
// off standard error while a picture is decoded: Qt's through its message handler,
// the codec libraries' (which print directly) by pointing descriptor 2 at /dev/null.
// The opener reports the failure in its own words.
class QuietDecoding {
public:
    QuietDecoding() : m_old(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {
        // Text buffered earlier must still reach the real standard error, so it goes out before
        // the switch.
        std::fflush(stderr);
        m_nSavedFd = ::dup(STDERR_FILENO);
        const int nNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Without a saved copy there would be no way back, so standard error then stays as it is.
        if (m_nSavedFd >= 0 && nNull >= 0) ::dup2(nNull, STDERR_FILENO);
        if (nNull >= 0) ::close(nNull);
    }
    ~QuietDecoding() {
        // Flushed while descriptor 2 still leads to /dev/null; after the restore, buffered
        // complaints would show.
        std::fflush(stderr);
        if (m_nSavedFd >= 0) {
            ::dup2(m_nSavedFd, STDERR_FILENO);
            ::close(m_nSavedFd);
        }
        qInstallMessageHandler(m_old);
    }
    QuietDecoding(const QuietDecoding&) = delete;
    QuietDecoding& operator=(const QuietDecoding&) = delete;

private:
    QtMessageHandler m_old;
    int m_nSavedFd = -1;
};

// Blends a colour channel over white by its alpha (0..255).
inline uint8_t OverWhite(int c, int a) { return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255); }

}  // namespace

DecodeResult QtImageDecoder::Decode(const std::string& strPath, DecodedImage& out) {
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly)) return DecodeResult::NotImage;
    if (!LooksLikePicture(file.read(16))) return DecodeResult::NotImage;
    file.close();

    // Must precede EnsureGuiApplication, whose start-up notes are to be muted too; it lasts until
    // Decode returns.
    const QuietDecoding quiet;
    EnsureGuiApplication();
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QImageReader reader(QString::fromStdString(strPath));
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage read = reader.read();
    if (read.isNull() || read.width() <= 0 || read.height() <= 0) return DecodeResult::Failed;
    // This format keeps colours not multiplied by alpha, so OverWhite applies the alpha exactly
    // once.
    const QImage img = read.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return DecodeResult::Failed;

    const uint64_t nWidth = static_cast<uint64_t>(img.width());
    const uint64_t nHeight = static_cast<uint64_t>(img.height());
    const uint64_t nStride = BmpStride(nWidth, 24);
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[nStride * nHeight]);
    if (!bits) return DecodeResult::Failed;
    for (uint64_t y = 0; y < nHeight; ++y) {
        // With 3 rows, output row 0 comes from image row 2.
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(static_cast<int>(nHeight - 1 - y)));
        uint8_t* dst = bits.get() + y * nStride;
        for (uint64_t x = 0; x < nWidth; ++x) {
            const QRgb c = src[x];
            const int a = qAlpha(c);
            // The 127 in OverWhite rounds to nearest: channel 100 at alpha 128 gives 45312 / 255 =
            // 177, and alpha 0 gives 255, plain white.
            dst[3 * x] = OverWhite(qBlue(c), a);
            dst[3 * x + 1] = OverWhite(qGreen(c), a);
            dst[3 * x + 2] = OverWhite(qRed(c), a);
        }
        std::memset(dst + 3 * nWidth, 0, nStride - 3 * nWidth);
    }

    // QImage reports its own default resolution when the file gives none.
    const QImage blank(1, 1, QImage::Format_ARGB32);
    const int nPpmX = read.dotsPerMeterX();
    const int nPpmY = read.dotsPerMeterY();
    // A file that states exactly Qt's default on both axes also counts as giving none, and 0 is
    // reported for both.
    const bool bGiven = nPpmX > 0 && nPpmY > 0 && (nPpmX != blank.dotsPerMeterX() || nPpmY != blank.dotsPerMeterY());
    out.nWidth = static_cast<uint32_t>(nWidth);
    out.nHeight = static_cast<uint32_t>(nHeight);
    out.nPpmX = bGiven ? static_cast<uint32_t>(nPpmX) : 0;
    out.nPpmY = bGiven ? static_cast<uint32_t>(nPpmY) : 0;
    out.pBits = std::move(bits);
    return DecodeResult::Decoded;
}

void InstallImageDecoder() {
    // Static, so the pointer handed over stays valid after the return and repeated calls pass the
    // same one.
    static QtImageDecoder decoder;
    SetImageDecoder(&decoder);
}
