// Test pages for the OCR library: text pages drawn with QPainter in DejaVu Sans at 300 dpi, encoded as
// PNG, JPEG or multi-page G4 TIFF (libtiff), and recorders for the library's callbacks.
#pragma once

#include "documents/pdf/BcvOcrApi.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <tiffio.h>
#include <vector>

namespace bcv::ocrtest {

// 300 dots per inch divided by 0.0254 metres per inch is 11811.02, rounded to a whole number.
constexpr int kDotsPerMetre300 = 11811;

/// A white page of ASize pixels at 300 dpi with the lines in black DejaVu Sans, 10 mm high.
inline QImage RenderPage(const QStringList &ALines, QSize ASize = QSize(1400, 520))
{
    // One byte per pixel, which lets a test write grey values straight into the scan lines.
    QImage image(ASize, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    image.setDotsPerMeterX(kDotsPerMetre300);
    image.setDotsPerMeterY(kDotsPerMetre300);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the image's resolution; 64 pixels at 300 dpi are about
    // 5.4 mm.
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Baselines fall at 120, 230, 340 and 450, so the default height of 520 holds four lines; a
    // fifth at 560 would be lost.
    int y = 120;
    for (const QString &line : ALines) {
        painter.drawText(80, y, line);
        y += 110;
    }
    return image;
}

inline QByteArray Encode(const QImage &AImage, const char *AFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Comparing with a QByteArray compares the characters rather than the pointers. JPEG is saved
    // at quality 90, and -1 leaves other formats at their default.
    AImage.save(&buffer, AFormat, AFormat == QByteArray("JPEG") ? 90 : -1);
    return bytes;
}

/// The pages as one G4 TIFF (pixels darker than 128 black).
inline QByteArray G4Tiff(const std::vector<QImage> &APages)
{
    // libtiff writes to a real file here; the directory and the file disappear on return, after
    // the bytes have been read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    TIFF *tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff)
        return {};
    for (const QImage &page : APages) {
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, grey.width());
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, grey.height());
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // With this setting a 0 bit is white, so a cleared row is blank paper and only dark pixels
        // need a bit.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // TIFFSetField takes variable arguments and reads the resolutions as double, so the
        // literals need their decimal point.
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Rounded up to whole bytes: 900 pixels need 113 bytes, with 4 bits left unused.
        std::vector<uint8_t> row(static_cast<size_t>((grey.width() + 7) / 8));
        for (int y = 0; y < grey.height(); ++y) {
            // The loop below only sets bits, so black pixels of the previous row would remain
            // without this.
            std::fill(row.begin(), row.end(), 0);
            const uchar *line = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                if (line[x] < 128)
                    row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
        }
        // Ends the current page and begins an empty directory, which is why all tags are set anew
        // for each page.
        TIFFWriteDirectory(tiff);
    }
    // Closing completes the file and must come before it is read.
    TIFFClose(tiff);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

/// Collects what a result callback delivers.
struct TCollector {
    QByteArray Bytes;
    int Calls = 0;
    // Static, so that it can serve as a plain callback; AUser carries the collector. Deliveries
    // are joined in order, with the length given explicitly because PDF and image bytes may
    // contain zeros.
    static void Append(const char *AData, int ALength, void *AUser)
    {
        auto *self = static_cast<TCollector *>(AUser);
        self->Bytes.append(AData, ALength);
        ++self->Calls;
    }
};

/// Records the objects a producer call adds.
struct TObjectRecorder {
    struct TObject {
        int Number;
        int Generation;
        int Type;
        std::string Header;
        std::string Stream;
    };
    std::vector<TObject> Objects;

    // The result holds a pointer to this recorder, so the recorder must stay alive and in place
    // while the callbacks are in use.
    PdfProducerCallbacks Callbacks() { return {this, &AddObject, &AppendHeader, &AppendStream}; }
    static void *AddObject(void *AUser, int32_t ANumber, int32_t AGeneration, uint8_t AType)
    {
        auto *self = static_cast<TObjectRecorder *>(AUser);
        self->Objects.push_back({ANumber, AGeneration, AType, {}, {}});
        // The handle points into the vector, and adding another object may move the elements.
        // Header and stream of one object must therefore be complete before the next is added.
        return &self->Objects.back();
    }
    static void AppendHeader(void *AObject, const char *AText, int32_t ALength)
    {
        static_cast<TObject *>(AObject)->Header.append(AText, static_cast<size_t>(ALength));
    }
    static void AppendStream(void *AObject, const void *AData, int32_t ALength)
    {
        static_cast<TObject *>(AObject)->Stream.append(static_cast<const char *>(AData), static_cast<size_t>(ALength));
    }
};

/// Runs a tool on the bytes written to a temporary file "input<ASuffix>"; its exit code and output.
inline int RunTool(const QString &AProgram, QStringList AArguments, const QByteArray &AInput, const QString &ASuffix,
    QByteArray *AOutput = nullptr, QTemporaryDir *ADir = nullptr)
{
    QTemporaryDir own;
    // Passing ADir keeps files that the tool writes to %DIR available after the call; otherwise
    // they go with the local directory.
    QTemporaryDir &dir = ADir ? *ADir : own;
    const QString path = dir.filePath(QStringLiteral("input") + ASuffix);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(AInput);
    // The input must be fully on disk before the tool starts.
    file.close();
    for (QString &argument : AArguments)
        argument.replace(QStringLiteral("%IN"), path).replace(QStringLiteral("%DIR"), dir.path());
    QProcess process;
    // Error output is merged in, so a failed check can print the tool's own complaint.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AProgram, AArguments);
    process.waitForFinished(120000);
    if (AOutput)
        *AOutput = process.readAll();
    // A crashed tool gives -1, which is no regular exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline PdfDocumentSettings A4Settings(uint32_t AResolution = 300)
{
    // The braces set all fields to zero, so those not assigned below have a defined value.
    PdfDocumentSettings settings {};
    settings.PageWidth = 595276;
    settings.PageHeight = 841890;
    settings.Resolution = AResolution;
    return settings;
}

inline PdfProducerSettings A4ProducerSettings(uint32_t AResolution = 300)
{
    return {595276, 841890, AResolution};
}

} // namespace bcv::ocrtest
