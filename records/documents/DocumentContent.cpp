#include "records/documents/ClassDBC_Documents.h"

#include "datacache/DBC_Factory.h"
#include "foundation/crypto/SHA512.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StdLargeFile.h"
#include "foundation/text/CommonRoutines.h"

#include <QDir>
#include <QFileInfo>

namespace bcv {

namespace {

/// A file the program wrote into the temporary folder itself (TMP…, TEMP…, BCV…).
bool IsTemporaryFile(const QFileInfo &AFile)
{
    if (QDir(AFile.absolutePath()) != QDir(QDir::tempPath()))
        return false;
    const QString name = AFile.fileName();
    for (const char *prefix : {"TMP", "TEMP", "BCV"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString DottedSuffix(const QFileInfo &AFile)
{
    const QString suffix = AFile.suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

void TDBC_DocumentRecord::ReadFromStream(
    QIODevice &AStream, const QString &AFileName, const QString &ATitle, const QString &AExt)
{
    const TDBC_Documents &d = Documents();
    TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    Variant body;
    SaveStreamToBlobVariant(AStream, body);
    if (body.IsNull())
        body = Variant(QByteArray(""));
    SetDocBodyPersistent();
    FIsLocalFile = true;
    FStoredFileName.clear();
    SetValueAt(d.IDX_DOC_BODY, body);
    SetIdAt(d.IDX_DOC_SIZE, body.ToByteArray().size());
    SetValueAt(d.IDX_DOC_TIMESTAMP, Variant::FromDateTime(clock->GetNowDateTime(TServerTimeManager::dtvServerTZ)));
    SetStringByIndex(d.IDX_DOC_FILENAME, AFileName);
    SetStringByIndex(d.IDX_DOC_TITLE, ATitle);
    SetStringByIndex(d.IDX_DOC_EXTENSION, AExt);
    for (int index : {d.IDX_DOC_IMPORT_SESSION_GUID, d.IDX_DOC_ORI_FILE_PATH_REL, d.IDX_DOC_ORI_FILE_PATH_ABS,
             d.IDX_DOC_SYNC_FILE_TIMESTAMP_UTC})
        SetValueAt(index, Variant::Null());
    SetStringByIndex(d.IDX_DOC_ORI_FILE_NAME, AFileName);
    SetValueAt(d.IDX_DOC_ORI_FILE_TIMESTAMP_UTC, Variant::FromDateTime(clock->GetServerTimeNowUTC()));
    SetStringByIndex(d.IDX_DOC_ORI_FILE_HASH_CODE, TSHA512::FromFileBodyAsString(body));
}

void TDBC_DocumentRecord::ReadFromFile(const QString &AFileName, const QString &ATitle, qint64 AFolderID,
    const QString &ASubFolder, qint64 ACustomerID)
{
    const TDBC_Documents &d = Documents();
    Variant body;
    qint64 size = 0;
    TDateTime modifiedUTC = 0;
    LoadFileToBlobVariantEx(AFileName, body, size, modifiedUTC);
    SetDocBodyPersistent();
    FIsLocalFile = true;
    FStoredFileName = AFileName;
    SetValueAt(d.IDX_DOC_BODY, body);
    MakePersistent(d.IDX_DOC_DOCUSIGN_SIGNED_BODY, false);

    const QFileInfo file(AFileName);
    QString fileName = file.fileName();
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
    for (int index : {d.IDX_DOC_IMPORT_SESSION_GUID, d.IDX_DOC_ORI_FILE_PATH_REL, d.IDX_DOC_SYNC_FILE_TIMESTAMP_UTC})
        SetValueAt(index, Variant::Null());
    SetStringByIndex(d.IDX_DOC_ORI_FILE_PATH_ABS, AFileName);
    SetStringByIndex(d.IDX_DOC_ORI_FILE_NAME, file.fileName());
    SetValueAt(d.IDX_DOC_ORI_FILE_TIMESTAMP_UTC, Variant::FromDateTime(modifiedUTC));
    SetStringByIndex(d.IDX_DOC_ORI_FILE_HASH_CODE, TSHA512::FromFileBodyAsString(body));
}

} // namespace bcv
