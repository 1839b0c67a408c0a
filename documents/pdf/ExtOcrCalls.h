// The program's calls into the OCR library (image test, image and JBIG2 pages into a producer, OCR of a
// page into a producer) with their result texts, and the checks and lists of the OCR languages.
//
// Threads: the calls run on worker threads, in parallel for different producers; each call works on its
// own producer, buffers and callback record. The binding must be loaded (LoadOcrLibrary) or loadable.
#pragma once

#include "documents/pdf/ExtPdfProducer.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace bcv {

class TStdPooledThread;

/// True when the library can read the image; false while the image-to-PDF set is not bound (LoadOcrLibrary).
bool IsImageSupportedByLeptonicaCall(const QByteArray &AImage);

/// The image's pages as objects of the producer; AError receives the library's result text (empty on
/// success) or the message of a bcv::Exception raised on the way. Raises when the set cannot be loaded.
void ConvertImageToPdfProducer(
    const QByteArray &AImage, TExtPdfProducer &AProducer, const TExtPdfPageInfo &APageInfo, QString &AError);
/// The same with the picture stored as a JBIG2 stream.
void ConvertImageToJbig2PdfProducer(
    const QByteArray &AImage, TExtPdfProducer &AProducer, const TExtPdfPageInfo &APageInfo, QString &AError);
/// OCR of the image into the producer (picture plus invisible text): APageImage, when given, is the
/// picture shown; the recognised text is appended to AText and the library's messages to AMessages; the
/// worker thread's abort stops the recognition. Language and data folder are checked first.
void RecognizeImageToPdfProducer(const QString &ALanguage, const QByteArray &AImage, const QByteArray *APageImage,
    QString &AError, TStdPooledThread *AThread, QByteArray *AMessages, QByteArray *AText,
    const TExtPdfPageInfo &APageInfo, TExtPdfProducer &AProducer);

/// The bytes as UTF-8 lines, each ended by CR LF; empty for none.
QString OcrOutputToText(const QByteArray *AStream);

/// Result texts of the three families; empty for 0.
QString ImageToPdfErrorText(int ACode);
QString Jbig2ErrorText(int ACode);
QString OcrErrorText(int ACode);

/// Language names are trimmed and lower-cased (A to Z) before they are compared with the table.
bool IsValidOcrLanguage(const QString &ALanguage);
/// Valid, and its data file is in the OCR data folder.
bool IsOcrLanguageInstalled(const QString &ALanguage);
/// "This is not a valid language: "…"" or "This language is not installed: "…"", else empty.
QString CheckOcrLanguage(const QString &ALanguage);
/// Once per table entry, in order: 1-based index, short name, installed, long name.
void ListOcrLanguages(const std::function<void(int, const QString &, bool, const QString &)> &AReceiver);
/// The short name at a 1-based index; empty outside 1 to 107.
QString GetOcrLanguageName(int AIndex);
/// The 1-based index of a name, 0 when it is not in the table.
int GetOcrLanguageIndex(const QString &ALanguage);

} // namespace bcv
