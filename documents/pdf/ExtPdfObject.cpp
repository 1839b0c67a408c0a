/*
 * Edits the header text of a PDF object while keeping three side lists in step with it: position
 * edits, reference ids and field records. Each list is built on demand and, once present, is
 * believed without looking at the text again, so code that moves text must adjust or drop the
 * lists it affects. ParseFields cuts the header into name and value records for the field methods
 * and DeleteReference; ParseReferences collects marker ids, which HasReferenceTo and
 * ReplaceReference consult first. AcquireStream loads stream data from the swap file and
 * ReleaseStream frees it again.
 */
#include "documents/pdf/ExtPdfObject.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StdSwapFile.h"

#include <algorithm>
#include <cstring>

namespace bcv {

namespace {

// Indexed by TExtPdfObjectType, so the order must follow the enum's values; the empty text stands
// for otUnknown.
const char *const ObjectTypeNames[] = {"", "Page", "Image", "Resource", "PageContents", "Font", "Catalog", "Pages"};

bool IsNameDelimiter(char c)
{
    // strchr also finds the terminating zero of its text, so a zero byte needs the second test to
    // count as no delimiter.
    return std::strchr("()/<>[]{}", c) != nullptr && c != 0;
}

// Digits up to AStop starting at AIndex (0-based); false on another character, no digits or a value
// beyond 32 bits. AIndex ends on the character that ended the run.
bool ReadMarkerNumber(const QByteArray &AText, int &AIndex, char AStop, qint32 &AValue)
{
    // The sum is 64-bit and tested after each digit, so it cannot overflow: 2147483647 passes,
    // 2147483648 fails on its last digit. In "12 0##" with a space as AStop the result is 12 and
    // AIndex rests on the space.
    qint64 value = 0;
    int digits = 0;
    while (AIndex < AText.size()) {
        const char c = AText.at(AIndex);
        if (c == AStop) {
            AValue = qint32(value);
            return digits > 0;
        }
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF)
            return false;
        ++digits;
        ++AIndex;
    }
    return false;
}

} // namespace

qint64 MakeJointID(qint32 AObjID, qint32 AObjVer)
{
    // The version passes through quint32 so that no sign bits spread when it is widened. Number 5
    // with version 1 gives 4294967296 + 5 = 4294967301.
    return qint64(AObjID) | qint64(quint64(quint32(AObjVer)) << 32);
}

QString JointObjectIdToString(qint64 AJointID)
{
    return QStringLiteral("%1 %2").arg(JointIdNumber(AJointID)).arg(JointIdVersion(AJointID));
}

QByteArray MakeReferenceMarker(qint32 AObjID, qint32 AObjVer)
{
    // The closing "##" keeps a text search exact: "##1 0##" does not occur inside "##11 0##".
    return "##" + QByteArray::number(AObjID) + ' ' + QByteArray::number(AObjVer) + "##";
}

bool IdentifyObjectType(TExtPdfObjectType &AType, const char *AText, int ALength)
{
    // Starting at otPage keeps the empty entry from matching a zero-length name; comparing lengths
    // first tells "Page" from "Pages".
    for (int t = otPage; t <= otPages; ++t) {
        const char *name = ObjectTypeNames[t];
        if (int(std::strlen(name)) == ALength && std::memcmp(name, AText, size_t(ALength)) == 0) {
            AType = TExtPdfObjectType(t);
            return true;
        }
    }
    AType = otUnknown;
    return false;
}

bool FindSubText(const QByteArray &AText, const QByteArray &APattern, int &APosition)
{
    // Tested before the text, so a short pattern raises even when AText is empty.
    if (APattern.size() < 4)
        throw Exception(QStringLiteral("Find match cannot work with anything shorter than 4 symbols"));
    if (AText.size() < 4 || AText.size() < APattern.size())
        return false;
    const qsizetype at = AText.indexOf(APattern);
    if (at < 0)
        return false;
    APosition = int(at) + 1;
    return true;
}

TExtPdfObject::TExtPdfObject(qint32 AID, qint32 AVer, TExtPdfObjectType AObjectType)
    : FID(AID), FVer(AVer), FType(AObjectType)
{ }

TExtPdfObject::~TExtPdfObject() = default;

void TExtPdfObject::AppendHeader(const QByteArray &AText)
{
    FHeader.append(AText);
}

void TExtPdfObject::AppendHeader(const QByteArray &ABytes, int AStartIndex, int ALength)
{
    FHeader.append(ABytes.constData() + AStartIndex, ALength);
}

void TExtPdfObject::AppendHeaderChars(const QByteArray &AText, int AStartIndex, int ALength)
{
    FHeader.append(AText.constData() + AStartIndex - 1, ALength);
}

void TExtPdfObject::AppendHeader(const char *AText, int ALength)
{
    FHeader.append(AText, ALength);
}

void TExtPdfObject::AppendStream(const void *AData, qint64 ASize)
{
    // An append of 0 bytes still creates the stream, and HasStream then answers true.
    if (!FStream)
        FStream = std::make_unique<QByteArray>();
    FStream->append(static_cast<const char *>(AData), ASize);
}

void TExtPdfObject::AppendStream(const QByteArray &ABytes)
{
    AppendStream(ABytes.constData(), ABytes.size());
}

void TExtPdfObject::ClearStream()
{
    FStream.reset();
}

bool TExtPdfObject::HasSwapStream() const
{
    return FSwapFile && FStreamPos >= 0 && FStreamSize > 0;
}

bool TExtPdfObject::HasStream() const
{
    return FStream || HasSwapStream();
}

QByteArray *TExtPdfObject::AcquireStream()
{
    // A memory stream takes precedence over the swap file; with neither, the result is null.
    if (FStream || !HasSwapStream())
        return FStream.get();
    auto stream = std::make_unique<QByteArray>(FStreamSize, Qt::Uninitialized);
    // A seek by 0 gives the current file position. It is put back on success and on failure, so
    // the caller finds the file where it left it.
    const qint64 saved = FSwapFile->SeekFromCurrent(0);
    try {
        FSwapFile->SeekFromStart(FStreamPos);
        qint64 done = 0;
        // A read may deliver less than asked, hence the loop. FStream is set only after the last
        // byte, so a failure leaves the object as it was.
        while (done < FStreamSize) {
            const quint32 n = FSwapFile->ReadBuffer(stream->data() + done, quint32(FStreamSize - done));
            if (n == 0)
                throw Exception(QStringLiteral("Stream read error"));
            done += n;
        }
    } catch (...) {
        FSwapFile->SeekFromStart(saved);
        throw;
    }
    FSwapFile->SeekFromStart(saved);
    FStream = std::move(stream);
    return FStream.get();
}

void TExtPdfObject::ReleaseStream()
{
    if (HasSwapStream())
        FStream.reset();
}

void TExtPdfObject::DetachSwap()
{
    FSwapFile = nullptr;
    FStreamPos = -1;
    FStreamSize = 0;
}

qint32 TExtPdfObject::OffsetDelta(qint32 AOriginalOffset) const
{
    // Sums the growth of the edits that start before the position. Replacing [10, 15) by 7
    // characters adds 2, so original position 20 is now 22, while position 10 is not moved by that
    // edit.
    qint32 delta = 0;
    if (FOffsets)
        for (const THeaderOffset &edit : *FOffsets)
            if (edit.OriStart < AOriginalOffset)
                delta += edit.NewLength - (edit.OriEnd - edit.OriStart);
    return delta;
}

qint32 TExtPdfObject::TranslateOffset(qint32 AOriginalOffset) const
{
    return AOriginalOffset + OffsetDelta(AOriginalOffset);
}

void TExtPdfObject::ReplaceHeaderRange(const QByteArray &AText, qint32 AOriStart, qint32 AOriEnd)
{
    // Both ends shift by the delta of the start, which holds as long as edited ranges do not
    // overlap. Edits may then come in any order, because each one is recorded in original
    // positions.
    const qint32 delta = OffsetDelta(AOriStart);
    const qint32 start = AOriStart + delta;
    const qint32 end = AOriEnd + delta;
    FHeader = FHeader.left(start) + AText + FHeader.mid(end);
    if (!FOffsets)
        FOffsets = std::make_unique<std::vector<THeaderOffset>>();
    FOffsets->push_back({AOriStart, AOriEnd, qint32(AText.size())});
}

bool TExtPdfObject::ListsReference(qint64 AJointID) const
{
    return std::find(FReferences->begin(), FReferences->end(), AJointID) != FReferences->end();
}

void TExtPdfObject::InjectReference(qint32 AObjectID, qint32 AObjectVer, qint32 AStart, qint32 AEnd)
{
    ReplaceHeaderRange(MakeReferenceMarker(AObjectID, AObjectVer), AStart, AEnd);
    // From here on the list counts as complete and ParseReferences will not scan. If the header
    // already holds other markers, call ParseReferences before the first injection.
    if (!FReferences)
        FReferences = std::make_unique<std::vector<qint64>>();
    const qint64 id = MakeJointID(AObjectID, AObjectVer);
    if (!ListsReference(id))
        FReferences->push_back(id);
}

void TExtPdfObject::StartReferences()
{
    FReferences = std::make_unique<std::vector<qint64>>();
}

bool TExtPdfObject::HasReferenceTo(qint32 AObjectID, qint32 AObjectVer) const
{
    // An existing list gives the answer alone; without one the header text is searched and no list
    // is built.
    if (FReferences) {
        const qint64 id = MakeJointID(AObjectID, AObjectVer);
        return ListsReference(id);
    }
    return FHeader.contains(MakeReferenceMarker(AObjectID, AObjectVer));
}

void TExtPdfObject::ParseReferences()
{
    if (FReferences)
        return;
    FReferences = std::make_unique<std::vector<qint64>>();
    const QByteArray &h = FHeader;
    const int n = int(h.size());
    int i = 0;
    // A marker is at least 7 characters, so the last one may start 7 before the end.
    while (i <= n - 7) {
        if (h.at(i) != '#' || h.at(i + 1) != '#') {
            ++i;
            continue;
        }
        int j = i + 2;
        qint32 number = 0;
        qint32 version = 0;
        if (!ReadMarkerNumber(h, j, ' ', number)) {
            i = j + 1;
            continue;
        }
        ++j;
        if (!ReadMarkerNumber(h, j, '#', version)) {
            i = j + 1;
            continue;
        }
        if (j + 1 < n && h.at(j + 1) == '#') {
            // A marker that occurs twice in the header is listed twice here, whereas
            // InjectReference adds an id only once.
            FReferences->push_back(MakeJointID(number, version));
            i = j + 2;
        } else {
            i = j + 1;
        }
    }
}

void TExtPdfObject::ReplaceReference(qint32 AObjectID, qint32 AObjectVer, const QByteArray &ATemplate)
{
    // A list that lacks the id saves the text search; without a list the header must be searched.
    const qint64 id = MakeJointID(AObjectID, AObjectVer);
    if (FReferences && !ListsReference(id))
        return;
    const QByteArray marker = MakeReferenceMarker(AObjectID, AObjectVer);
    int pos = 0;
    // Each search restarts at the front of the header, so ATemplate must not contain the marker
    // itself. FindSubText counts from 1, replace from 0.
    while (FindSubText(FHeader, marker, pos))
        FHeader.replace(pos - 1, marker.size(), ATemplate);
    // The replacement may differ in length from the marker, so recorded edits and field positions
    // no longer fit and are dropped.
    FOffsets.reset();
    FFields.reset();
}

void TExtPdfObject::RenameReferences(
    qint32 AOldObjectID, qint32 AOldObjectVer, qint32 ANewObjectID, qint32 ANewObjectVer)
{
    ReplaceReference(AOldObjectID, AOldObjectVer, MakeReferenceMarker(ANewObjectID, ANewObjectVer));
    if (!FReferences)
        return;
    // ReplaceReference changes only the text, so the list is brought in line here.
    const auto old = std::find(FReferences->begin(), FReferences->end(), MakeJointID(AOldObjectID, AOldObjectVer));
    if (old != FReferences->end()) {
        FReferences->erase(old);
        FReferences->push_back(MakeJointID(ANewObjectID, ANewObjectVer));
    }
}

void TExtPdfObject::DeleteReference(qint32 AObjectID, qint32 AObjectVer)
{
    const qint64 id = MakeJointID(AObjectID, AObjectVer);
    if (FReferences && !ListsReference(id))
        return;
    ParseFields();
    const QByteArray marker = MakeReferenceMarker(AObjectID, AObjectVer);
    std::vector<TFieldRecord> &fields = *FFields;
    // Runs from the last field to the first, so erasing record f leaves the indexes still to be
    // visited unchanged.
    for (int f = int(fields.size()) - 1; f >= 0; --f) {
        const TFieldRecord field = fields[size_t(f)];
        if (field.ValueStart == 0)
            continue;
        // The 0-based position just behind the field. The range searched covers nested
        // dictionaries too, so a marker deep inside a value removes the whole outer field.
        const int fieldEnd = field.NameStart - 1 + field.FieldLength;
        const QByteArray value = FHeader.mid(field.ValueStart - 1, fieldEnd - (field.ValueStart - 1));
        if (!value.contains(marker))
            continue;
        // The later fields move left by the removed length. This keeps the records valid for the
        // rest of the loop without parsing again.
        for (size_t later = size_t(f) + 1; later < fields.size(); ++later) {
            fields[later].NameStart -= field.FieldLength;
            if (fields[later].ValueStart > 0)
                fields[later].ValueStart -= field.FieldLength;
        }
        fields.erase(fields.begin() + f);
        FHeader.remove(field.NameStart - 1, field.FieldLength);
        FOffsets.reset();
    }
}

// Walks the top level of the header once and stores a record per name. In "<</Type /Page /Rotate
// 90>>" the names start at 3, 9 and 15; "/Type" and "/Page" are two records without a value, and
// "/Rotate" has its value at 23 with length 2 and field length 10.
void TExtPdfObject::ParseFields()
{
    if (FFields)
        return;
    FFields = std::make_unique<std::vector<TFieldRecord>>();
    const QByteArray &h = FHeader;
    const int n = int(h.size());
    bool typeArmed = false;
    int i = 0;
    for (;;) {
        while (i < n && IsPdfWhiteSpace(h.at(i)))
            ++i;
        if (i >= n)
            break;
        const char c = h.at(i);
        if (c == '<' || c == '>') {
            i += std::min(2, n - i);
            continue;
        }
        // Anything but a name ends the parse here; the text behind it gets no records.
        if (c != '/')
            break;
        TFieldRecord field;
        field.NameStart = i + 1;
        int j = i + 1;
        while (j < n && !IsPdfWhiteSpace(h.at(j)) && !IsNameDelimiter(h.at(j)))
            ++j;
        field.NameLength = j - i;
        while (j < n && IsPdfWhiteSpace(h.at(j)))
            ++j;
        // A name followed by another name or by a closing bracket has ValueStart 0, which the
        // other methods read as "no value".
        if (j >= n || h.at(j) == '/' || h.at(j) == '>') {
            field.FieldLength = j - i;
        } else {
            field.ValueStart = j + 1;
            int depth = 0;
            int m = j;
            // The value runs to the next name or ">>" at its own level. Inside "<< >>" the depth
            // is above 0, so nested names stay part of the value.
            while (m < n) {
                const char v = h.at(m);
                if (v == '/' && depth == 0)
                    break;
                if (v == '<' && m + 1 < n && h.at(m + 1) == '<') {
                    ++depth;
                    m += 2;
                    continue;
                }
                if (v == '>' && m + 1 < n && h.at(m + 1) == '>') {
                    if (depth == 0)
                        break;
                    --depth;
                    m += 2;
                    continue;
                }
                ++m;
            }
            // ValueLength leaves out trailing white space, while FieldLength includes it, so that
            // removing a field leaves no gap.
            int valueEnd = m;
            while (valueEnd > j && IsPdfWhiteSpace(h.at(valueEnd - 1)))
                --valueEnd;
            field.ValueLength = valueEnd - j;
            field.FieldLength = m - i;
            j = m;
        }
        // A name used as a value forms its own record, so "/Type" only arms the test and the next
        // record supplies the type. A type that is already known is never changed.
        if (FType == otUnknown) {
            if (typeArmed) {
                typeArmed = false;
                IdentifyObjectType(FType, h.constData() + i + 1, field.NameLength - 1);
            } else if (field.NameLength == 5 && std::memcmp(h.constData() + i, "/Type", 5) == 0) {
                typeArmed = true;
            }
        }
        FFields->push_back(field);
        i = j;
    }
}

void TExtPdfObject::ClearFields()
{
    // Needed after header changes that neither drop nor adjust the records, such as
    // ReplaceHeaderRange or an append; the next lookup parses again.
    FFields.reset();
}

bool TExtPdfObject::FindField(const QByteArray &AName, TFieldRecord &AField)
{
    ParseFields();
    const QByteArray name = '/' + AName;
    // The first match wins, and names inside nested dictionaries are not found. The record handed
    // out is a copy that fits only until the header next changes.
    for (const TFieldRecord &field : *FFields) {
        if (field.NameLength == name.size()
            && std::memcmp(FHeader.constData() + field.NameStart - 1, name.constData(), size_t(name.size())) == 0) {
            AField = field;
            return true;
        }
    }
    return false;
}

QByteArray TExtPdfObject::GetFieldValue(const QByteArray &AName)
{
    TFieldRecord field;
    if (!FindField(AName, field) || field.ValueStart == 0)
        return {};
    return FHeader.mid(field.ValueStart - 1, field.ValueLength);
}

bool TExtPdfObject::GetFieldReference(const QByteArray &AName, qint64 &AReference)
{
    const QByteArray value = GetFieldValue(AName).trimmed();
    if (value.size() <= 6 || !value.startsWith("##") || !value.endsWith("##"))
        return false;
    int i = 2;
    qint32 number = 0;
    qint32 version = 0;
    if (!ReadMarkerNumber(value, i, ' ', number))
        return false;
    ++i;
    // The version must end exactly at the closing pair. "##5 0## ##6 0##" passes the tests above
    // but stops at index 5 instead of 13 and is refused.
    if (!ReadMarkerNumber(value, i, '#', version) || i != value.size() - 2)
        return false;
    AReference = MakeJointID(number, version);
    return true;
}

bool TExtPdfObject::SetFieldValue(const QByteArray &AName, const QByteArray &AValue)
{
    TFieldRecord field;
    if (!FindField(AName, field) || field.ValueStart == 0 || AValue.size() > field.ValueLength)
        return false;
    // Padding keeps the header length, so all recorded positions stay valid: 1234 set to 56
    // becomes "56" and two spaces.
    FHeader.replace(
        field.ValueStart - 1, field.ValueLength, AValue + QByteArray(field.ValueLength - AValue.size(), ' '));
    return true;
}

} // namespace bcv
