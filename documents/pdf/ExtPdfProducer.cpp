/*
 * Holds PDF objects in memory or parked in a swap file, and writes the objects of one or more
 * producers as a single PDF. Purge moves the objects to the file; RestorePurged brings them back,
 * with streams optionally left in the file; RestoreForChange also gives up the file, because
 * changed objects no longer match it. Library callbacks add objects through the same path. Writing
 * numbers the objects first, then resolves references on header clones, and encrypts the finished
 * bytes last if asked. Methods call each other while holding the producer's lock, so it must be
 * recursive.
 */
#include "documents/pdf/ExtPdfProducer.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StdSwapFile.h"
#include "foundation/files/StreamIo.h"

#include <QDateTime>
#include <QHash>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace bcv {

namespace {

QByteArray FormatPoints(qint64 AThousandths)
{
    // 595276 becomes "595.276"; there are always three decimals.
    return QByteArray::number(double(AThousandths) / 1000.0, 'f', 3);
}

void WriteAll(TStdSwapFile &AFile, const QByteArray &AData)
{
    qint64 done = 0;
    // Hands over at most 1 MiB per call and continues after partial writes; a write of 0 bytes
    // raises instead of looping forever.
    while (done < AData.size()) {
        const quint32 n
            = AFile.WriteBuffer(AData.constData() + done, quint32(std::min<qint64>(AData.size() - done, 1 << 20)));
        if (n == 0)
            throw EStreamError(QStringLiteral("Stream write error"));
        done += n;
    }
}

void *CallbackAddObject(void *AContext, qint32 AObjID, qint32 AObjVer, quint8 AType)
{
    auto *producer = static_cast<TExtPdfProducer *>(AContext);
    std::lock_guard guard(producer->Lock());
    // A purged producer must be restored before the new object joins its list, and the swap file
    // dropped, or a later Purge would reuse a file without this object.
    producer->RestoreForChange();
    return producer->AddObject(AObjID, AObjVer, TExtPdfObjectType(AType));
}

void CallbackAppendHeader(void *AObject, const char *AText, qint32 ALength)
{
    // AObject is the pointer CallbackAddObject returned, so it is cast back to that same type.
    static_cast<TExtPdfProducerObject *>(AObject)->AppendHeader(AText, ALength);
}

void CallbackAppendStream(void *AObject, const void *AData, qint32 ACount)
{
    static_cast<TExtPdfProducerObject *>(AObject)->AppendStream(AData, ACount);
}

} // namespace

TExtPdfProducer::TExtPdfProducer() = default;

TExtPdfProducer::~TExtPdfProducer()
{
    // Objects may point at the swap file: free them first.
    ClearObjects();
    FSwapFile.reset();
}

void TExtPdfProducer::Clear()
{
    std::lock_guard guard(FLock);
    ClearObjects();
    FSwapFile.reset();
    FPurged = false;
}

bool TExtPdfProducer::HasObjects()
{
    std::lock_guard guard(FLock);
    // A purged producer has an empty object list but still owns content in its swap file.
    return FPurged || TExtPdfProducerDocument::HasObjects();
}

bool TExtPdfProducer::IsPurged()
{
    std::lock_guard guard(FLock);
    return FPurged;
}

void TExtPdfProducer::Purge()
{
    std::lock_guard guard(FLock);
    if (FPurged)
        return;
    // Nothing to save: the flag stays false and a leftover file is freed.
    if (!TExtPdfProducerDocument::HasObjects()) {
        FSwapFile.reset();
        return;
    }
    FPurged = true;
    // A file kept since an earlier restore still matches the objects, because RestoreForChange
    // drops it before a change. Freeing the memory is enough.
    if (FSwapFile) {
        ClearObjects();
        return;
    }
    try {
        auto swap = std::make_unique<TStdSwapFile>();
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        const TObjectList objects = Objects();
        // File layout: the object count as 32-bit little-endian, then each object in list order,
        // as RestorePurged reads it.
        StreamWriteLE<qint32>(buffer, qint32(objects.size()));
        for (TExtPdfProducerObject *object : objects)
            object->SaveToStream(buffer);
        WriteAll(*swap, data);
        // The objects are freed only after the file is complete. If anything fails before that,
        // the handler drops the file and the producer carries on in memory without raising.
        FSwapFile = std::move(swap);
        ClearObjects();
    } catch (...) {
        FSwapFile.reset();
        FPurged = false;
    }
}

void TExtPdfProducer::RestorePurged(bool ALazyStreams)
{
    std::lock_guard guard(FLock);
    if (!FPurged)
        return;
    // The swap file is kept after the restore: lazy streams are read from it, and the next Purge
    // can use it again.
    FPurged = false;
    try {
        std::unique_ptr<QBuffer> stream = FSwapFile->GetMemoryStream();
        if (!stream->isOpen())
            stream->open(QIODevice::ReadOnly);
        stream->seek(0);
        const qint32 count = StreamReadLE<qint32>(*stream);
        for (qint32 i = 0; i < count; ++i) {
            auto object = std::make_unique<TExtPdfProducerObject>(this, 0, 0, otUnknown);
            // With a swap file passed in, the stream data can stay there until AcquireStream; with
            // null the objects must not depend on the file.
            object->LoadFromStream(*stream, ALazyStreams ? FSwapFile.get() : nullptr);
            InsertObject(std::move(object));
        }
    } catch (...) {
        // A failed restore raises nothing: it leaves an empty producer with neither objects nor
        // file.
        ClearObjects();
        FSwapFile.reset();
    }
}

void TExtPdfProducer::RestoreForChange()
{
    std::lock_guard guard(FLock);
    RestorePurged(false);
    if (FSwapFile) {
        // Lazily restored objects still read their streams from the file: bring them in first.
        for (TExtPdfProducerObject *object : Objects())
            if (object->HasSwapStream()) {
                // The order matters: AcquireStream reads through the swap file pointer that
                // DetachSwap clears. Once the loop is done no object points at the file, and it
                // can be freed.
                object->AcquireStream();
                object->DetachSwap();
            }
        FSwapFile.reset();
    }
}

void TExtPdfProducer::ReplaceImages(TExtPdfProducer &APdfProducer)
{
    std::lock_guard guard(FLock);
    RestoreForChange();
    {
        std::lock_guard sourceGuard(APdfProducer.FLock);
        APdfProducer.RestorePurged(false);
    }
    const TObjectList target = GetObjectList(otImage);
    const TObjectList source = APdfProducer.GetObjectList(otImage);
    // Images are paired by their place in the two lists, so the counts must agree. The test comes
    // before the first copy, so a mismatch leaves the target's images unchanged.
    if (target.size() != source.size())
        throw Exception(QStringLiteral(
            "PDF Producer failed to replace images: image count in the source is different from destination"));
    for (size_t i = 0; i < target.size(); ++i) {
        target[i]->CopyFrom(*source[i], true);
        target[i]->ParseReferences();
    }
}

void TExtPdfProducer::ExtractPages(const TExtPdfProducerPageConsumer &AConsumer)
{
    std::lock_guard guard(FLock);
    RestorePurged(true);
    // Each page gets its own producer, whose ownership passes to the consumer. The consumer runs
    // with this producer's lock held, so other threads wait until the last page is handed over.
    for (TExtPdfProducerObject *page : GetObjectList(otPage)) {
        auto producer = std::make_unique<TExtPdfProducer>();
        producer->CopyObject(*page, false);
        AConsumer(std::move(producer));
    }
}

void TExtPdfProducer::CopyFrom(TExtPdfProducer &APdfProducer, bool AKeepDocumentID)
{
    std::lock_guard guard(FLock);
    // Clears the target before the source is read, so the source must be a different producer.
    Clear();
    {
        std::lock_guard sourceGuard(APdfProducer.FLock);
        APdfProducer.RestorePurged(true);
    }
    for (TExtPdfProducerObject *source : APdfProducer.Objects()) {
        auto object = std::make_unique<TExtPdfProducerObject>(this, source->ID(), source->Ver(), source->Type());
        object->CopyFrom(*source, AKeepDocumentID);
        // The copy ends at the first object InsertObject refuses; those already inserted stay.
        if (!InsertObject(std::move(object)))
            break;
    }
}

std::unique_ptr<TExtPdfProducer> TExtPdfProducer::Clone(bool AKeepDocumentID)
{
    auto producer = std::make_unique<TExtPdfProducer>();
    producer->CopyFrom(*this, AKeepDocumentID);
    return producer;
}

void TExtPdfProducer::MakeBlankPage(const TExtPdfPageInfo &APageInfo)
{
    std::lock_guard guard(FLock);
    Clear();
    TExtPdfProducerObject *page = AddObject(0, 0, otPage);
    // The parent is written as plain "2 0 R" instead of a marker because WritePlainPdf gives the
    // page tree the fixed number 2.
    page->AppendHeader("<</Type /Page /Parent 2 0 R /MediaBox [0 0 " + FormatPoints(APageInfo.PageWidth) + ' '
        + FormatPoints(APageInfo.PageHeight) + "] >>");
}

QString TExtPdfProducer::GetMemoryUtilization()
{
    std::lock_guard guard(FLock);
    return FPurged ? QString() : QStringLiteral("PdfProducer");
}

void TExtPdfProducer::WritePdf(QByteArray &AStream, const TExtPdfPageInfo *APageInfo)
{
    WritePdfProducers({this}, AStream, APageInfo, nullptr, nullptr);
}

void TExtPdfProducer::InitProducerCallbacks(TExtPdfProducerCallbacks &ARecord, TExtPdfProducer *AProducer)
{
    // The context is borrowed: the producer must outlive every use of the record.
    ARecord.Context = AProducer;
    ARecord.AddObject = &CallbackAddObject;
    ARecord.AppendHeader = &CallbackAppendHeader;
    ARecord.AppendStream = &CallbackAppendStream;
}

// ---- Writer ----

namespace {

QByteArray EscapePdfString(const QByteArray &AText)
{
    QByteArray result = AText;
    // Backslashes go first; otherwise the ones added for brackets and line ends would be doubled.
    result.replace('\\', "\\\\");
    result.replace('(', "\\(");
    result.replace(')', "\\)");
    result.replace('\r', "\\r");
    result.replace('\n', "\\n");
    return result;
}

QByteArray EncodeUtf16Hex(const QString &AText)
{
    // Starts with the byte order mark and adds four hex digits per UTF-16 unit: "A" gives
    // <FEFF0041>, an empty text <FEFF>. Hex needs no escaping.
    QByteArray result = "<FEFF";
    for (const QChar c : AText)
        result += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return result + '>';
}

QByteArray TrimHeader(const QByteArray &AHeader)
{
    qsizetype start = 0;
    qsizetype end = AHeader.size();
    // The cast to quint8 keeps bytes from 128 up from comparing as negative and being trimmed.
    while (start < end && quint8(AHeader.at(start)) <= 32)
        ++start;
    while (end > start && quint8(AHeader.at(end - 1)) <= 32)
        --end;
    return AHeader.mid(start, end - start);
}

QByteArray OffsetLine(qint64 AOffset)
{
    // Cross-reference entries must be exactly 20 bytes: 10 digits, then 10 fixed characters
    // including the space before the line feed. Offset 17 gives "0000000017 00000 n ".
    return QByteArray::number(AOffset).rightJustified(10, '0') + " 00000 n \n";
}

// Encrypts a finished file with the standard security handler; the layout is then the library's.
QByteArray EncryptPdf(const QByteArray &APlain, const TExtPdfSecurityOptions &AOptions)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("output", APlain.constData(), size_t(APlain.size()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    const QByteArray user = AOptions.UserPassword.toUtf8();
    const QByteArray owner = AOptions.OwnerPassword.toUtf8();
    // Printing is either full or denied. Accessibility and page assembly are always allowed below,
    // and AllowAnnotate governs both annotations and form filling.
    const qpdf_r3_print_e print = AOptions.AllowPrint ? qpdf_r3p_full : qpdf_r3p_none;
    if (AOptions.LegacyRc4)
        writer.setR3EncryptionParametersInsecure(user.constData(), owner.constData(), true, AOptions.AllowCopy, true,
            AOptions.AllowAnnotate, AOptions.AllowAnnotate, AOptions.AllowModify, print);
    else
        writer.setR6EncryptionParameters(user.constData(), owner.constData(), true, AOptions.AllowCopy, true,
            AOptions.AllowAnnotate, AOptions.AllowAnnotate, AOptions.AllowModify, print, true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

void WritePlainPdf(const TExtPdfProducerArray &AProducers, QByteArray &AOutput, const TExtPdfPageInfo *APageInfo,
    const TExtPdfDocumentInfo *ADocumentInfo)
{
    std::vector<TExtPdfProducerObject *> objects;
    for (TExtPdfProducer *producer : AProducers) {
        {
            std::lock_guard guard(producer->Lock());
            producer->RestorePurged(true);
        }
        const TExtPdfProducerDocument::TObjectList list = producer->Objects();
        objects.insert(objects.end(), list.begin(), list.end());
    }

    // Clones (same instance and document numbers) are written once, under their first occurrence's number.
    TExtPdfProducerObject::TNewObjectIDArray table(objects.size());
    std::vector<bool> isFirst(objects.size());
    QHash<QPair<qint32, qint32>, qint32> firstNumbers;
    std::vector<qint32> pages;
    // Numbers 1 and 2 are reserved for the catalog and the page tree, so the first object gets 3.
    // With page, image, page and a clone of that image the numbers are 3, 4, 5 and again 4.
    qint32 counter = 2;
    for (size_t i = 0; i < objects.size(); ++i) {
        TExtPdfProducerObject *object = objects[i];
        const QPair<qint32, qint32> identity(object->InstanceID(), object->DocumentID());
        auto first = firstNumbers.constFind(identity);
        qint32 number;
        if (first == firstNumbers.constEnd()) {
            number = ++counter;
            firstNumbers.insert(identity, number);
            isFirst[i] = true;
            object->ParseReferences();
            if (object->Type() == otPage)
                pages.push_back(number);
        } else {
            number = *first;
        }
        // Every written object has generation 0, the only one the cross-reference table gives.
        table[i] = {object->ID(), object->Ver(), number, QByteArray::number(number) + " 0 R", object->DocumentID()};
    }

    // Object n has its offset at index n - 1. The page tree's slot stays 0 until it is written
    // after the other objects.
    std::vector<qint64> offsets; // objects 1, 2, 3 …
    offsets.resize(size_t(counter), 0);
    // The second line is a comment with bytes above 127, which marks the file as binary. Offsets
    // count from the start of AOutput, so it must be empty on entry.
    AOutput += "%PDF-1.5\n%\xDE\xAD\xBE\xEB\n";
    offsets[0] = AOutput.size();
    AOutput += "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!isFirst[i])
            continue;
        TExtPdfProducerObject *object = objects[i];
        // Resolving rewrites the header, so it works on a clone; the original keeps its markers
        // and can be written again with other numbers.
        const std::unique_ptr<TExtPdfProducerObject> clone = object->CloneHeaderAndReferences();
        clone->ResolveReferences(table);
        clone->ResolveRootAndPages();
        offsets[size_t(table[i].NewObjID) - 1] = AOutput.size();
        AOutput += QByteArray::number(table[i].NewObjID) + " 0 obj\n";
        AOutput += TrimHeader(clone->Header());
        if (object->HasStream()) {
            // Streams are acquired and released one by one, so swapped data is in memory for only
            // one object at a time besides the output.
            if (const QByteArray *stream = object->AcquireStream()) {
                AOutput += "\nstream\n";
                AOutput += *stream;
                AOutput += "\nendstream";
                object->ReleaseStream();
            }
        }
        AOutput += "\nendobj\n";
    }

    offsets[1] = AOutput.size();
    AOutput += "2 0 obj\n<<\n/Type /Pages /Resources <</ProcSet [/PDF /Text /ImageB /ImageC /ImageI] >> ";
    // Pages without a box of their own inherit this one; it is left out unless both sides are
    // nonzero.
    if (APageInfo && APageInfo->PageWidth != 0 && APageInfo->PageHeight != 0)
        AOutput
            += "/MediaBox [0 0 " + FormatPoints(APageInfo->PageWidth) + ' ' + FormatPoints(APageInfo->PageHeight) + ']';
    AOutput += "\n/Kids [ ";
    // Kids follow the order of the producers and of their objects, which decides the page order.
    for (const qint32 page : pages)
        AOutput += QByteArray::number(page) + " 0 R ";
    AOutput += "]\n/Count " + QByteArray::number(qint64(pages.size())) + "\n>>\nendobj\n";

    qint32 infoNumber = 0;
    if (ADocumentInfo) {
        // The new number equals the new length of offsets, so push_back puts the entry in the
        // right slot.
        infoNumber = ++counter;
        offsets.push_back(AOutput.size());
        AOutput += QByteArray::number(infoNumber) + " 0 obj\n<<";
        const std::pair<const char *, const QString *> texts[]
            = {{"/Title ", &ADocumentInfo->Title}, {"/Author ", &ADocumentInfo->Author},
                {"/Creator ", &ADocumentInfo->Creator}, {"/Subject ", &ADocumentInfo->Subject},
                {"/Producer ", &ADocumentInfo->Producer}, {"/Keywords ", &ADocumentInfo->Keywords}};
        for (const auto &[name, text] : texts)
            AOutput += name + EncodeUtf16Hex(*text) + '\n';
        const QByteArray date
            = "D:" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
        AOutput += "/CreationDate (" + EscapePdfString(date) + ")\n>>\nendobj\n";
    }

    const qint64 xref = AOutput.size();
    // The count includes entry 0, the head of the free list: with 5 objects it is 6, the same
    // value as /Size.
    AOutput += "xref\n0 " + QByteArray::number(counter + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : offsets)
        AOutput += OffsetLine(offset);
    AOutput += "trailer\n<<\n/Size " + QByteArray::number(counter + 1) + "\n/Root 1 0 R\n";
    if (ADocumentInfo)
        AOutput += "/Info " + QByteArray::number(infoNumber) + " 0 R\n";
    AOutput += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}

} // namespace

void WritePdfProducers(const TExtPdfProducerArray &AProducers, QByteArray &AOutput, const TExtPdfPageInfo *APageInfo,
    const TExtPdfDocumentInfo *ADocumentInfo, const TExtPdfSecurityOptions *ASecurityOptions)
{
    // On failure the output is left empty, never half written. A bcv::Exception passes on
    // unchanged, other standard exceptions are wrapped in one with a prefix, and anything else is
    // rethrown.
    AOutput.clear();
    try {
        WritePlainPdf(AProducers, AOutput, APageInfo, ADocumentInfo);
        if (ASecurityOptions && ASecurityOptions->Enabled)
            AOutput = EncryptPdf(AOutput, *ASecurityOptions);
    } catch (const std::exception &error) {
        AOutput.clear();
        if (dynamic_cast<const Exception *>(&error))
            throw;
        throw Exception(QStringLiteral("The PDF file could not be written: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        AOutput.clear();
        throw;
    }
}

} // namespace bcv
