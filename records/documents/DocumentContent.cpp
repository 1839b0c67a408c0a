/*
 * Moves document bodies between the document record and streams, mail attachments and disk files.
 * On the way in, each reader passes its bytes to TakeLocalBody, which marks the record as local,
 * and then fills the name, title, extension and size columns; the database row itself is not
 * written here. On the way out, the instance savers use the body held by the record and ask for a
 * load only when a record that is not local has none, while the static savers select the body by
 * id without a record. Both file savers go through ReplaceFileAtomically.
 */
#include "records/documents/ClassDBC_Documents.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SHA512.h"
#include "foundation/files/ShellRoutines.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StdLargeFile.h"
#include "foundation/text/CommonRoutines.h"
#include "platform/mime/MimeMessage.h"
#include "sql/driver/SQL_Core.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

namespace bcv {

namespace {

/// A file the program wrote into the temporary folder itself (TMP…, TEMP…, BCV…).
bool IsTemporaryFile(const QFileInfo &AFile)
{
    // Only files directly in the temporary folder qualify; one in a subfolder of it has another
    // absolute path and is refused here.
    if (QDir(AFile.absolutePath()) != QDir(QDir::tempPath()))
        return false;
    const QString name = AFile.fileName();
    for (const char *prefix : {"TMP", "TEMP", "BCV"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

// The last suffix with its dot in front, in the case of the file name: "a.tar.GZ" gives ".GZ", and
// a name without a suffix gives an empty text rather than a lone dot, so the result can be
// appended or measured as it is.
QString DottedSuffix(const QFileInfo &AFile)
{
    const QString suffix = AFile.suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

/// Writes into a temporary file beside the target and renames it over the target once AWrite answered
/// true; a failure or a false answer leaves the target as it was. AFileTimeUTC (0: none) becomes the
/// file's modification time.
bool ReplaceFileAtomically(
    const QString &AFileName, TDateTime AFileTimeUTC, const std::function<bool(QIODevice &AFile)> &AWrite)
{
    QSaveFile file(AFileName);
    // Without the fallback, a folder that refuses new files makes open fail; with it, the target
    // would be overwritten in place and a broken write could destroy the old file.
    file.setDirectWriteFallback(false);
    const auto fail
        = [&] { throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(AFileName, file.errorString())); };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // If AWrite throws instead of answering false, the QSaveFile is destroyed without a commit,
    // which also discards the temporary file.
    if (!AWrite(file)) {
        file.cancelWriting();
        return false;
    }
    // The buffer is emptied before the time is set, because a later write of buffered bytes would
    // move the modification time to now again.
    if (!file.flush())
        fail();
    if (AFileTimeUTC != 0)
        file.setFileTime(DateTimeToQDateTime(AFileTimeUTC, Qt::UTC), QFileDevice::FileModificationTime);
    // The rename happens here, so this is the first moment at which the target changes.
    if (!file.commit())
        fail();
    return true;
}

} // namespace

void TDBC_DocumentRecord::TakeLocalBody(const Variant &ABody, const QString &AStoredFileName,
    const QString &AOriginalPath, const QString &AOriginalName, TDateTime AOriginalTimeUTC)
{
    const TDBC_Documents &d = Documents();
    // The body column stays out of writes until it is persistent, so without this call an insert
    // would leave the new body behind.
    SetDocBodyPersistent();
    FIsLocalFile = true;
    FStoredFileName = AStoredFileName;
    SetValueAt(d.IDX_DOC_BODY, ABody);
    // Values of an earlier source are cleared, so a caller that files the document under an import
    // session has to set its GUID after the read, not before.
    for (int index : {d.IDX_DOC_IMPORT_SESSION_GUID, d.IDX_DOC_ORI_FILE_PATH_REL, d.IDX_DOC_SYNC_FILE_TIMESTAMP_UTC})
        SetValueAt(index, Variant::Null());
    SetStringByIndex(d.IDX_DOC_ORI_FILE_PATH_ABS, AOriginalPath);
    SetStringByIndex(d.IDX_DOC_ORI_FILE_NAME, AOriginalName);
    SetValueAt(d.IDX_DOC_ORI_FILE_TIMESTAMP_UTC, Variant::FromDateTime(AOriginalTimeUTC));
    SetStringByIndex(d.IDX_DOC_ORI_FILE_HASH_CODE, TSHA512::FromFileBodyAsString(ABody));
}

void TDBC_DocumentRecord::ReadFromStream(
    QIODevice &AStream, const QString &AFileName, const QString &ATitle, const QString &AExt)
{
    const TDBC_Documents &d = Documents();
    TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    Variant body;
    SaveStreamToBlobVariant(AStream, body);
    // A stream that yields Null is stored as an empty but non-Null body; the savers below treat
    // Null as "no content" and would raise for it.
    if (body.IsNull())
        body = Variant(QByteArray(""));
    TakeLocalBody(body, QString(), QString(), AFileName, clock->GetServerTimeNowUTC());
    SetIdAt(d.IDX_DOC_SIZE, body.ToByteArray().size());
    SetValueAt(d.IDX_DOC_TIMESTAMP, Variant::FromDateTime(clock->GetNowDateTime(TServerTimeManager::dtvServerTZ)));
    SetStringByIndex(d.IDX_DOC_FILENAME, AFileName);
    SetStringByIndex(d.IDX_DOC_TITLE, ATitle);
    SetStringByIndex(d.IDX_DOC_EXTENSION, AExt);
}

void TDBC_DocumentRecord::ReadFromAttachment(const TMimePart &AAttachment)
{
    const TDBC_Documents &d = Documents();
    TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    const Variant body(AAttachment.Data);
    const QString name = AAttachment.FileName;
    const QFileInfo file(name);
    TakeLocalBody(body, QString(), QString(), name, clock->GetServerTimeNowUTC());
    SetIdAt(d.IDX_DOC_SIZE, AAttachment.Data.size());
    SetStringByIndex(d.IDX_DOC_FILENAME, name);
    // Only the last suffix is cut off: "report.2023.pdf" gives the title "report.2023" and the
    // extension ".pdf".
    SetStringByIndex(d.IDX_DOC_TITLE, name.isEmpty() ? QString() : file.completeBaseName());
    SetStringByIndex(d.IDX_DOC_EXTENSION,
        !name.isEmpty() ? DottedSuffix(file).toLower() : GetMimeTypeDefaultExtension(AAttachment.MediaType()));
}

void TDBC_DocumentRecord::WriteToMemoryAttachment(TMimePart &AAttachment)
{
    const TDBC_Documents &d = Documents();
    // Null lets LoadDocBody work without a query from the caller; a body that is already
    // selectable, as in a record filled by TakeLocalBody, is not read again.
    LoadDocBody(nullptr);
    const Variant body = GetValueByIndex(d.IDX_DOC_BODY);
    if (body.IsNull())
        throw Exception(QStringLiteral("File attachment body is NULL"));
    QString name = GetStringByIndex(d.IDX_DOC_FILENAME);
    // The original name is consulted only above schema 132 and wins over the stored file name
    // unless it is blank.
    if (FParentDBC->DBC_Factory()->TablesVersionDB() > 132) {
        const QString original = GetStringByIndex(d.IDX_DOC_ORI_FILE_NAME).trimmed();
        if (!original.isEmpty())
            name = original;
    }
    AAttachment.Kind = TMimePartKind::Attachment;
    AAttachment.Data = body.ToByteArray();
    AAttachment.FileName = name;
    // The type is matched by extension alone, so the name need not belong to a file on disk.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    AAttachment.ContentType = type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
    AAttachment.ContentTransfer = QStringLiteral("base64");
    AAttachment.ContentDisposition = QStringLiteral("attachment");
    QString guid = CreateGuidText();
    // The braces of the GUID are replaced by the angle brackets that a Content-ID header requires.
    guid.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    AAttachment.ContentID = QLatin1Char('<') + guid + QLatin1Char('>');
}

void TDBC_DocumentRecord::ReadFromFile(
    const QString &AFileName, const QString &ATitle, qint64 AFolderID, const QString &ASubFolder, qint64 ACustomerID)
{
    const TDBC_Documents &d = Documents();
    Variant body;
    qint64 size = 0;
    TDateTime modifiedUTC = 0;
    LoadFileToBlobVariantEx(AFileName, body, size, modifiedUTC);
    const QFileInfo file(AFileName);
    TakeLocalBody(body, AFileName, AFileName, file.fileName(), modifiedUTC);
    // Keeps the signed body out of this record's selects and writes; only the original body comes
    // from the file.
    MakePersistent(d.IDX_DOC_DOCUSIGN_SIGNED_BODY, false);

    QString fileName = file.fileName();
    // A generated name says nothing to the user, so the title takes its place: "TMP12.pdf" with
    // the title "Annual return" is filed as "Annual return.pdf". The original name column keeps
    // "TMP12.pdf", and a blank title leaves the file name unchanged.
    if (IsTemporaryFile(file)) {
        const QString title = ReplaceInvalidFileNameChars(ATitle.trimmed(), QLatin1Char('_'));
        if (!title.isEmpty())
            fileName = title + DottedSuffix(file);
    }
    SetStringByIndex(d.IDX_DOC_FILENAME, fileName);
    SetStringByIndex(d.IDX_DOC_EXTENSION, DottedSuffix(file).toLower());
    SetIdAt(d.IDX_CATEGORY_ID, AFolderID);
    SetStringByIndex(d.IDX_DOC_TITLE, ATitle);
    SetStringByIndex(d.IDX_DOC_SUBCATEGORY, ASubFolder);
    SetValueAt(d.IDX_DOC_SIZE, Variant(size));
    SetIdAt(d.IDX_CUSTOMER_ID, ACustomerID);
}

void TDBC_DocumentRecord::ReadFromFile(const QString &AFileName)
{
    const QFileInfo file(AFileName);
    if (!file.exists())
        throw Exception(QStringLiteral("File \"%1\" does not exist.").arg(AFileName));
    const TDBC_Documents &d = Documents();
    TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    Variant body;
    qint64 size = 0;
    TDateTime modifiedUTC = 0;
    LoadFileToBlobVariantEx(AFileName, body, size, modifiedUTC);
    TakeLocalBody(body, AFileName, AFileName, file.fileName(), modifiedUTC);
    SetIdAt(d.IDX_DOC_SIZE, size);
    // A file without a known modification time is stamped with the current local time; either way
    // the value is local and still has to be converted to the server's time zone.
    const TDateTime modifiedLocal = modifiedUTC != 0 ? TServerTimeManager::GetLocalTimeFromUTC(modifiedUTC)
                                                     : QDateTimeToDateTime(QDateTime::currentDateTime());
    const TDateTime stamp = clock->LocalTimeToServerTimeTz(modifiedLocal);
    SetValueAt(d.IDX_DOC_TIMESTAMP, stamp == 0 ? Variant::Null() : Variant::FromDateTime(stamp));
    QString fileName = file.fileName();
    // Only ASCII letters are lowered, so "ÉTÉ Report.PDF" becomes "ÉtÉ report.pdf"; letters
    // outside ASCII keep their case.
    for (QChar &c : fileName)
        if (c.unicode() < 128)
            c = c.toLower();
    SetStringByIndex(d.IDX_DOC_FILENAME, fileName);
    // Cut from the unlowered name, so the title keeps its case: "Report.PDF" has 10 characters,
    // minus 4 for ".PDF" leaves "Report".
    SetStringByIndex(d.IDX_DOC_TITLE, file.fileName().left(file.fileName().size() - DottedSuffix(file).size()));
    SetStringByIndex(d.IDX_DOC_EXTENSION, DottedSuffix(file).toLower());
}

void TDBC_DocumentRecord::SaveDocBodyToStream(QIODevice &AStream, TSQL_Query *ASQL_Query)
{
    // A local record is never loaded from the database: its body came from a file, stream or
    // attachment, and a stored row must not replace it.
    if (!FIsLocalFile && GetDocBody().IsNull())
        LoadDocBody(ASQL_Query);
    const Variant body = GetDocBody();
    if (body.IsNull())
        throw Exception(kNoContentToSaveMessage);
    CopyFromBlobVariantToStream(body, AStream);
}

void TDBC_DocumentRecord::SaveDocBodyToFile(const QString &AFileName, TSQL_Query *ASQL_Query)
{
    if (!FIsLocalFile && GetDocBody().IsNull())
        LoadDocBody(ASQL_Query);
    const Variant body = GetDocBody();
    // Checked before the file is opened, so a missing body does not touch the disk.
    if (body.IsNull())
        throw Exception(kNoContentToSaveMessage);
    // Zero when the column holds no time; the new file then keeps the time at which it was
    // written.
    const TDateTime fileTimeUTC = GetDateTimeOrZeroByIndex(Documents().IDX_DOC_ORI_FILE_TIMESTAMP_UTC);
    ReplaceFileAtomically(AFileName, fileTimeUTC, [&](QIODevice &AFile) {
        CopyFromBlobVariantToStream(body, AFile);
        return true;
    });
}

bool TDBC_DocumentRecord::SaveDocBodyToStream(
    TSQL_Core *ASQL_Core, qint64 ADocID, QIODevice &AStream, bool ARequireObject, TSQL_Query *ASQL_Query)
{
    TSQL_QueryPtr own;
    if (!ASQL_Query) {
        own = ASQL_Core->CreateQuery();
        ASQL_Query = own.get();
    }
    int rows = 0;
    bool isNull = false;
    ASQL_Core->sqlIterate(*ASQL_Query,
        QStringLiteral("SELECT [DOC_BODY] FROM [TT_DOCS] WHERE [DOC_ID]=") + QString::number(ADocID),
        [&](TSQL_Query &ARow) {
            // Further rows are only counted. The first body is already in the stream by the time a
            // second row shows up, so a false answer does not mean that the stream is empty, and
            // the caller has to discard what it received.
            if (++rows > 1)
                return;
            const Variant body = ARow.FieldByName(QStringLiteral("DOC_BODY")).Value();
            isNull = body.IsNull();
            if (!isNull)
                CopyFromBlobVariantToStream(body, AStream);
        });
    const auto refuse = [&](const char *AMessage) {
        if (ARequireObject)
            throw Exception(QLatin1String(AMessage));
        return false;
    };
    if (rows == 0)
        return refuse("Value not found in TDBC_DocumentRecord.SaveDocBodyToStream");
    // Tested before the row count, so several rows whose first body is Null are reported as a Null
    // field.
    if (isNull)
        return refuse("Field is NULL in TDBC_DocumentRecord.SaveDocBodyToStream");
    if (rows > 1)
        return refuse("Multiple values found in TDBC_DocumentRecord.SaveDocBodyToStream");
    return true;
}

bool TDBC_DocumentRecord::SaveDocBodyToFile(
    TSQL_Core *ASQL_Core, qint64 ADocID, const QString &AFileName, bool ARequireObject, TSQL_Query *ASQL_Query)
{
    // A false answer cancels the temporary file, which also drops a body already copied when
    // several rows were found. The time is 0 because only the body is selected, so the file keeps
    // its time of writing.
    return ReplaceFileAtomically(AFileName, 0,
        [&](QIODevice &AFile) { return SaveDocBodyToStream(ASQL_Core, ADocID, AFile, ARequireObject, ASQL_Query); });
}

} // namespace bcv
