// A PDF object as a member of a document fragment, with the two identities (instance and document
// numbers) that let the writer see that objects of different fragments are copies of one object, and
// the document that holds such objects keyed by joint id in the order they were added.
//
// Threads: a document's operations are serialised by its re-entrant lock; objects are used under it.
// The instance and document counters are atomic. Ownership: a document owns its objects; lists it
// returns borrow them. Failures raise bcv::Exception with the texts below.
#pragma once

#include "documents/pdf/ExtPdfObject.h"

#include <QBuffer>
#include <QHash>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

class TExtPdfProducerDocument;

class TExtPdfProducerObject : public TExtPdfObject
{
public:
    /// One entry of the writer's renumbering table.
    struct TNewObjectID {
        qint32 OldObjID = 0;
        qint32 OldObjVer = 0;
        qint32 NewObjID = 0;
        QByteArray NewObjRef; // "%d %d R" of NewObjID and OldObjVer
        qint32 DocumentID = 0;
    };
    using TNewObjectIDArray = std::vector<TNewObjectID>;

    /// ADocument (borrowed, may be null) gives the document number.
    TExtPdfProducerObject(TExtPdfProducerDocument *ADocument, qint32 AID, qint32 AVer, TExtPdfObjectType AObjectType);

    TExtPdfProducerDocument *Document() const { return FDocument; }
    qint32 InstanceID() const { return FInstanceID; }
    qint32 DocumentID() const { return FDocumentID; }

    /// Copies content and identity; raises "Can not copy a PDF object from a PDF object of a different
    /// type" when the types differ. The source's stream is acquired and released.
    void CopyFrom(TExtPdfProducerObject &APdfProducerObject, bool AKeepDocumentID);
    /// Same document, type, number, identities, header and reference list; no stream. Caller owns it.
    std::unique_ptr<TExtPdfProducerObject> CloneHeaderAndReferences() const;
    /// The swap record (little-endian). Raise the stream's errors.
    void SaveToStream(QBuffer &AMemoryStream);
    /// With ASwapFile (AMemoryStream then being a full copy of it) the stream stays in the swap file.
    void LoadFromStream(QBuffer &AMemoryStream, TStdSwapFile *ASwapFile);
    bool IsClone(const TExtPdfProducerObject &APdfProducerObject) const;
    void ResolveReferences(const TNewObjectIDArray &ATable);
    void ResolveRootAndPages();
    /// Moves the object to a free joint id and renames the markers of the other objects of its document.
    void RenameObject(qint32 AObjectID, qint32 AObjectVer);

private:
    friend class TExtPdfProducerDocument;
    TExtPdfProducerDocument *FDocument;
    quint64 FSequence = 0; // order of adding to its document
    qint32 FInstanceID;
    qint32 FDocumentID;
};

/// An ordered collection of objects keyed by joint id, owning them.
class TExtPdfProducerDocument
{
public:
    using TObjectList = std::vector<TExtPdfProducerObject *>;

    TExtPdfProducerDocument();
    virtual ~TExtPdfProducerDocument();
    TExtPdfProducerDocument(const TExtPdfProducerDocument &) = delete;
    TExtPdfProducerDocument &operator=(const TExtPdfProducerDocument &) = delete;

    qint32 DocumentID() const { return FDocumentID; }
    std::recursive_mutex &Lock() { return FLock; }

    virtual void Clear();
    virtual bool HasObjects();
    /// The new object (borrowed), or null when the joint id is taken.
    TExtPdfProducerObject *AddObject(qint32 AID, qint32 AVer, TExtPdfObjectType AObjectType);
    void DeleteObject(qint64 AJoinObjectID);
    /// Null when absent, or raises "ObjectID=(N G) not found in TExtPdfProducerDocument.GetObjectByID".
    TExtPdfProducerObject *GetObjectByID(qint64 AJointObjectID, bool ARaiseException);
    bool HasObjectByID(qint64 AJointObjectID);
    /// Every object of that type, in order (borrowed).
    TObjectList GetObjectList(TExtPdfObjectType AObjectType);
    /// Every object, in order (borrowed).
    TObjectList Objects();
    int ObjectCount();
    /// Copies AObject of another document and everything it refers to, under the same numbers.
    void CopyObject(TExtPdfProducerObject &AObject, bool AKeepDocumentID);
    void BumpObject(qint32 AObjectID, qint32 AObjectVer);
    qint32 GetUnusedObjectID(qint32 AObjectVer);
    void DeleteReference(qint32 AObjectID, qint32 AObjectVer);
    void ParseReferences();

protected:
    /// Adds an object made elsewhere; false (and the object freed) when its id is taken.
    bool InsertObject(std::unique_ptr<TExtPdfProducerObject> AObject);
    void ClearObjects();

    std::recursive_mutex FLock;

private:
    friend class TExtPdfProducerObject;
    bool MoveObject(qint64 AOldID, qint64 ANewID);
    bool CopyOne(TExtPdfProducerObject &AObject, bool AKeepDocumentID);
    std::vector<TExtPdfProducerObject *> ReferencedObjects(TExtPdfProducerObject &AObject);

    std::vector<std::unique_ptr<TExtPdfProducerObject>> FObjects; // order of adding
    QHash<qint64, TExtPdfProducerObject *> FIndex;
    quint64 FNextSequence = 0;
    qint32 FDocumentID;
};

} // namespace bcv
