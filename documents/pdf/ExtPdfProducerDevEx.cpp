/*
 * Turns PDF data into a producer in two stages. The entry points narrow from file to device to
 * bytes; the bytes are opened with libqpdf, and ReadDocument then runs one CollectPage step per
 * page and a final ExtractObjects step. CollectPage walks the references that start at a page and
 * stores what it reaches in the reader itself, so an object shared by pages is stored once.
 * ExtractObjects needs all pages collected first: it drops references that lead nowhere and copies
 * the rest into the producer that is returned. Problems with single objects gather in FErrors,
 * while failures to open or parse raise an exception.
 */
#include "documents/pdf/ExtPdfProducerDevEx.h"

#include "foundation/core/Exception.h"

#include <QFile>
#include <QIODevice>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace bcv {

namespace {

// Deeper nesting of direct objects is written as null rather than followed.
constexpr int MaxNesting = 500;

// A half-open byte range in TObjectWriter::Text. For an array that begins with a reference to
// object 12, the text is "[12 0 R", so Start is 1 and End is 7.
struct TReferenceRange {
    QPDFObjGen Target;
    qint32 Start;
    qint32 End;
};

// Writes a direct object as PDF text; each indirect reference is written as "N G R" and its range noted.
class TObjectWriter
{
public:
    QByteArray Text;
    std::vector<TReferenceRange> References;

    /// ATop: AObject is the indirect object being written, not a reference to it.
    void Write(QPDFObjectHandle AObject, int ADepth, bool ATop = false)
    {
        // Stopping at references keeps the recursion inside one object, so reference cycles such
        // as page to annotation to page cannot loop here. CollectPage follows the noted targets
        // instead.
        if (!ATop && AObject.isIndirect()) {
            const QPDFObjGen target = AObject.getObjGen();
            const qint32 start = qint32(Text.size());
            Text += QByteArray::number(target.getObj()) + ' ' + QByteArray::number(target.getGen()) + " R";
            References.push_back({target, start, qint32(Text.size())});
            return;
        }
        if (ADepth > MaxNesting) {
            Text += "null";
            return;
        }
        // Streams do not come this way: they are indirect, so inside another object they are
        // written as references, and CollectPage passes a stream's own dictionary to
        // WriteDictionary directly.
        if (AObject.isDictionary()) {
            WriteDictionary(AObject, ADepth, {}, {});
        } else if (AObject.isArray()) {
            Text += '[';
            bool first = true;
            for (QPDFObjectHandle &item : AObject.getArrayAsVector()) {
                if (!first)
                    Text += ' ';
                first = false;
                Write(item, ADepth + 1);
            }
            Text += ']';
        } else {
            Text += QByteArray::fromStdString(AObject.unparse());
        }
    }

    /// ASkipKey is left out; AReplacements are written after the other keys.
    void WriteDictionary(QPDFObjectHandle ADictionary, int ADepth, const std::string &ASkipKey,
        const std::vector<std::pair<std::string, QByteArray>> &AReplacements)
    {
        Text += "<<";
        for (const std::string &key : ADictionary.getKeys()) {
            if (key == ASkipKey || std::any_of(AReplacements.begin(), AReplacements.end(), [&](const auto &r) {
                    return r.first == key;
                }))
                continue;
            // getKeys gives decoded names, and unparse escapes them again: a key holding a space,
            // "/A B", is written as "/A#20B".
            Text += QByteArray::fromStdString(QPDFObjectHandle::newName(key).unparse()) + ' ';
            Write(ADictionary.getKey(key), ADepth + 1);
            Text += ' ';
        }
        // The value is appended as it stands, without Write, so a reference inside it gets no
        // entry in References and its target is not collected.
        for (const auto &[key, value] : AReplacements)
            Text += QByteArray::fromStdString(QPDFObjectHandle::newName(key).unparse()) + ' ' + value + ' ';
        Text += ">>";
    }
};

QString Utf8(const std::string &AText)
{
    return QString::fromUtf8(AText.data(), qsizetype(AText.size()));
}

} // namespace

// What the steps of one read share. Pdf is borrowed and must outlive this record. Pages keeps
// document order, and PageIDs holds the same pages as joint IDs for quick lookup.
struct TExtPdfProducerDevEx::TDocumentAccess {
    QPDF &Pdf;
    std::vector<QPDFObjectHandle> Pages;
    QSet<qint64> PageIDs;
    qint64 RootID = 0;
};

TExtPdfProducerDevEx::TExtPdfProducerDevEx() = default;

TExtPdfProducerDevEx::~TExtPdfProducerDevEx() = default;

void TExtPdfProducerDevEx::Clear()
{
    // The base Clear locks as well, so this relies on a lock that the same thread may take again.
    std::lock_guard guard(FLock);
    TExtPdfProducer::Clear();
    FErrors.clear();
    FUsedObjectIDs.clear();
}

// Collects a page and what it reaches with an explicit work list instead of recursion. An object
// may be queued several times; the check by ID after it is taken out lets the first visit store it
// and skips the others.
void TExtPdfProducerDevEx::CollectPage(TDocumentAccess &ADocument, int APage)
{
    std::vector<QPDFObjectHandle> queue {ADocument.Pages[size_t(APage)]};
    while (!queue.empty()) {
        QPDFObjectHandle object = queue.back();
        queue.pop_back();
        const QPDFObjGen og = object.getObjGen();
        const qint64 id = MakeJointID(og.getObj(), og.getGen());
        // The catalog is left out because following it would pull in document-wide structures that
        // the page does not need.
        if (HasObjectByID(id) || id == ADocument.RootID)
            continue;
        // Page-tree nodes are replaced by the writer's own; missing objects resolve to null.
        if (object.isNull() || object.isPagesObject())
            continue;
        // Page status comes from the page list and not from /Type, so a page with a missing or odd
        // /Type still becomes otPage.
        const bool isPage = ADocument.PageIDs.contains(id);
        TExtPdfObjectType type = otUnknown;
        if (isPage)
            type = otPage;
        else if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
            type = otImage;
        else if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Font"))
            type = otFont;

        TObjectWriter writer;
        QByteArray streamData;
        bool hasStream = false;
        if (object.isStream()) {
            hasStream = true;
            try {
                // Raw data still has its filters applied, which keeps the /Filter entry in the
                // dictionary true.
                const std::shared_ptr<Buffer> raw = object.getRawStreamData();
                streamData = QByteArray(reinterpret_cast<const char *>(raw->getBuffer()), qsizetype(raw->getSize()));
            } catch (const std::exception &error) {
                FErrors << QStringLiteral("Cannot read stream of object: (%1 %2): %3")
                               .arg(og.getObj())
                               .arg(og.getGen())
                               .arg(Utf8(error.what()));
            }
            // /Length is rewritten from the bytes in hand, since the source value may be a
            // reference or wrong. After a failed read the object is still added, with /Length 0
            // and an empty stream, so references to it stay valid.
            writer.WriteDictionary(object.getDict(), 0, {}, {{"/Length", QByteArray::number(streamData.size())}});
        } else if (isPage) {
            // The source's parent node is not collected, so /Parent is pointed at object 2 0, a
            // number ResolveRootAndPages keeps.
            writer.WriteDictionary(object, 0, {}, {{"/Parent", "2 0 R"}});
        } else {
            writer.Write(object, 0, true);
        }

        TExtPdfProducerObject *target = AddObject(og.getObj(), og.getGen(), type);
        if (!target) {
            FErrors << QStringLiteral("Adding an indirect object that already exists: (%1 %2)")
                           .arg(og.getObj())
                           .arg(og.getGen());
            continue;
        }
        target->AppendHeader(writer.Text);
        target->StartReferences();
        // Working from the last range to the first keeps the offsets of the ranges still to come
        // valid, whatever the length of the injected text. It also leaves the first reference on
        // top of the work list, so it is visited next.
        for (auto range = writer.References.rbegin(); range != writer.References.rend(); ++range) {
            target->InjectReference(range->Target.getObj(), range->Target.getGen(), range->Start, range->End);
            // Targets that are skipped later are recorded too; ExtractObjects finds them by their
            // absence.
            FUsedObjectIDs.insert(MakeJointID(range->Target.getObj(), range->Target.getGen()));
            queue.push_back(ADocument.Pdf.getObject(range->Target));
        }
        if (hasStream)
            target->AppendStream(streamData);
    }
    // A page skipped above, for example because it resolved to null, is reported here and will be
    // missing from the result. One already collected through a link from an earlier page passes.
    if (!HasObjectByID(MakeJointID(
            ADocument.Pages[size_t(APage)].getObjGen().getObj(), ADocument.Pages[size_t(APage)].getObjGen().getGen())))
        FErrors << QStringLiteral("Cannot find page object: (%1 %2)")
                       .arg(ADocument.Pages[size_t(APage)].getObjectID())
                       .arg(ADocument.Pages[size_t(APage)].getGeneration());
}

std::unique_ptr<TExtPdfProducer> TExtPdfProducerDevEx::ExtractObjects(TDocumentAccess &ADocument)
{
    // References to objects that were not collected (missing, the catalog, page-tree nodes) go.
    for (const qint64 id : std::as_const(FUsedObjectIDs))
        if (!HasObjectByID(id))
            DeleteReference(JointIdNumber(id), JointIdVersion(id));

    // A page object listed twice is taken once, at its first position.
    std::vector<TExtPdfProducerObject *> pages;
    for (const QPDFObjectHandle &page : ADocument.Pages) {
        TExtPdfProducerObject *object = GetObjectByID(MakeJointID(page.getObjectID(), page.getGeneration()), false);
        if (object && std::find(pages.begin(), pages.end(), object) == pages.end())
            pages.push_back(object);
    }
    // Every page first, so that links between pages cannot change their order.
    auto result = std::make_unique<TExtPdfProducer>();
    for (TExtPdfProducerObject *page : pages) {
        // Passing false gives the copy the reader's document ID, so all objects of the result
        // share one origin.
        TExtPdfProducerObject *copy = result->AddObject(page->ID(), page->Ver(), otPage);
        copy->CopyFrom(*page, false);
    }
    // CopyObject follows deeper references itself but stops at objects the result already has.
    // Linked pages are such objects, which is why each page's direct references are walked here.
    for (TExtPdfProducerObject *page : pages)
        for (TExtPdfProducerObject *object : Objects())
            if (page->HasReferenceTo(object->ID(), object->Ver()))
                result->CopyObject(*object, false);
    return result;
}

std::unique_ptr<TExtPdfProducer> TExtPdfProducerDevEx::ReadDocument(
    TDocumentAccess &ADocument, const TProgressLauncher &AProgressLauncher)
{
    const int count = int(ADocument.Pages.size());
    std::unique_ptr<TExtPdfProducer> result;
    // With 3 pages there are 4 steps: 0 to 2 collect, and 3 extracts.
    const auto step = [&](int AStep) {
        if (AStep < count)
            CollectPage(ADocument, AStep);
        else
            result = ExtractObjects(ADocument);
    };
    if (AProgressLauncher)
        AProgressLauncher(count + 1, step);
    else
        for (int i = 0; i <= count; ++i)
            step(i);
    // A launcher that stops before the last step leaves no result, which is treated as a cancelled
    // read.
    if (!result)
        throw EAbort();
    return result;
}

// AData must stay unchanged during the call, because libqpdf reads from the caller's buffer
// without copying it. The result does not depend on the parser or the reader, which both end here.
std::unique_ptr<TExtPdfProducer> TExtPdfProducerDevEx::ReadPdfProducerFromBytes(const QByteArray &AData,
    const TProgressLauncher &AProgressLauncher, const TOnGetPassword &AOnGetPassword, QStringList *AErrors)
{
    TExtPdfProducerDevEx reader;
    std::unique_ptr<QPDF> pdf;
    QString password;
    for (;;) {
        // A failed open leaves the parser unusable: each attempt gets a new one.
        pdf = std::make_unique<QPDF>();
        pdf->setSuppressWarnings(true);
        try {
            // The first attempt passes no password. After a password error the callback receives
            // the last one tried and may change it, and the loop goes on until the file opens, the
            // callback declines or another error occurs.
            const QByteArray secret = password.toUtf8();
            pdf->processMemoryFile(
                "PDF file", AData.constData(), size_t(AData.size()), password.isEmpty() ? nullptr : secret.constData());
            break;
        } catch (const QPDFExc &error) {
            if (error.getErrorCode() != qpdf_e_password)
                throw Exception(QStringLiteral("The PDF file could not be read: ") + Utf8(error.what()));
            if (!AOnGetPassword || !AOnGetPassword(password))
                throw Exception(QStringLiteral("The PDF file is protected by a password; it was not opened."));
        } catch (const std::exception &error) {
            throw Exception(QStringLiteral("The PDF file could not be read: ") + Utf8(error.what()));
        }
    }
    TDocumentAccess document {*pdf, {}, {}, 0};
    try {
        document.RootID = MakeJointID(document.Pdf.getRoot().getObjectID(), document.Pdf.getRoot().getGeneration());
        // Pages may inherit resources, boxes and rotation from page-tree nodes that are not written again.
        document.Pdf.pushInheritedAttributesToPage();
        document.Pages = document.Pdf.getAllPages();
    } catch (const std::exception &error) {
        throw Exception(QStringLiteral("The PDF file could not be read: ") + Utf8(error.what()));
    }
    if (document.Pages.empty())
        throw Exception(QStringLiteral("The document contains no pages"));
    for (const QPDFObjectHandle &page : document.Pages)
        document.PageIDs.insert(MakeJointID(page.getObjectID(), page.getGeneration()));

    std::unique_ptr<TExtPdfProducer> result;
    try {
        result = reader.ReadDocument(document, AProgressLauncher);
    } catch (const Exception &) {
        throw;
    } catch (const std::exception &error) {
        throw Exception(QStringLiteral("The PDF file could not be read: ") + Utf8(error.what()));
    }
    // libqpdf resolves objects on demand, so warnings can arise while pages are collected and are
    // gathered after that. AErrors is set on success; when an exception leaves this method it
    // keeps its old content.
    for (const QPDFExc &warning : document.Pdf.getWarnings())
        reader.FErrors << Utf8(warning.what());
    if (AErrors)
        *AErrors = reader.FErrors;
    return result;
}

std::unique_ptr<TExtPdfProducer> TExtPdfProducerDevEx::ReadPdfProducerFromStream(
    QIODevice &AStream, const TProgressLauncher &AProgressLauncher, const TOnGetPassword &AOnGetPassword)
{
    // Reading begins at the device's current position, not at its start.
    return ReadPdfProducerFromBytes(AStream.readAll(), AProgressLauncher, AOnGetPassword);
}

std::unique_ptr<TExtPdfProducer> TExtPdfProducerDevEx::ReadPdfProducerFromFile(
    const QString &AFileName, const TProgressLauncher &AProgressLauncher, const TOnGetPassword &AOnGetPassword)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("The PDF file \"%1\" could not be opened: %2").arg(AFileName, file.errorString()));
    return ReadPdfProducerFromStream(file, AProgressLauncher, AOnGetPassword);
}

} // namespace bcv
