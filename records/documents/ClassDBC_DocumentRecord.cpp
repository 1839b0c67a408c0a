/*
 * Gives typed access to one document row and keeps its in-memory state consistent: defaults,
 * links, portal and signing fields, and the captions shown to users. Columns are reached through
 * indexes held by the parent TDBC_Documents, so a record works only with such a parent. The
 * setters change the record in memory, and writing the row is a separate step. The body columns
 * are switched on only when wanted; switching one clears its value, so the switch must come before
 * a body is stored or read.
 */
#include "records/documents/ClassDBC_Documents.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SHA512.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "security/DBC_UserActionRecord.h"

#include <QFileInfo>

namespace bcv {

namespace {

// Meant for display text only: quotes inside AText are not escaped.
QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

} // namespace

// ---- Copies and defaults

const TDBC_Documents &TDBC_DocumentRecord::Documents() const
{
    // The cast is unchecked, so the parent must really be a TDBC_Documents. CopyFrom tests this
    // with a dynamic_cast before it takes a number.
    return static_cast<const TDBC_Documents &>(*FParentDBC);
}

// Draws the next number from the shared TDBC_Documents and keeps it in DOC_UUID. The list can then
// find a record by UUID while its document ID is still 0, which several new documents may share.
void TDBC_DocumentRecord::NewAttachmentNumber()
{
    auto &documents = static_cast<TDBC_Documents &>(*FParentDBC);
    StoreAt(CheckedIndex(documents.IDX_DOC_UUID), Variant(documents.TakeAttachmentNumber()));
}

// Also copies the state that has no column, such as the template IDs and delivery flags, when the
// source is a document record. From another kind of record only the columns can come, so the
// template IDs and the delivery flags are reset.
void TDBC_DocumentRecord::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    if (const auto *source = dynamic_cast<const TDBC_DocumentRecord *>(&ADatabaseRecord)) {
        FTaskTemplateID = source->FTaskTemplateID;
        FProjectTemplateID = source->FProjectTemplateID;
        FIsLocalFile = source->FIsLocalFile;
        FPublishToClientPortal = source->FPublishToClientPortal;
        FSendPortalPublicationEmail = source->FSendPortalPublicationEmail;
        FEmailDocumentAsAttachment = source->FEmailDocumentAsAttachment;
    } else {
        FTaskTemplateID = 0;
        FProjectTemplateID = 0;
        DisableDeliveryNotifications();
    }
    // The column copy may bring the source's DOC_UUID along, so the new number has to be taken
    // after it. Otherwise two records could answer to the same UUID.
    TDBC_Record::CopyFrom(ADatabaseRecord);
    if (dynamic_cast<TDBC_Documents *>(FParentDBC))
        NewAttachmentNumber();
}

// The copy differs from its source in two ways: it has no stored file name and it gets its own
// attachment number. A UUID taken from the source therefore does not find the copy.
std::unique_ptr<TSQL_Record> TDBC_DocumentRecord::GetCopy() const
{
    auto copy = std::make_unique<TDBC_DocumentRecord>(*this);
    copy->FStoredFileName.clear();
    copy->NewAttachmentNumber();
    return copy;
}

void TDBC_DocumentRecord::SetAllValuesToDefault()
{
    // The general defaults go first so that the document values below override them.
    TDBC_Record::SetAllValuesToDefault();
    const TDBC_Documents &d = Documents();
    // Links use 0 for "none", the same value that IdAt gives for an empty column.
    for (int index : {d.IDX_DOC_ID, d.IDX_OWNER_ID, d.IDX_TICKET_ID, d.IDX_TASK_ID, d.IDX_CUSTOMER_ID, d.IDX_DOC_SIZE,
             d.IDX_CATEGORY_ID, d.IDX_PAYMENT_ID, d.IDX_INVOICE_ID, d.IDX_DEPOSIT_ID})
        SetValueAt(index, Variant(qint64(0)));
    for (int index : {d.IDX_DOC_DELETED, d.IDX_DOC_PUBLISHED})
        SetValueAt(index, Variant(false));
    for (int index : {d.IDX_DOC_TITLE, d.IDX_DOC_FILENAME, d.IDX_DOC_EXTENSION, d.IDX_DOC_BODY, d.IDX_DOC_TIMESTAMP,
             d.IDX_DOC_SUBCATEGORY, d.IDX_DOC_IMPORT_SESSION_GUID, d.IDX_DOC_ORI_FILE_PATH_REL,
             d.IDX_DOC_ORI_FILE_PATH_ABS, d.IDX_DOC_ORI_FILE_NAME, d.IDX_DOC_ORI_FILE_TIMESTAMP_UTC,
             d.IDX_DOC_ORI_FILE_HASH_CODE, d.IDX_DOC_SYNC_FILE_TIMESTAMP_UTC})
        SetValueAt(index, Variant::Null());
    // The signing columns are optional. Their indexes may be used only after this check.
    if (d.HasDocuSignColumns()) {
        SetValueAt(d.IDX_DOC_DOCUSIGN_PUBLISHED, Variant(false));
        SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED, Variant(false));
        for (int index :
            {d.IDX_DOC_DOCUSIGN_USER_ID, d.IDX_DOC_DOCUSIGN_TEMPLATE_ID, d.IDX_DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC,
                d.IDX_DOC_DOCUSIGN_SIGNED_BODY, d.IDX_DOC_DOCUSIGN_SIGNED_TOKEN})
            SetValueAt(index, Variant::Null());
    }
    DisableDeliveryNotifications();
}

// These three flags live in the object and not in columns. Clearing them keeps a copied or freshly
// reset record from carrying over an earlier request to publish or send mail.
void TDBC_DocumentRecord::DisableDeliveryNotifications()
{
    FPublishToClientPortal = false;
    FSendPortalPublicationEmail = false;
    FEmailDocumentAsAttachment = false;
}

// ---- Accessors

qint64 TDBC_DocumentRecord::IdAt(int AIndex) const
{
    return GetIdOrZeroByIndex(AIndex);
}

void TDBC_DocumentRecord::SetIdAt(int AIndex, qint64 AValue)
{
    SetIdOrZeroByIndex(AIndex, AValue);
}

void TDBC_DocumentRecord::SetValueAt(int AIndex, const Variant &AValue)
{
    SetValueByIndex(AIndex, AValue);
}

qint32 TDBC_DocumentRecord::GetUUID() const
{
    return GetIntegerOrZeroByIndex(Documents().IDX_DOC_UUID);
}

QString TDBC_DocumentRecord::GetFileName() const
{
    return GetStringByIndex(Documents().IDX_DOC_FILENAME);
}
QString TDBC_DocumentRecord::GetTitle() const
{
    return GetStringByIndex(Documents().IDX_DOC_TITLE);
}
QString TDBC_DocumentRecord::GetExtension() const
{
    return GetStringByIndex(Documents().IDX_DOC_EXTENSION);
}
QString TDBC_DocumentRecord::GetDocumentSubFolder() const
{
    return GetStringByIndex(Documents().IDX_DOC_SUBCATEGORY);
}
qint64 TDBC_DocumentRecord::GetCustomerID() const
{
    return IdAt(Documents().IDX_CUSTOMER_ID);
}
// Folders are stored in CATEGORY_ID; "category" and "folder" mean the same thing in this code.
qint64 TDBC_DocumentRecord::GetDocumentFolderID() const
{
    return IdAt(Documents().IDX_CATEGORY_ID);
}
// Projects are stored in TICKET_ID.
qint64 TDBC_DocumentRecord::GetProjectID() const
{
    return IdAt(Documents().IDX_TICKET_ID);
}
qint64 TDBC_DocumentRecord::GetTaskID() const
{
    return IdAt(Documents().IDX_TASK_ID);
}
qint64 TDBC_DocumentRecord::GetPaymentID() const
{
    return IdAt(Documents().IDX_PAYMENT_ID);
}
qint64 TDBC_DocumentRecord::GetInvoiceID() const
{
    return IdAt(Documents().IDX_INVOICE_ID);
}
qint64 TDBC_DocumentRecord::GetDepositID() const
{
    return IdAt(Documents().IDX_DEPOSIT_ID);
}
qint64 TDBC_DocumentRecord::GetOwnerUserID() const
{
    return IdAt(Documents().IDX_OWNER_ID);
}
// The size is read with the ID helper, so an empty column gives 0.
qint64 TDBC_DocumentRecord::GetDocSize() const
{
    return IdAt(Documents().IDX_DOC_SIZE);
}
Variant TDBC_DocumentRecord::GetDocBody() const
{
    return GetValueByIndex(Documents().IDX_DOC_BODY);
}
QString TDBC_DocumentRecord::GetHashCode() const
{
    return GetStringByIndex(Documents().IDX_DOC_ORI_FILE_HASH_CODE);
}

void TDBC_DocumentRecord::SetCustomerID(qint64 AValue)
{
    SetIdAt(Documents().IDX_CUSTOMER_ID, AValue);
}
void TDBC_DocumentRecord::SetDocumentFolderID(qint64 AValue)
{
    SetIdAt(Documents().IDX_CATEGORY_ID, AValue);
}
void TDBC_DocumentRecord::SetOwnerUserID(qint64 AValue)
{
    SetIdAt(Documents().IDX_OWNER_ID, AValue);
}

void TDBC_DocumentRecord::SetDocumentSubFolder(const QString &AValue)
{
    SetStringByIndex(Documents().IDX_DOC_SUBCATEGORY, AValue);
}

void TDBC_DocumentRecord::SetImportSessionGUID(const QString &AValue)
{
    SetStringByIndex(Documents().IDX_DOC_IMPORT_SESSION_GUID, AValue);
}

// ---- Bodies

void TDBC_DocumentRecord::MakePersistent(int AIndex, bool APersistent)
{
    // A negative index stands for a column that is absent. ReadInfo relies on this when it passes
    // the signed-body index without asking HasDocuSignColumns first.
    if (AIndex < 0)
        return;
    SetPersistent(QStringList {GetNameByIndex(AIndex)}, APersistent);
    // The value is dropped whichever way the switch goes, so a body from an earlier document or
    // state cannot linger. Callers store or read the new body afterwards.
    SetValueAt(AIndex, Variant::Null());
}

// Call this before the select fields are built, as the list does, so that the body is part of the
// SELECT. A body already held in the record is lost.
void TDBC_DocumentRecord::SetDocBodyPersistent()
{
    FIsLocalFile = false;
    MakePersistent(Documents().IDX_DOC_BODY, true);
}

// Reloads the record as document ADocID and forgets what was known about a local or stored file.
// At most one body is fetched: fbOriginal selects DOC_BODY, fbSigned the signed copy, and another
// flag value neither.
void TDBC_DocumentRecord::ReadInfo(TSQL_Query &AQuery, qint64 ADocID, TFileBodyIncludeFlag ALoadBody)
{
    FIsLocalFile = false;
    FStoredFileName.clear();
    const TDBC_Documents &d = Documents();
    MakePersistent(d.IDX_DOC_BODY, ALoadBody == fbOriginal);
    MakePersistent(d.IDX_DOC_DOCUSIGN_SIGNED_BODY, ALoadBody == fbSigned);
    // ExecSelect finds the row by this identity value, so it must be set first.
    SetIdentityValue(ADocID);
    ExecSelect(AQuery);
}

void TDBC_DocumentRecord::ReadInfo(qint64 ADocID, TFileBodyIncludeFlag ALoadBody)
{
    TSQL_QueryPtr query = FParentDBC->DBC_Factory()->CreateQuery();
    ReadInfo(*query, ADocID, ALoadBody);
}

// Fetches the original body later, for a record that was read without it. The caller may lend a
// query; with null, one is created for this call.
void TDBC_DocumentRecord::LoadDocBody(TSQL_Query *AQuery)
{
    FIsLocalFile = false;
    const int body = Documents().IDX_DOC_BODY;
    // A selectable body column is taken to mean that the body was already read with the row, so a
    // second call does nothing.
    if (SelectableAt(body))
        return;
    // A document that was not stored yet has ID 0 and no row to read from.
    const qint64 id = GetDocumentID();
    if (id == 0)
        throw Exception(kNoDocumentIdMessage);
    // This clears the value, so it must stay ahead of the assignment below.
    MakePersistent(body, true);
    // Declared outside the block so that the created query lives until the SELECT has run; AQuery
    // only borrows it.
    TSQL_QueryPtr own;
    if (!AQuery) {
        own = FParentDBC->DBC_Factory()->CreateQuery();
        AQuery = own.get();
    }
    SetValueAt(body,
        FParentDBC->DBC_Factory()->sqlGetValueOrNull(
            *AQuery, QStringLiteral("SELECT DOC_BODY FROM TT_DOCS WHERE DOC_ID=") + QString::number(id)));
}

// ---- Links and publication

void TDBC_DocumentRecord::SetForeignKeys(const std::vector<TNamedVariant> &AForeignKeys)
{
    // Takes the first entry with the given name, and yields 0 if the name is missing or its value
    // is Null. Links the caller leaves out are therefore cleared and not kept: passing only
    // TaskID=5 sets the task to 5 and the project, invoice, payment, deposit and both templates to
    // 0.
    const auto value = [&](const char *AName) -> qint64 {
        for (const TNamedVariant &key : AForeignKeys)
            if (key.Name == QLatin1String(AName))
                return key.Value.IsNull() ? 0 : key.Value.ToInt64();
        return 0;
    };
    const TDBC_Documents &d = Documents();
    SetIdAt(d.IDX_TICKET_ID, value("ProjectID"));
    SetIdAt(d.IDX_TASK_ID, value("TaskID"));
    SetIdAt(d.IDX_INVOICE_ID, value("InvoiceID"));
    SetIdAt(d.IDX_PAYMENT_ID, value("PaymentID"));
    SetIdAt(d.IDX_DEPOSIT_ID, value("DepositID"));
    // The template IDs have no column here and are kept in the object.
    FTaskTemplateID = value("TaskTemplateID");
    FProjectTemplateID = value("ProjectTemplateID");
}

bool TDBC_DocumentRecord::GetPublishedForClientPortal() const
{
    return GetBoolOrFalseByIndex(Documents().IDX_DOC_PUBLISHED);
}

void TDBC_DocumentRecord::SetPublishedForClientPortal(bool AValue)
{
    SetValueAt(Documents().IDX_DOC_PUBLISHED, Variant(AValue));
}

// Starts a new signing round for the given template and user. The results of an earlier round,
// meaning signed flag, time, token and body, are wiped so that they cannot be taken for the new
// one.
void TDBC_DocumentRecord::SetPublishedForDocuSign(qint64 ATemplateID, qint64 ATemplateUserID)
{
    const TDBC_Documents &d = Documents();
    if (!d.HasDocuSignColumns())
        return;
    // Besides switching the column on, this sets the signed body to Null.
    MakePersistent(d.IDX_DOC_DOCUSIGN_SIGNED_BODY, true);
    SetValueAt(d.IDX_DOC_DOCUSIGN_PUBLISHED, Variant(true));
    SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED, Variant(false));
    SetValueAt(d.IDX_DOC_DOCUSIGN_USER_ID, Variant(ATemplateUserID));
    SetValueAt(d.IDX_DOC_DOCUSIGN_TEMPLATE_ID, Variant(ATemplateID));
    SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC, Variant::Null());
    SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED_TOKEN, Variant::Null());
}

// Withdraws only the published flag. Template, user and an existing signature stay on the record.
void TDBC_DocumentRecord::ResetPublishedForDocuSign()
{
    const TDBC_Documents &d = Documents();
    if (d.HasDocuSignColumns())
        SetValueAt(d.IDX_DOC_DOCUSIGN_PUBLISHED, Variant(false));
}

// Ends a signing round: the document is no longer published for signing and now holds the signed
// file, its token and the time.
void TDBC_DocumentRecord::SetSignedViaDocuSign(const QString &ASignedTocken, const QByteArray &ASignedFileBody)
{
    const TDBC_Documents &d = Documents();
    if (!d.HasDocuSignColumns())
        return;
    // Must come before the signed body is stored below, because it sets that column to Null.
    MakePersistent(d.IDX_DOC_DOCUSIGN_SIGNED_BODY, true);
    SetValueAt(d.IDX_DOC_DOCUSIGN_PUBLISHED, Variant(false));
    SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED, Variant(true));
    // The time comes from the server clock in UTC, so a wrong clock on the client does not affect
    // it.
    SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC,
        Variant::FromDateTime(FParentDBC->DBC_Factory()->ServerTimeManager()->GetServerTimeNowUTC()));
    SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED_BODY, Variant(ASignedFileBody));
    SetValueAt(d.IDX_DOC_DOCUSIGN_SIGNED_TOKEN, Variant(ASignedTocken));
}

// Packs the three states into separate bits, so each combination has its own number: published and
// signed, but not open for signing, gives 1 + 4 = 5.
qint32 TDBC_DocumentRecord::GetIconMask(bool AIsPublished, bool AIsDocuSignPublished, bool AIsDocuSignSigned)
{
    return (AIsPublished ? 1 : 0) | (AIsDocuSignPublished ? 2 : 0) | (AIsDocuSignSigned ? 4 : 0);
}

// ---- Descriptions

QString TDBC_DocumentRecord::GetDocumentDescription(qint64 ADocID, const QString &ADocumentFileName,
    const QString &ADocumentTitle, bool APartOfSentence, bool AIsDeleted, bool AShowDeleted)
{
    // ID 0 marks a document that has no row yet, so no number is shown. APartOfSentence only
    // changes the capital letter.
    QString result = ADocID != 0
        ? (APartOfSentence ? QStringLiteral("document #%1") : QStringLiteral("Document #%1")).arg(ADocID)
        : (APartOfSentence ? QStringLiteral("new document") : QStringLiteral("New document"));
    const QString fileName = ADocumentFileName.trimmed();
    const QString title = ADocumentTitle.trimmed();
    if (!title.isEmpty()) {
        // Cuts at the last dot: "a.b.pdf" gives "a.b", and a name without a dot is used whole.
        const QString baseName = fileName.left(
            fileName.lastIndexOf(QLatin1Char('.')) < 0 ? fileName.size() : fileName.lastIndexOf(QLatin1Char('.')));
        // A title that only repeats the file name is left out, ignoring case. With the file
        // "Report.pdf", the title "report" gives : "Report.pdf", while the title "Q1" gives : "Q1"
        // ("Report.pdf").
        if (QString::localeAwareCompare(title.toLower(), baseName.toLower()) != 0) {
            result += QStringLiteral(": ") + Quoted(title);
            if (!fileName.isEmpty())
                result += QStringLiteral(" (") + Quoted(fileName) + QLatin1Char(')');
        } else {
            result += QStringLiteral(": ") + Quoted(fileName);
        }
    } else if (!fileName.isEmpty()) {
        result += QStringLiteral(": ") + Quoted(fileName);
    }
    if (AShowDeleted && AIsDeleted)
        result.prepend(QStringLiteral("*DELETED* "));
    return result;
}

// Builds the caption from the values the record holds now, so file name, title and deleted flag
// must have been read before.
QString TDBC_DocumentRecord::GetDocumentDescription(bool APartOfSentence, bool AShowDeleted) const
{
    return GetDocumentDescription(
        GetDocumentID(), GetFileName(), GetTitle(), APartOfSentence, GetDeletedValue(), AShowDeleted);
}

QString TDBC_DocumentRecord::GetDocumentDescription(
    TDBC_Factory *ADBC_Factory, qint64 ADocID, bool APartOfSentence, bool AShowDeleted)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    row->SetOtherFieldsNonSelectable(QStringLiteral("DOC_FILENAME"));
    row->SetIdentityValue(ADocID);
    row->ExecSelect();
    return static_cast<TDBC_DocumentRecord &>(*row).GetDocumentDescription(APartOfSentence, AShowDeleted);
}

QString TDBC_DocumentRecord::GetDocumentDescriptionForCustomer(
    TDBC_Factory *ADBC_Factory, qint64 ACustomerID, qint64 ADocID, bool APartOfSentence, bool AShowDeleted)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    // The caption needs just these three columns besides the ID, so the rest of the row, bodies
    // included, is not fetched.
    row->SetOtherFieldsNonSelectable(
        QStringList {QStringLiteral("DOC_FILENAME"), QStringLiteral("DOC_TITLE"), QStringLiteral("DOC_DELETED")});
    row->SetIdentityValue(ADocID);
    row->ExecSelect();
    QString result = static_cast<TDBC_DocumentRecord &>(*row).GetDocumentDescription(APartOfSentence, AShowDeleted);
    // Customer 0 means no customer, and the caption then ends without "for ...".
    if (ACustomerID != 0)
        result
            += QStringLiteral(" for ") + TDBC_Customers::GetCustomerDescription(ADBC_Factory, ACustomerID, true, false);
    return result;
}

} // namespace bcv
