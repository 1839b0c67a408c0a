// File and folder helpers (sizes, times, listing, pruning, moving, unique names, path matching, file
// identity) and the variant streams and byte-array variants that carry typed and binary values.
//
// Paths are native: "/" separates folders, and where the Windows form of these routines spoke of a
// backslash the separator is meant. A name is trimmed before it reaches the system; there is no
// long-path prefix on this platform. Hidden means a name that begins with ".". Every routine may be
// called from any thread; lists passed in are changed only by the routine the caller handed them to.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/OSError.h"
#include "foundation/core/Variant.h"
#include "foundation/files/StreamIo.h"

#include <QIODevice>
#include <QStringList>
#include <QUuid>
#include <ctime>
#include <functional>
#include <memory>

namespace bcv {

// ---------------------------------------------------------------------------------------------
// File attributes and search filters

/// Attribute flags of the file search. On this platform an entry is hidden when its name begins
/// with "." and a directory when it is one (a symbolic link counts as what it points to when
/// listing, but recursion never enters it); read-only is an entry the user cannot write.
enum TFileAttribute : quint32 {
    faReadOnly = 0x1,
    faHidden = 0x2,
    faSysFile = 0x4,
    faVolumeID = 0x8,
    faDirectory = 0x10,
    faArchive = 0x20,
    faNormal = 0x80,
    faTemporary = 0x100,
    faCompressed = 0x800,
    faEncrypted = 0x4000,
    faVirtual = 0x10000,
};

/// Read-only, hidden, system, archive and normal entries: every file, no folders.
inline constexpr quint32 faFilesAll = 167;
/// The same and compressed files.
inline constexpr quint32 faFilesAllCompressed = 2215;

// ---------------------------------------------------------------------------------------------
// File routines. Failures raise Exception with the texts below, or EOSError where stated.

/// The name as handed to the system: trimmed (no long-path prefix exists here).
QString ToLongPathName(const QString &path);
/// Size of the file; EOSError when it cannot be opened for reading.
qint64 GetFileSizeByName(const QString &path);
/// Deletes the file when it exists; "Could not delete file name: " + path when it cannot.
void DeleteFileIfExists(const QString &path);
/// The path when nothing exists under it, else the first free "name (n).ext", n = 1, 2, …
QString MakeUniqueFileName(const QString &path);
/// The file's last-write time as a local date-time, or now when the file has none.
TDateTime GetFileDateTimeOrNow(const QString &path);

/// Adds the entries of the mask's folder matching its name mask ("*", "?", "*.*" for all; letters
/// compared without regard to case) and the attribute filter: format 0 the mask's folder + name,
/// 1 the name, 2 the name without extension. Any other format fails at the first entry with
/// "Unknown file list format in GetFileListInFolder".
void GetFileListInFolder(const QString &maskPath, int format, quint32 attributeFilter, QStringList &list);
/// The same into a new list owned by the caller.
std::unique_ptr<QStringList> CreateFileListInFolder(const QString &maskPath, int format, quint32 attributeFilter);
int CountFilesInFolder(const QString &maskPath, quint32 attributeFilter);
/// Adds the names of the subfolders matching the mask (hidden ones included).
void GetSubfolderNames(const QString &maskPath, QStringList &list);
std::unique_ptr<QStringList> CreateSubfolderNameList(const QString &maskPath);
/// Full paths of the matching files of the folder and all its subfolders, the deepest first.
/// Symbolic links to folders are not entered.
void FindFilesRecursive(const QString &maskPath, quint32 attributeFilter, QStringList &list);
std::unique_ptr<QStringList> FindFilesRecursiveToList(const QString &maskPath, quint32 attributeFilter);
/// Deletes the folder with its subfolders and files, ignoring single failures (a file that cannot
/// be deleted keeps its folder). A symbolic link inside is deleted as a link: its target, in or out
/// of the tree, is never touched.
void DeleteFolderTree(const QString &folder);
/// Removes the folder and every folder below it that holds no file; false when a removal failed.
/// Symbolic links are files here: a folder holding one stays.
bool RemoveEmptyFolders(const QString &folder);
/// Adds every folder of the tree that has neither subfolders nor files (hidden ones included).
void FindEmptyFolders(const QString &folder, QStringList &list);

/// A system file time (UTC) as a date-time without time-zone change; false when out of range.
bool FileTimeToDateTime(const timespec &fileTime, TDateTime &dateTime);
/// Size and last-write time (UTC) of the file. When it cannot be opened or read: EOSError when
/// raiseError, else false.
bool GetFileTimeAndSize(const QString &path, qint64 &size, TDateTime &lastWriteTimeUtc, bool raiseError);
/// The file exists and can be opened for reading.
bool CanOpenFileForReading(const QString &path);
/// The file exists and cannot be opened for reading, or another process holds a lock on it.
bool IsFileInUse(const QString &path);

/// Moves a file of the source folder's tree to the same place below the target folder.
/// Returns whether it was moved.
using TCustomRenameFileClosure = std::function<bool(const QString &oldPath, const QString &newPath)>;
/// "Target folder is not defined" for an empty target; "File path does not match with source
/// folder path" when the file does not lie below the source folder (".." segments are resolved
/// first, so the new path always lies below the target). Creates the new folder; without a rename
/// routine the file is moved (copied and deleted across file systems) and never overwrites an
/// existing file.
bool MoveFileIntoTargetFolder(const QString &filePath, const QString &sourceFolder, const QString &targetFolder,
    QString &newPath, const TCustomRenameFileClosure &renameRoutine = {});

/// The trimmed path without one leading separator.
QString RemoveLeadingBackslash(const QString &path);
/// The names of the set flags ("Read-Only", "Archive", "Compressed", "System", "Hidden",
/// "Temporary", "Encrypted", "Virtual"), joined with the separator.
QString FileAttributesToText(quint32 attributes, const QString &separator);
/// Equality ignoring case, fast for ASCII: other characters fall back to a full Unicode
/// case-insensitive comparison.
bool SameTextFast(const QString &a, const QString &b);
/// first := the trimmed text up to and including the first separator, rest := the trimmed text
/// after it; false (rest = path, first empty) when there is no separator.
bool SplitFirstPathPart(const QString &path, QString &rest, QString &first);
/// Strips the leading folders that every entry shares with the path (changing the list in place),
/// then the index of the one entry ending with the rest of the path or the one entry the rest
/// ends with; -1 when none, or when several or two different entries qualify.
int FindPathInListBySuffix(const QString &path, QStringList &list);
/// The file lies below the system temporary folder and its name begins with "TMP", "TEMP" or "BCV".
bool IsProgramTempFile(const QString &path);

/// Identity of a file independent of its name: here the device and inode number. 16 bytes in
/// memory, 12 in streams (the filler is not stored). A value type.
struct TNtfsFileID {
    quint32 VolumeSerialNumber = 0;
    quint32 LowIndex = 0;
    quint32 HighIndex = 0;
    quint32 Filler = 0;

    void Clear() { *this = TNtfsFileID {}; }
    void Init(quint32 AVolumeSerialNumber, quint32 ALowIndex, quint32 AHighIndex);
    /// Packs a device number (folded to 32 bits) and a 64-bit inode number.
    void InitFromDeviceAndInode(quint64 device, quint64 inode);
    /// The 16 bytes read as a GUID.
    QUuid AsGuid() const;
    /// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
    QString AsString() const;
    /// The three numbers equal; the filler is ignored.
    bool Equals(const TNtfsFileID &ANtfsFileID) const;
    /// Writes the three numbers, little-endian (12 bytes).
    void SaveToStream(QIODevice &AStream) const;
    /// Reads 12 bytes; the filler is left as it was. EStreamError when the stream holds fewer.
    void LoadFromStream(QIODevice &AStream);
};

/// The identity of the file at path; EOSError when it does not exist.
TNtfsFileID GetFileNtfsID(const QString &path);

// ---------------------------------------------------------------------------------------------
// Variant streams: a type word (type code, 0x2000 for a byte array), then the value, little-endian.

/// Writes one record at the stream's position. "Invalid var type: " + code for a type without a
/// stream form; EStreamError when the stream refuses the bytes.
void WriteVariantToStream(QIODevice &stream, const Variant &value);
/// Reads one record. "Cannot read the non-byte variant array to a stream", "Invalid var type: " +
/// code; EStreamError for a record the stream does not hold in full. value is Null on failure.
void ReadVariantFromStream(QIODevice &stream, Variant &value);

/// A byte array of that many bytes (contents undefined); "Failed to allocate N bytes, only M
/// bytes are available" when the memory cannot be had.
void CreateBlobVariant(Variant &value, qint64 size);
void CreateBlobOleVariant(Variant &value, qint64 size);
/// CRC-32C of the bytes seeded with the byte count; 0 for anything but a byte array.
quint32 BlobVariantHashCode(const Variant &value);
/// The whole stream from position 0 as a byte array; Null and "Could not read stream in
/// SaveStreamToBlobVariant. Error returned: …" when it cannot be read.
void SaveStreamToBlobVariant(QIODevice &stream, Variant &value);
/// Writes the bytes at the stream's position. "Variant is not a byte array in
/// CopyFromBlobVariantToStream"; "Could not write stream in CopyFromBlobVariantToStream. Error
/// returned: …".
void CopyFromBlobVariantToStream(const Variant &value, QIODevice &stream);
/// The same, inflating zlib data first when compressed; "Could not decompress data: …" when the
/// bytes are not a complete zlib stream.
void CopyFromBlobVariantToStreamEx(const Variant &value, QIODevice &stream, bool compressed);
/// The zlib form (RFC 1950, best compression) of a byte array; Null stays Null; "Variant is not a
/// byte array in SaveBlobVariantToBlobVariantZipped" otherwise.
void SaveBlobVariantToBlobVariantZipped(const Variant &value, Variant &zipped);
/// Creates or overwrites the file with the bytes. "Variant is not a byte array in
/// SaveBlobVariantToFile: type = " + type word; EOSError when the file cannot be created.
void SaveBlobVariantToFile(const Variant &value, const QString &fileName);
/// Raised when compressed data state or inflate to more bytes than the reader allows.
class EDecompressLimitError : public Exception
{
public:
    using Exception::Exception;
};

/// The largest length UnzipSizedStream accepts unless told otherwise: 1 GiB.
inline constexpr qint64 kMaxUnzipSizedStreamBytes = qint64(1) << 30;
/// Reads an 8-byte uncompressed length and zlib data from the source's position and writes the
/// inflated bytes to the target. A length above maxSize is refused (EDecompressLimitError) before
/// anything is inflated; the
/// data must inflate to exactly the stated length: "Could not decompress data: …" otherwise, and never
/// more than that is written.
void UnzipSizedStream(QIODevice &source, QIODevice &target, qint64 maxSize = kMaxUnzipSizedStreamBytes);
/// Inflates one complete zlib stream (RFC 1950). "Could not decompress data: …" for damaged or
/// incomplete data, and (EDecompressLimitError) as soon as the output would pass maxSize bytes.
QByteArray InflateBytes(const QByteArray &zlibData, qint64 maxSize);

/// A 4-byte byte count, then the UTF-16 code units.
void WriteTextToStream(QIODevice &stream, const QString &text);
/// Reads what WriteTextToStream wrote; EStreamError for an odd count or a short stream.
QString ReadTextFromStream(QIODevice &stream);
/// Writes the text's lines in the system code page, each ended by CR LF (the last one too).
void SaveTextToFile(const QString &fileName, const QString &text);
/// The lines of a text as a string list reads them: CR, LF or CR LF end a line, and a last line
/// without an end counts.
QStringList SplitTextLines(const QString &text);
/// Creates or overwrites the file with the bytes; EOSError when it cannot.
void SaveBytesToFile(const QString &fileName, const QByteArray &bytes);

/// By the trimmed text's first character: 0 F N f n false, 1 T Y t y true, else the default.
void TextToBooleanVariant(const QString &text, const Variant &defaultValue, Variant &value);
/// The lower-cased trimmed text against the words (lower-cased); the default when it is empty or
/// none matches.
void TextToBooleanVariantEx(const QString &text, const Variant &defaultValue, const QStringList &trueWords,
    const QStringList &falseWords, Variant &value);
/// "Yes" or "No"; empty for Null.
QString BooleanVariantToYesNo(const Variant &value);
/// The text as a variant of the given type code: integers (2, 3, 18, 19, 20, and 21 held as Int64)
/// within their own width, 5 a double with ".", texts (8, 256, 258) trimmed, 11 a boolean. Raises EConvertError
/// "'x' is not a valid integer value" / "… floating point value", and Exception "Can not determine
/// string type (target type is NULL)", "Can not convert empty string into a boolean value", "Can
/// not convert string: invalid target var type (N)".
void TextToVariantOfType(const QString &text, quint16 varType, Variant &value);

} // namespace bcv
