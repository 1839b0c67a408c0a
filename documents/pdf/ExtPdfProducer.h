// A PDF fragment passed around the program: a producer document that can move its objects to an
// anonymous swap file and bring them back, replace its images, split into one producer per page, copy
// itself, make a blank page, and be written, alone or with others, as a PDF file.
//
// Threads: every operation takes the document lock; a producer may be used from several threads, one
// operation at a time. Ownership: a producer owns its swap file; producers handed to a page consumer
// or returned by Clone belong to the receiver. Purge and RestorePurged never raise; the others raise
// bcv::Exception with the texts below.
#pragma once

#include "documents/pdf/ExtPdfProducerObject.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TStdSwapFile;

/// Page size in thousandths of a PDF point.
struct TExtPdfPageInfo {
    qint64 PageWidth = 0;
    qint64 PageHeight = 0;
    qint32 DPI = 0;
};

class TExtPdfProducer;
using TExtPdfProducerArray = std::vector<TExtPdfProducer *>;
/// Receives one producer and becomes its owner.
using TExtPdfProducerPageConsumer = std::function<void(std::unique_ptr<TExtPdfProducer> AProducer)>;

/// The callback record through which the OCR library adds objects to a producer (plain C calls).
extern "C" {
typedef void *(*TExtPdfAddObjectProc)(void *AContext, qint32 AObjID, qint32 AObjVer, quint8 AType);
typedef void (*TExtPdfAppendHeaderProc)(void *AObject, const char *AText, qint32 ALength);
typedef void (*TExtPdfAppendStreamProc)(void *AObject, const void *AData, qint32 ACount);
struct TExtPdfProducerCallbacks {
    void *Context;
    TExtPdfAddObjectProc AddObject;
    TExtPdfAppendHeaderProc AppendHeader;
    TExtPdfAppendStreamProc AppendStream;
};
}

class TExtPdfProducer : public TExtPdfProducerDocument
{
public:
    /// Runs AStepCount steps (0 to AStepCount - 1) in order, showing progress as it goes.
    using TProgressLauncher = std::function<void(int AStepCount, const std::function<void(int AStep)> &AStep)>;

    TExtPdfProducer();
    ~TExtPdfProducer() override;

    void Clear() override;
    bool HasObjects() override;
    bool IsPurged();

    /// Moves every object to the swap file; on failure the objects stay in memory.
    void Purge();
    /// Brings purged objects back; with ALazyStreams the streams are read from the swap file on
    /// demand. On failure the producer is left empty.
    void RestorePurged(bool ALazyStreams);
    /// Raises "PDF Producer failed to replace images: image count in the source is different from
    /// destination" when the image counts differ.
    void ReplaceImages(TExtPdfProducer &APdfProducer);
    void ExtractPages(const TExtPdfProducerPageConsumer &AConsumer);
    void CopyFrom(TExtPdfProducer &APdfProducer, bool AKeepDocumentID);
    std::unique_ptr<TExtPdfProducer> Clone(bool AKeepDocumentID);
    void MakeBlankPage(const TExtPdfPageInfo &APageInfo);
    /// "PdfProducer" while the objects are in memory, empty while purged.
    QString GetMemoryUtilization();
    /// This producer alone as a PDF file (no document information, no encryption).
    void WritePdf(QByteArray &AStream, const TExtPdfPageInfo *APageInfo);

    static void InitProducerCallbacks(TExtPdfProducerCallbacks &ARecord, TExtPdfProducer *AProducer);

    /// Restores eagerly and drops the swap file: for operations that change objects.
    void RestoreForChange();

private:
    std::unique_ptr<TStdSwapFile> FSwapFile;
    bool FPurged = false;
};

/// Texts of the document information dictionary.
struct TExtPdfDocumentInfo {
    QString Title;
    QString Author;
    QString Creator;
    QString Subject;
    QString Producer;
    QString Keywords;
};

/// Password protection of a written file. The file is encrypted with AES-256 (revision 6) unless
/// LegacyRc4 asks for RC4 with 128-bit keys (revision 3) for old readers.
struct TExtPdfSecurityOptions {
    bool Enabled = false;
    QString OwnerPassword;
    QString UserPassword;
    bool AllowPrint = true;
    bool AllowModify = true;
    bool AllowCopy = true;
    bool AllowAnnotate = true;
    bool LegacyRc4 = false;
};

/// Writes the producers, in page order, as one PDF file into AOutput (emptied first). Objects shared
/// by several producers are written once. On failure AOutput is empty and the error passed on.
void WritePdfProducers(const TExtPdfProducerArray &AProducers, QByteArray &AOutput, const TExtPdfPageInfo *APageInfo,
    const TExtPdfDocumentInfo *ADocumentInfo, const TExtPdfSecurityOptions *ASecurityOptions);

} // namespace bcv
