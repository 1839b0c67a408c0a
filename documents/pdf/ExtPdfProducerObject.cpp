/*
 * Implements PDF objects, each made of header text, a reference list and an optional stream, and
 * the document that owns them. The document keeps two views that must change together: FObjects
 * owns the objects in insertion order, and FIndex finds them by joint ID, which combines number
 * and version. Objects carry an instance ID and a document ID besides their PDF number, so copies
 * can be recognised and references renumbered after objects from several documents meet. Copying
 * an object into a document brings along what it refers to, and SaveToStream and LoadFromStream
 * move single objects out of memory and back.
 */
#include "documents/pdf/ExtPdfProducerObject.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StreamIo.h"

#include <algorithm>
#include <atomic>

namespace bcv {

namespace {

// Incremented before use, so real IDs start at 1 and document ID 0 is left for objects without a
// document. They are atomic because documents on different threads draw from them without a common
// lock.
std::atomic<qint32> InstanceCounter {0};
std::atomic<qint32> DocumentCounter {0};

} // namespace

TExtPdfProducerObject::TExtPdfProducerObject(
    TExtPdfProducerDocument *ADocument, qint32 AID, qint32 AVer, TExtPdfObjectType AObjectType)
    : TExtPdfObject(AID, AVer, AObjectType),
      FDocument(ADocument),
      FInstanceID(++InstanceCounter),
      FDocumentID(ADocument ? ADocument->DocumentID() : 0)
{ }

// Takes over content and instance ID but not number and version, which stay as constructed. The
// type is checked before anything changes, so a mismatch leaves this object as it was.
void TExtPdfProducerObject::CopyFrom(TExtPdfProducerObject &APdfProducerObject, bool AKeepDocumentID)
{
    if (APdfProducerObject.FType != FType)
        throw Exception(QStringLiteral("Can not copy a PDF object from a PDF object of a different type"));
    FInstanceID = APdfProducerObject.FInstanceID;
    if (!AKeepDocumentID)
        FDocumentID = APdfProducerObject.FDocumentID;
    FReferences.reset();
    FFields.reset();
    FOffsets.reset();
    if (APdfProducerObject.HasStream()) {
        // The copy gets its own bytes, so it does not depend on how long the source keeps its
        // stream. AcquireStream is paired with ReleaseStream, and a null result becomes an empty
        // stream.
        QByteArray *source = APdfProducerObject.AcquireStream();
        if (!FStream)
            FStream = std::make_unique<QByteArray>();
        *FStream = source ? *source : QByteArray();
        APdfProducerObject.ReleaseStream();
    } else {
        FStream.reset();
    }
    FHeader = APdfProducerObject.FHeader;
    if (APdfProducerObject.FOffsets)
        FOffsets = std::make_unique<std::vector<THeaderOffset>>(*APdfProducerObject.FOffsets);
    if (APdfProducerObject.FReferences)
        FReferences = std::make_unique<std::vector<qint64>>(*APdfProducerObject.FReferences);
}

// The clone names the same document but is not inserted in it, so the caller owns it and lookups
// do not find it. It has no stream and no offsets, and the fresh IDs drawn by the constructor are
// overwritten so that IsClone holds.
std::unique_ptr<TExtPdfProducerObject> TExtPdfProducerObject::CloneHeaderAndReferences() const
{
    auto clone = std::make_unique<TExtPdfProducerObject>(FDocument, FID, FVer, FType);
    clone->FInstanceID = FInstanceID;
    clone->FDocumentID = FDocumentID;
    clone->FHeader = FHeader;
    if (FReferences)
        clone->FReferences = std::make_unique<std::vector<qint64>>(*FReferences);
    return clone;
}

// LoadFromStream reads these fields in the same order, so change both together. The identity
// fields take 17 bytes; with a 3-byte stream, a 5-byte header and one reference the record is 17 +
// 4 + 3 + 4 + 5 + 4 + 8 = 45 bytes.
void TExtPdfProducerObject::SaveToStream(QBuffer &AMemoryStream)
{
    StreamWriteLE<qint32>(AMemoryStream, FID);
    StreamWriteLE<qint32>(AMemoryStream, FVer);
    StreamWriteLE<quint8>(AMemoryStream, quint8(FType));
    StreamWriteLE<qint32>(AMemoryStream, FInstanceID);
    StreamWriteLE<qint32>(AMemoryStream, FDocumentID);
    // A missing stream and an empty one both give 0, and both come back as no stream.
    const qint32 streamSize = FStream ? qint32(FStream->size()) : 0;
    StreamWriteLE<qint32>(AMemoryStream, streamSize);
    if (streamSize > 0)
        StreamWriteBuffer(AMemoryStream, FStream->constData(), streamSize);
    StreamWriteLE<qint32>(AMemoryStream, qint32(FHeader.size()));
    if (!FHeader.isEmpty())
        StreamWriteBuffer(AMemoryStream, FHeader.constData(), FHeader.size());
    const qint32 refCount = FReferences ? qint32(FReferences->size()) : 0;
    StreamWriteLE<qint32>(AMemoryStream, refCount);
    for (qint32 r = 0; r < refCount; ++r) {
        StreamWriteLE<qint32>(AMemoryStream, JointIdNumber((*FReferences)[size_t(r)]));
        StreamWriteLE<qint32>(AMemoryStream, JointIdVersion((*FReferences)[size_t(r)]));
    }
}

void TExtPdfProducerObject::LoadFromStream(QBuffer &AMemoryStream, TStdSwapFile *ASwapFile)
{
    FID = StreamReadLE<qint32>(AMemoryStream);
    FVer = StreamReadLE<qint32>(AMemoryStream);
    FType = TExtPdfObjectType(StreamReadLE<quint8>(AMemoryStream));
    FInstanceID = StreamReadLE<qint32>(AMemoryStream);
    FDocumentID = StreamReadLE<qint32>(AMemoryStream);
    const qint32 streamSize = StreamReadLE<qint32>(AMemoryStream);
    // A negative length means damaged data and is refused before it is used to move or read.
    if (streamSize < 0)
        throw EStreamError(QStringLiteral("Stream read error"));
    FStream.reset();
    // With a swap file the bytes stay where they are: position and size are noted and the data is
    // skipped. The position is the one in AMemoryStream.
    if (ASwapFile && streamSize > 0) {
        FSwapFile = ASwapFile;
        FStreamPos = AMemoryStream.pos();
        FStreamSize = streamSize;
        // No bytes are read in this branch, so a size that runs past the end has to be caught
        // here.
        if (!AMemoryStream.seek(AMemoryStream.pos() + streamSize) || AMemoryStream.pos() > AMemoryStream.size())
            throw EStreamError(QStringLiteral("Stream read error"));
    } else {
        FSwapFile = nullptr;
        FStreamPos = -1;
        FStreamSize = 0;
        if (streamSize > 0)
            FStream = std::make_unique<QByteArray>(StreamReadBytes(AMemoryStream, streamSize));
    }
    const qint32 headerLength = StreamReadLE<qint32>(AMemoryStream);
    if (headerLength < 0)
        throw EStreamError(QStringLiteral("Stream read error"));
    FHeader = StreamReadBytes(AMemoryStream, headerLength);
    FFields.reset();
    FOffsets.reset();
    FReferences.reset();
    const qint32 refCount = StreamReadLE<qint32>(AMemoryStream);
    // A count of 0 leaves FReferences null, also when an empty list was saved. ReferencedObjects
    // treats null as a cue to ask HasReferenceTo instead.
    if (refCount > 0) {
        FReferences = std::make_unique<std::vector<qint64>>();
        for (qint32 r = 0; r < refCount; ++r) {
            const qint32 number = StreamReadLE<qint32>(AMemoryStream);
            const qint32 version = StreamReadLE<qint32>(AMemoryStream);
            FReferences->push_back(MakeJointID(number, version));
        }
    }
}

// Both IDs must match. Take instance 40 of document 3 copied into document 7: with AKeepDocumentID
// false the copy is (40, 3) and counts as a clone; with true it is (40, 7) and does not.
bool TExtPdfProducerObject::IsClone(const TExtPdfProducerObject &APdfProducerObject) const
{
    return FInstanceID == APdfProducerObject.FInstanceID && FDocumentID == APdfProducerObject.FDocumentID;
}

void TExtPdfProducerObject::ResolveReferences(const TNewObjectIDArray &ATable)
{
    // Numbers repeat between documents, so an entry applies just to objects of its own origin: one
    // for 5 0 in document 3 leaves a reference to 5 0 from document 4 alone.
    for (const TNewObjectID &entry : ATable)
        if (entry.DocumentID == FDocumentID)
            ReplaceReference(entry.OldObjID, entry.OldObjVer, entry.NewObjRef);
}

void TExtPdfProducerObject::ResolveRootAndPages()
{
    // Numbers 1 and 2 stay the same in the output, so these references get fixed text without an
    // entry in the ID table.
    ReplaceReference(1, 0, "1 0 R");
    ReplaceReference(2, 0, "2 0 R");
}

void TExtPdfProducerObject::RenameObject(qint32 AObjectID, qint32 AObjectVer)
{
    if (!FDocument)
        return;
    std::lock_guard guard(FDocument->FLock);
    const qint64 oldID = GetJointID();
    // The index is moved first because this step can fail: if the new ID is taken, nothing has
    // changed yet.
    if (!FDocument->MoveObject(oldID, MakeJointID(AObjectID, AObjectVer)))
        return;
    // FID and FVer must still hold the old values here, as they say which references to rename.
    // They are updated after the loop.
    for (const auto &other : FDocument->FObjects)
        if (other.get() != this)
            other->RenameReferences(FID, FVer, AObjectID, AObjectVer);
    FID = AObjectID;
    FVer = AObjectVer;
}

TExtPdfProducerDocument::TExtPdfProducerDocument() : FDocumentID(++DocumentCounter)
{
    // Room for 500 objects avoids early regrowth. Growth beyond that is harmless to pointers
    // already handed out, since the vector holds owning pointers and the objects do not move.
    FObjects.reserve(500);
    FIndex.reserve(500);
}

TExtPdfProducerDocument::~TExtPdfProducerDocument() = default;

// Takes no lock itself; Clear holds it around the call. Pointers obtained earlier from lookups or
// lists are invalid afterwards.
void TExtPdfProducerDocument::ClearObjects()
{
    FIndex.clear();
    FObjects.clear();
}

void TExtPdfProducerDocument::Clear()
{
    std::lock_guard guard(FLock);
    ClearObjects();
}

bool TExtPdfProducerDocument::HasObjects()
{
    std::lock_guard guard(FLock);
    return !FObjects.empty();
}

// On a duplicate ID the document stays unchanged and AObject is destroyed on return.
bool TExtPdfProducerDocument::InsertObject(std::unique_ptr<TExtPdfProducerObject> AObject)
{
    std::lock_guard guard(FLock);
    const qint64 id = AObject->GetJointID();
    if (FIndex.contains(id))
        return false;
    FIndex.insert(id, AObject.get());
    // Rising numbers match the order in FObjects, which lets ReferencedObjects restore that order
    // by sorting instead of scanning the whole list.
    AObject->FSequence = ++FNextSequence;
    FObjects.push_back(std::move(AObject));
    return true;
}

TExtPdfProducerObject *TExtPdfProducerDocument::AddObject(qint32 AID, qint32 AVer, TExtPdfObjectType AObjectType)
{
    auto object = std::make_unique<TExtPdfProducerObject>(this, AID, AVer, AObjectType);
    TExtPdfProducerObject *result = object.get();
    return InsertObject(std::move(object)) ? result : nullptr;
}

// An unknown ID is ignored. References to the object in other objects remain; DeleteReference
// removes those.
void TExtPdfProducerDocument::DeleteObject(qint64 AJoinObjectID)
{
    std::lock_guard guard(FLock);
    TExtPdfProducerObject *object = FIndex.take(AJoinObjectID);
    if (!object)
        return;
    FObjects.erase(
        std::find_if(FObjects.begin(), FObjects.end(), [object](const auto &o) { return o.get() == object; }));
}

// Takes no lock: RenameObject calls it with the lock held. The same old and new ID counts as taken
// and returns false. The object keeps its place in FObjects and its sequence number.
bool TExtPdfProducerDocument::MoveObject(qint64 AOldID, qint64 ANewID)
{
    TExtPdfProducerObject *object = FIndex.value(AOldID);
    if (!object || FIndex.contains(ANewID))
        return false;
    FIndex.remove(AOldID);
    FIndex.insert(ANewID, object);
    return true;
}

TExtPdfProducerObject *TExtPdfProducerDocument::GetObjectByID(qint64 AJointObjectID, bool ARaiseException)
{
    // The lock covers the lookup, not the later use of the pointer, which stays valid until the
    // object is deleted or the document cleared.
    std::lock_guard guard(FLock);
    TExtPdfProducerObject *object = FIndex.value(AJointObjectID);
    if (!object && ARaiseException)
        throw Exception(QStringLiteral("ObjectID=(") + JointObjectIdToString(AJointObjectID)
            + QStringLiteral(") not found in TExtPdfProducerDocument.GetObjectByID"));
    return object;
}

bool TExtPdfProducerDocument::HasObjectByID(qint64 AJointObjectID)
{
    std::lock_guard guard(FLock);
    return FIndex.contains(AJointObjectID);
}

TExtPdfProducerDocument::TObjectList TExtPdfProducerDocument::GetObjectList(TExtPdfObjectType AObjectType)
{
    std::lock_guard guard(FLock);
    TObjectList list;
    for (const auto &object : FObjects)
        if (object->Type() == AObjectType)
            list.push_back(object.get());
    return list;
}

TExtPdfProducerDocument::TObjectList TExtPdfProducerDocument::Objects()
{
    // The list is a snapshot, so a caller can add or rename objects while going through it.
    std::lock_guard guard(FLock);
    TObjectList list;
    list.reserve(FObjects.size());
    for (const auto &object : FObjects)
        list.push_back(object.get());
    return list;
}

int TExtPdfProducerDocument::ObjectCount()
{
    std::lock_guard guard(FLock);
    return int(FObjects.size());
}

// Returns false when the ID is present, leaving the existing object as it is. CopyObject depends
// on this to end reference cycles.
bool TExtPdfProducerDocument::CopyOne(TExtPdfProducerObject &AObject, bool AKeepDocumentID)
{
    if (FIndex.contains(AObject.GetJointID()))
        return false;
    auto copy = std::make_unique<TExtPdfProducerObject>(this, AObject.ID(), AObject.Ver(), AObject.Type());
    copy->CopyFrom(AObject, AKeepDocumentID);
    return InsertObject(std::move(copy));
}

// The objects of AObject's document that it refers to, in that document's order.
std::vector<TExtPdfProducerObject *> TExtPdfProducerDocument::ReferencedObjects(TExtPdfProducerObject &AObject)
{
    std::vector<TExtPdfProducerObject *> result;
    TExtPdfProducerDocument *source = AObject.Document();
    if (!source)
        return result;
    if (const std::vector<qint64> *references = AObject.References()) {
        for (const qint64 id : *references)
            if (TExtPdfProducerObject *other = source->FIndex.value(id))
                result.push_back(other);
        // Sorting also puts repeats side by side for unique. References 9, 4, 9, with object 4
        // inserted before object 9, become 4, 9, 9 and then 4, 9. IDs without an object were
        // dropped above.
        std::sort(result.begin(), result.end(),
            [](const TExtPdfProducerObject *a, const TExtPdfProducerObject *b) { return a->FSequence < b->FSequence; });
        result.erase(std::unique(result.begin(), result.end()), result.end());
    } else {
        for (const auto &other : source->FObjects)
            if (AObject.HasReferenceTo(other->ID(), other->Ver()))
                result.push_back(other.get());
    }
    return result;
}

void TExtPdfProducerDocument::CopyObject(TExtPdfProducerObject &AObject, bool AKeepDocumentID)
{
    std::lock_guard guard(FLock);
    // If the object is already here, its references are not followed either.
    if (!CopyOne(AObject, AKeepDocumentID))
        return;
    // Depth first, in the source document's order, with an explicit stack so that long reference
    // chains in a read file cannot exhaust the call stack. The source is read without its lock: it
    // must not change meanwhile.
    struct TFrame {
        std::vector<TExtPdfProducerObject *> Referenced;
        size_t Next = 0;
    };
    std::vector<TFrame> stack;
    stack.push_back({ReferencedObjects(AObject)});
    while (!stack.empty()) {
        // The push at the end of the loop can reallocate the stack and invalidate this reference,
        // so Next is advanced before it and frame is not used after it.
        TFrame &frame = stack.back();
        if (frame.Next >= frame.Referenced.size()) {
            stack.pop_back();
            continue;
        }
        TExtPdfProducerObject *other = frame.Referenced[frame.Next++];
        // If A refers to B and C, and B refers to C, the order is A, B, C; the second meeting with
        // C copies nothing and opens no frame.
        if (CopyOne(*other, AKeepDocumentID))
            stack.push_back({ReferencedObjects(*other)});
    }
}

qint32 TExtPdfProducerDocument::GetUnusedObjectID(qint32 AObjectVer)
{
    std::lock_guard guard(FLock);
    // Starting at the object count keeps the search short: with objects 1, 2 and 3 it tries 3,
    // finds it taken and returns 4. The number is not reserved, so a second call before it is used
    // gives the same one.
    qint32 id = qint32(FObjects.size());
    while (FIndex.contains(MakeJointID(id, AObjectVer)))
        ++id;
    return id;
}

void TExtPdfProducerDocument::BumpObject(qint32 AObjectID, qint32 AObjectVer)
{
    // Held across both calls, which lock again, so that no other thread can take the free number
    // between finding it and renaming.
    std::lock_guard guard(FLock);
    TExtPdfProducerObject *object = FIndex.value(MakeJointID(AObjectID, AObjectVer));
    if (object)
        object->RenameObject(GetUnusedObjectID(AObjectVer), AObjectVer);
}

void TExtPdfProducerDocument::DeleteReference(qint32 AObjectID, qint32 AObjectVer)
{
    // Removes the references held by the document's objects; an object with this ID itself stays.
    std::lock_guard guard(FLock);
    for (const auto &object : FObjects)
        object->DeleteReference(AObjectID, AObjectVer);
}

void TExtPdfProducerDocument::ParseReferences()
{
    std::lock_guard guard(FLock);
    for (const auto &object : FObjects)
        object->ParseReferences();
}

} // namespace bcv
