// One PDF object collected before a file is written: its raw header text, an optional stream (in
// memory or in a swap file), and reference markers "##N G##" in place of "N G R" so that the final
// object numbers can be chosen by the writer.
//
// Threads: not thread-safe; used under its document's lock or by one thread at a time. Ownership: the
// object owns its stream and lists, never the swap file. Failures raise bcv::Exception (FindSubText) or
// the swap file's errors (AcquireStream); everything else reports absence by false or an empty text.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace bcv {

class TStdSwapFile;

enum TExtPdfObjectType : quint8 {
    otUnknown = 0,
    otPage = 1,
    otImage = 2,
    otResource = 3,
    otPageContents = 4,
    otFont = 5,
    otCatalog = 6,
    otPages = 7,
};

/// Low 32 bits the object number (sign-extended), high 32 bits the version.
qint64 MakeJointID(qint32 AObjID, qint32 AObjVer);
inline qint32 JointIdNumber(qint64 AJointID)
{
    return qint32(quint32(quint64(AJointID) & 0xFFFFFFFFu));
}
inline qint32 JointIdVersion(qint64 AJointID)
{
    return qint32(quint32(quint64(AJointID) >> 32));
}
/// "%d %d": number, then version.
QString JointObjectIdToString(qint64 AJointID);
/// The marker "##%d %d##".
QByteArray MakeReferenceMarker(qint32 AObjID, qint32 AObjVer);

/// Finds the type whose name equals the ALength characters at AText exactly; otUnknown and false
/// when none does.
bool IdentifyObjectType(TExtPdfObjectType &AType, const char *AText, int ALength);
/// The 1-based position of the first occurrence of APattern in AText. Raises "Find match cannot work
/// with anything shorter than 4 symbols" for a shorter pattern.
bool FindSubText(const QByteArray &AText, const QByteArray &APattern, int &APosition);
/// PDF white space: 0, 9, 10, 12, 13 and 32.
inline bool IsPdfWhiteSpace(char c)
{
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

class TExtPdfObject
{
public:
    /// One edit of the header made through its original (0-based) positions.
    struct THeaderOffset {
        qint32 OriStart;
        qint32 OriEnd;
        qint32 NewLength;
    };
    /// One name and value pair of the header; positions are 1-based in the current header.
    struct TFieldRecord {
        qint32 NameStart = 0;
        qint32 NameLength = 0;
        qint32 ValueStart = 0;
        qint32 ValueLength = 0;
        qint32 FieldLength = 0;
    };

    TExtPdfObject(qint32 AID, qint32 AVer, TExtPdfObjectType AObjectType);
    virtual ~TExtPdfObject();
    TExtPdfObject(const TExtPdfObject &) = delete;
    TExtPdfObject &operator=(const TExtPdfObject &) = delete;

    qint32 ID() const { return FID; }
    qint32 Ver() const { return FVer; }
    TExtPdfObjectType Type() const { return FType; }
    qint64 GetJointID() const { return MakeJointID(FID, FVer); }
    const QByteArray &Header() const { return FHeader; }
    /// The marker ids known to be in the header; null when not yet scanned.
    const std::vector<qint64> *References() const { return FReferences.get(); }

    void AppendHeader(const QByteArray &AText);
    /// ALength bytes from the 0-based AStartIndex.
    void AppendHeader(const QByteArray &ABytes, int AStartIndex, int ALength);
    /// ALength characters from the 1-based AStartIndex.
    void AppendHeaderChars(const QByteArray &AText, int AStartIndex, int ALength);
    void AppendHeader(const char *AText, int ALength);

    void AppendStream(const void *AData, qint64 ASize);
    void AppendStream(const QByteArray &ABytes);
    void ClearStream();
    bool HasSwapStream() const;
    bool HasStream() const;
    /// The stream data, borrowed (null when there is none); read from the swap file when needed.
    /// Pair with ReleaseStream. A failed read passes the error on and keeps no memory stream.
    QByteArray *AcquireStream();
    /// Frees the memory stream only when the swap file also holds the data.
    void ReleaseStream();
    /// Forgets the swap file; the stream then lives only in memory (acquire it first).
    void DetachSwap();

    /// Replaces the original range [AStart, AEnd) by the marker of (AObjectID, AObjectVer).
    void InjectReference(qint32 AObjectID, qint32 AObjectVer, qint32 AStart, qint32 AEnd);
    /// Starts an empty reference list, for a header whose markers are all put in by InjectReference.
    void StartReferences();
    bool HasReferenceTo(qint32 AObjectID, qint32 AObjectVer) const;
    void ParseReferences();
    void ReplaceReference(qint32 AObjectID, qint32 AObjectVer, const QByteArray &ATemplate);
    void RenameReferences(qint32 AOldObjectID, qint32 AOldObjectVer, qint32 ANewObjectID, qint32 ANewObjectVer);
    /// Removes every field whose value holds the marker.
    void DeleteReference(qint32 AObjectID, qint32 AObjectVer);

    void ParseFields();
    void ClearFields();
    bool FindField(const QByteArray &AName, TFieldRecord &AField);
    QByteArray GetFieldValue(const QByteArray &AName);
    bool GetFieldReference(const QByteArray &AName, qint64 &AReference);
    /// Overwrites the value in place, padding with spaces; false when the field is missing, has no
    /// value or AValue is longer than the current one.
    bool SetFieldValue(const QByteArray &AName, const QByteArray &AValue);

    /// The current position of an original header position.
    qint32 TranslateOffset(qint32 AOriginalOffset) const;
    void ReplaceHeaderRange(const QByteArray &AText, qint32 AOriStart, qint32 AOriEnd);

protected:
    qint32 FID;
    qint32 FVer;
    TExtPdfObjectType FType;
    std::unique_ptr<QByteArray> FStream;
    QByteArray FHeader;
    std::unique_ptr<std::vector<THeaderOffset>> FOffsets;
    std::unique_ptr<std::vector<qint64>> FReferences;
    std::unique_ptr<std::vector<TFieldRecord>> FFields;
    TStdSwapFile *FSwapFile = nullptr;
    qint64 FStreamPos = -1;
    qint32 FStreamSize = 0;

private:
    /// Whether the reference list (which must exist) names the id.
    bool ListsReference(qint64 AJointID) const;
    qint32 OffsetDelta(qint32 AOriginalOffset) const;
};

} // namespace bcv
