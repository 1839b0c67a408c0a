// The OCR library against the tools of its field, each as a ratio from one run on the same A4 letter
// page at 300 dpi: OCR of the PNG against the `tesseract` command line (time), and the JBIG2 coder
// against libtiff's G4 on the same bi-level page (time and size; the JBIG2 time includes reading the
// page from PNG and thresholding it). A ratio below 1 means ours is faster or smaller.
#include "ocr/tests/OcrTestPages.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <tiffio.h>

using namespace bcv::ocrtest;

namespace {

const char *const kTessData = "/usr/share/tesseract-ocr/5/tessdata/";

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "ocr_bench";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

const QImage &LetterPage()
{
    static const QImage page = [] {
        EnsureApplication();
        QStringList lines;
        for (int i = 0; i < 28; ++i)
            lines << QStringLiteral("Line %1: the quarterly statement of account number %2 is enclosed.")
                         .arg(i + 1)
                         .arg(4711 + i);
        QImage image = RenderPage({}, QSize(2480, 3508));
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(42);
        painter.setFont(font);
        int y = 300;
        for (const QString &line : lines) {
            painter.drawText(250, y, line);
            y += 100;
        }
        return image;
    }();
    return page;
}

void OcrAgainstTesseractCommandLine(benchmark::State &AState)
{
    const QByteArray png = Encode(LetterPage(), "PNG");
    double ours = 0, cli = 0;
    for (auto _ : AState) {
        TCollector text;
        QElapsedTimer timer;
        timer.start();
        const int code = OcrImageToText(kTessData, "eng", png.constData(), static_cast<int>(png.size()),
            &TCollector::Append, &text, nullptr, nullptr, nullptr, nullptr);
        ours = timer.nsecsElapsed() / 1e9;
        if (code != 0)
            AState.SkipWithError("OCR failed");
        QByteArray output;
        timer.restart();
        if (RunTool(QStringLiteral("tesseract"),
                {QStringLiteral("%IN"), QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng"),
                    QStringLiteral("--oem"), QStringLiteral("1")},
                png, QStringLiteral(".png"), &output)
            != 0)
            AState.SkipWithError("tesseract command line failed");
        cli = timer.nsecsElapsed() / 1e9;
    }
    AState.counters["ours_s"] = ours;
    AState.counters["tesseract_cli_s"] = cli;
    AState.counters["time_ratio"] = cli > 0 ? ours / cli : 0;
}
BENCHMARK(OcrAgainstTesseractCommandLine)->Iterations(1)->Unit(benchmark::kSecond);

/// The page as a G4 TIFF written by libtiff; ASeconds counts the encoding only (rows are packed first).
QByteArray G4(const QImage &APage, double &ASeconds)
{
    const int stride = (APage.width() + 7) / 8;
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * APage.height(), 0);
    for (int y = 0; y < APage.height(); ++y) {
        const uchar *line = APage.constScanLine(y);
        for (int x = 0; x < APage.width(); ++x)
            if (line[x] < 150)
                rows[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.tif"));
    QElapsedTimer timer;
    timer.start();
    TIFF *tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, APage.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, APage.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, APage.height());
    for (int y = 0; y < APage.height(); ++y)
        TIFFWriteScanline(tiff, rows.data() + static_cast<size_t>(y) * stride, static_cast<uint32_t>(y), 0);
    TIFFClose(tiff);
    ASeconds = timer.nsecsElapsed() / 1e9;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void Jbig2AgainstG4(benchmark::State &AState)
{
    const QImage &page = LetterPage();
    // The same bi-level page for both coders: the G4 writer thresholds at 128 itself.
    QImage bilevel = page.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < bilevel.height(); ++y) {
        uchar *line = bilevel.scanLine(y);
        for (int x = 0; x < bilevel.width(); ++x)
            line[x] = line[x] < 150 ? 0 : 255;
    }
    const QByteArray png = Encode(bilevel, "PNG");
    double ours = 0, g4 = 0;
    qsizetype oursSize = 0, g4Size = 0;
    for (auto _ : AState) {
        TCollector jbig2;
        QElapsedTimer timer;
        timer.start();
        if (ImageToJbig2Picture(
                png.constData(), static_cast<int>(png.size()), Jbig2OutputEmbedded, &TCollector::Append, &jbig2)
            != 0)
            AState.SkipWithError("JBIG2 failed");
        ours = timer.nsecsElapsed() / 1e9;
        oursSize = jbig2.Bytes.size();
        g4Size = G4(bilevel, g4).size();
    }
    AState.counters["jbig2_bytes"] = static_cast<double>(oursSize);
    AState.counters["g4_bytes"] = static_cast<double>(g4Size);
    AState.counters["size_ratio"] = g4Size ? static_cast<double>(oursSize) / g4Size : 0;
    AState.counters["time_ratio"] = g4 > 0 ? ours / g4 : 0;
}
BENCHMARK(Jbig2AgainstG4)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
