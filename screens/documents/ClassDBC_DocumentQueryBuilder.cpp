/*
 * Turns the state of a documents grid into SQL and into an equivalent test in memory. The folder
 * setters each replace the whole folder choice, while the filter views and the primary entity stay
 * as they are. The loader and the counter both take their WHERE from AddWhereConditions, and
 * ApplyFilter repeats the same decisions on a single record. A change to one side therefore needs
 * the matching change on the other, or a changed document would appear in a grid whose query
 * leaves it out.
 */
#include "screens/documents/ClassDBC_DocumentQueryBuilder.h"

#include "datacache/DBC_Factory.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "records/documents/ClassDBC_Documents.h"

namespace bcv {

namespace {

// Null and 0 both mean no folder, which is why IdOf maps Null to 0 for the test in memory.
const QString kRootSQL = QStringLiteral("(([CATEGORY_ID] IS NULL) OR ([CATEGORY_ID]=0))");
// IsBlankForServer is the counterpart of this condition in ApplyFilter.
const QString kNoSubFolderSQL = QStringLiteral("(([DOC_SUBCATEGORY] IS NULL) OR ([DOC_SUBCATEGORY]=''))");

// Reads an ID column with Null taken as 0, so the filter views see one single value for "not
// linked".
qint64 IdOf(const TDBC_DocumentRecord &ARecord, const char *AColumn)
{
    const Variant value = ARecord.GetValueByName(QLatin1String(AColumn));
    return value.IsNull() ? 0 : value.ToInt64();
}

// An absent view accepts every value, just as AddIdCondition adds nothing for it.
bool Accepts(const TBarMenuFilterView_ID *AView, qint64 AValue)
{
    return !AView || AView->EvaluateFilter(AValue);
}

// The column is qualified with its table because the loader also joins TT_CUSTOMERS, which has a
// CUSTOMER_ID of its own.
void AddIdCondition(const TBarMenuFilterView_ID *AView, TSQL_SelectQueryBuilder &ABuilder, const char *AColumn)
{
    if (AView)
        AView->AddWhereCondition(ABuilder, QStringLiteral("[TT_DOCS].[%1]").arg(QLatin1String(AColumn)));
}

/// The server compares text with trailing spaces ignored: a sub-folder of blanks counts as none there.
bool IsBlankForServer(const QString &AText)
{
    // Only the space character is ignored: a tab makes the text count as a name. Empty text skips
    // the loop and is blank.
    for (const QChar c : AText)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// Puts the separator only between two pieces, so a builder that already holds text is extended and
// an empty one gets no leading separator.
void AppendText(QString &ATarget, const QString &AText, const QString &ASeparator)
{
    if (!ATarget.isEmpty())
        ATarget += ASeparator;
    ATarget += AText;
}

} // namespace

TDBC_DocumentQueryBuilder::TDBC_DocumentQueryBuilder(TDBC_Factory *ADBC_Factory) : FDBC_Factory(ADBC_Factory) { }

// Each setter below calls this first, so that no part of an earlier choice, such as the root flag,
// survives into the next one.
void TDBC_DocumentQueryBuilder::ClearFilterByCategoryID()
{
    FFilterByCategoryID = 0;
    FFilterBySubCategory.clear();
    FFilterByExtraCategorySQL.clear();
    FFilterByCategoryText.clear();
    FFilterByRoot = false;
}

void TDBC_DocumentQueryBuilder::SetFilterByRoot()
{
    ClearFilterByCategoryID();
    // The category ID stays 0 here, so AddWhereConditions emits this fragment alone. ApplyFilter
    // can't evaluate SQL text and goes by FFilterByRoot instead.
    FFilterByExtraCategorySQL = kRootSQL;
    FFilterByCategoryText = kRootText;
    FFilterByRoot = true;
}

void TDBC_DocumentQueryBuilder::SetFilterByCategoryID(qint64 ACategoryID, bool AShowSubCategories)
{
    ClearFilterByCategoryID();
    if (AShowSubCategories)
        FFilterByExtraCategorySQL = kNoSubFolderSQL;
    FFilterByCategoryID = ACategoryID;
    FFilterByCategoryText = kFolderText;
}

void TDBC_DocumentQueryBuilder::SetFilterBySubCategory(qint64 ACategoryID, const QString &ASubCategory)
{
    ClearFilterByCategoryID();
    FFilterBySubCategory = ASubCategory;
    FFilterByCategoryID = ACategoryID;
    FFilterByCategoryText = kSubFolderText;
}

std::unique_ptr<TDBC_Record> TDBC_DocumentQueryBuilder::CreateDatabaseRecord() const
{
    std::unique_ptr<TDBC_Record> record = FDBC_Factory->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    // These are the TT_CUSTOMERS columns that the loader selects through its join. The documents
    // controller's own record lacks them, so they are added by name and must stay in step with the
    // SELECT list.
    for (const char *name : {"CUSTOMER_NAME", "CUSTOMER_POSITION", "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_LAST_NAME",
             "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME"})
        record->AddNonUpdateableField(QLatin1String(name), ftWideString, Variant());
    return record;
}

void TDBC_DocumentQueryBuilder::GetLoaderSqlQueryBuilder(TSQL_SelectQueryBuilder &ASelectQueryBuilder) const
{
    QString select = QStringLiteral(
        "SELECT [TT_DOCS].[DOC_ID], [TT_DOCS].[DOC_TITLE], [TT_DOCS].[DOC_FILENAME], [TT_DOCS].[DOC_EXTENSION], "
        "[TT_DOCS].[DOC_TIMESTAMP], [TT_DOCS].[OWNER_ID], [TT_DOCS].[TICKET_ID], [TT_DOCS].[TASK_ID], "
        "[TT_DOCS].[CUSTOMER_ID], [TT_DOCS].[CATEGORY_ID], [TT_DOCS].[DOC_SUBCATEGORY], [TT_DOCS].[DOC_SIZE], "
        "[TT_DOCS].[DOC_PUBLISHED], [TT_DOCS].[DOC_DELETED], [TT_CUSTOMERS].[CUSTOMER_NAME], "
        "[TT_CUSTOMERS].[CUSTOMER_POSITION], [TT_CUSTOMERS].[CUSTOMER_TP_FIRST_NAME], "
        "[TT_CUSTOMERS].[CUSTOMER_TP_LAST_NAME], [TT_CUSTOMERS].[CUSTOMER_SP_FIRST_NAME], "
        "[TT_CUSTOMERS].[CUSTOMER_SP_LAST_NAME], [TT_DOCS].[DOC_IMPORT_SESSION_GUID]");
    // Columns that came with a later table version may only be named when the database has them,
    // or the whole SELECT would fail. Version 188 gets neither group, 190 gets the first six
    // columns and 193 gets all twelve.
    const int version = FDBC_Factory->TablesVersionDB();
    const char *const docuSign[] = {"DOCUSIGN_PUBLISHED", "DOCUSIGN_USER_ID", "DOCUSIGN_TEMPLATE_ID", "DOCUSIGN_SIGNED",
        "DOCUSIGN_SIGNED_TIMESTAMP_UTC", "DOCUSIGN_SIGNED_TOKEN"};
    if (version > 188)
        for (const char *column : docuSign)
            select += QStringLiteral(", [TT_DOCS].[DOC_%1]").arg(QLatin1String(column));
    // The second group has the same six names with another prefix: DOCUSIGN_SIGNED becomes
    // RIGHTSIGNATURE_SIGNED and is selected as DOC_RIGHTSIGNATURE_SIGNED.
    if (version > 192)
        for (const char *column : docuSign)
            select += QStringLiteral(", [TT_DOCS].[DOC_%1]")
                          .arg(QString::fromLatin1(column).replace(
                              QLatin1String("DOCUSIGN"), QLatin1String("RIGHTSIGNATURE")));
    AppendText(ASelectQueryBuilder.SelectSQL, select, QStringLiteral(" "));
    AppendText(ASelectQueryBuilder.FromSQL, QStringLiteral("FROM [TT_DOCS]"), QStringLiteral(" "));
    // Newest documents come first. If the builder already holds an order, that one keeps
    // precedence and the time only decides among its equals.
    AppendText(ASelectQueryBuilder.OrderBySQL, QStringLiteral("[DOC_TIMESTAMP] DESC"), QStringLiteral(", "));
    AddWhereConditions(ASelectQueryBuilder);
    // Documents without a client keep Null client columns.
    AppendText(ASelectQueryBuilder.FromSQL,
        QStringLiteral("LEFT JOIN [TT_CUSTOMERS] ON ([TT_DOCS].[CUSTOMER_ID] = [TT_CUSTOMERS].[CUSTOMER_ID])"),
        QStringLiteral("\r\n"));
}

// No join is needed for counting, because the conditions are all on TT_DOCS columns. A condition
// on a client column would need the join here as well.
void TDBC_DocumentQueryBuilder::GetCounterSqlQueryBuilder(TSQL_SelectQueryBuilder &ASelectQueryBuilder) const
{
    AppendText(ASelectQueryBuilder.SelectSQL, QStringLiteral("SELECT Count(*)"), QStringLiteral(" "));
    AppendText(ASelectQueryBuilder.FromSQL, QStringLiteral("FROM [TT_DOCS]"), QStringLiteral(" "));
    AddWhereConditions(ASelectQueryBuilder);
}

// Combines the deleted status, the entity views and the folder choice with AND. ApplyFilter goes
// through the same three groups in the same order.
void TDBC_DocumentQueryBuilder::AddWhereConditions(TSQL_SelectQueryBuilder &ABuilder) const
{
    if (f_DeletedStatus)
        f_DeletedStatus->AddWhereCondition(ABuilder, QStringLiteral("[TT_DOCS].[DOC_DELETED]"));
    // With a specific entity only its own view counts and the others are ignored even when
    // present. For pdeTask with both f_TaskID and f_CustomerID set, only TASK_ID is restricted.
    switch (FPrimaryDocumentEntity) {
    case pdeUser:
        AddIdCondition(f_UserID, ABuilder, "OWNER_ID");
        break;
    case pdeCustomer:
        AddIdCondition(f_CustomerID, ABuilder, "CUSTOMER_ID");
        break;
    case pdeTask:
        AddIdCondition(f_TaskID, ABuilder, "TASK_ID");
        break;
    case pdeProject:
        AddIdCondition(f_ProjectID, ABuilder, "TICKET_ID");
        break;
    case pdeInvoice:
        AddIdCondition(f_InvoiceID, ABuilder, "INVOICE_ID");
        break;
    case pdePayment:
        AddIdCondition(f_PaymentID, ABuilder, "PAYMENT_ID");
        break;
    case pdeDeposit:
        AddIdCondition(f_DepositID, ABuilder, "DEPOSIT_ID");
        break;
    // Without a primary entity every ID view that is present narrows the result.
    case pdeUnknown:
        AddIdCondition(f_UserID, ABuilder, "OWNER_ID");
        AddIdCondition(f_CustomerID, ABuilder, "CUSTOMER_ID");
        AddIdCondition(f_TaskID, ABuilder, "TASK_ID");
        AddIdCondition(f_ProjectID, ABuilder, "TICKET_ID");
        AddIdCondition(f_InvoiceID, ABuilder, "INVOICE_ID");
        AddIdCondition(f_PaymentID, ABuilder, "PAYMENT_ID");
        AddIdCondition(f_DepositID, ABuilder, "DEPOSIT_ID");
        break;
    }
    if (!FFilterBySubCategory.isEmpty()) {
        // The name is matched byte for byte, as ApplyFilter does; the server's own collation would
        // also take names that differ in letter case or trailing blanks.
        const QString op
            = FDBC_Factory->GetSqlDriverType() == sdtMySql ? QStringLiteral("= BINARY") : QStringLiteral("=");
        // The name goes to the builder as a value and not as part of the SQL text, since it is
        // free text that may contain quotes.
        ABuilder.AddCondition(
            QStringLiteral("DOC_SUBCATEGORY"), Variant(FFilterBySubCategory), ftWideString, op, QStringLiteral("AND"));
    }
    // Appends a finished condition to whatever WhereSQL holds by now; " AND " is left out when it
    // is the first one.
    auto addText = [&](const QString &ACondition) {
        if (!ABuilder.WhereSQL.isEmpty())
            ABuilder.WhereSQL += QStringLiteral(" AND ");
        ABuilder.WhereSQL += ACondition;
    };
    // The extra parentheses keep an OR inside the fragment from spreading over the conditions
    // around it.
    if (!FFilterByExtraCategorySQL.isEmpty())
        addText(QLatin1Char('(') + FFilterByExtraCategorySQL + QLatin1Char(')'));
    // An ID of 0 means that no folder is chosen. SetFilterByCategoryID(12, true) ends up as
    // ((([DOC_SUBCATEGORY] IS NULL) OR ([DOC_SUBCATEGORY]=''))) AND ([CATEGORY_ID]=12).
    if (FFilterByCategoryID != 0)
        addText(QStringLiteral("([CATEGORY_ID]=%1)").arg(FFilterByCategoryID));
}

bool TDBC_DocumentQueryBuilder::ApplyFilter(const TDBC_DocumentRecord &ARecord) const
{
    // A Null DOC_DELETED is treated as not deleted.
    const Variant deleted = ARecord.GetValueByName(QStringLiteral("DOC_DELETED"));
    if (f_DeletedStatus && !f_DeletedStatus->EvaluateFilter(!deleted.IsNull() && deleted.ToBool()))
        return false;
    // Mirrors the switch in AddWhereConditions; a new entity needs a case in both, with the same
    // view and column.
    switch (FPrimaryDocumentEntity) {
    case pdeUser:
        if (!Accepts(f_UserID, IdOf(ARecord, "OWNER_ID")))
            return false;
        break;
    case pdeCustomer:
        if (!Accepts(f_CustomerID, IdOf(ARecord, "CUSTOMER_ID")))
            return false;
        break;
    case pdeTask:
        if (!Accepts(f_TaskID, IdOf(ARecord, "TASK_ID")))
            return false;
        break;
    case pdeProject:
        if (!Accepts(f_ProjectID, IdOf(ARecord, "TICKET_ID")))
            return false;
        break;
    case pdeInvoice:
        if (!Accepts(f_InvoiceID, IdOf(ARecord, "INVOICE_ID")))
            return false;
        break;
    case pdePayment:
        if (!Accepts(f_PaymentID, IdOf(ARecord, "PAYMENT_ID")))
            return false;
        break;
    case pdeDeposit:
        if (!Accepts(f_DepositID, IdOf(ARecord, "DEPOSIT_ID")))
            return false;
        break;
    // One refusal is enough to reject the record, as the conditions are joined with AND in the
    // query.
    case pdeUnknown:
        if (!Accepts(f_CustomerID, IdOf(ARecord, "CUSTOMER_ID")) || !Accepts(f_UserID, IdOf(ARecord, "OWNER_ID"))
            || !Accepts(f_TaskID, IdOf(ARecord, "TASK_ID")) || !Accepts(f_ProjectID, IdOf(ARecord, "TICKET_ID"))
            || !Accepts(f_InvoiceID, IdOf(ARecord, "INVOICE_ID")) || !Accepts(f_PaymentID, IdOf(ARecord, "PAYMENT_ID"))
            || !Accepts(f_DepositID, IdOf(ARecord, "DEPOSIT_ID")))
            return false;
        break;
    }

    const qint64 folder = IdOf(ARecord, "CATEGORY_ID");
    const Variant subValue = ARecord.GetValueByName(QStringLiteral("DOC_SUBCATEGORY"));
    const QString sub = subValue.IsNull() ? QString() : subValue.ToString();
    // No folder choice at all: the record has already passed the status and entity tests, so it
    // belongs in the grid.
    if (FFilterByCategoryID == 0 && FFilterBySubCategory.isEmpty() && FFilterByExtraCategorySQL.isEmpty())
        return true;
    // The root lists every document without folder, whatever sub-folder name it carries, as its
    // SELECT does: such a document is shown nowhere else.
    if (FFilterByRoot)
        return folder == 0;
    if (folder != FFilterByCategoryID)
        return false;
    // The comparison is exact: with "Tax" chosen, a document in "tax" is refused.
    if (!FFilterBySubCategory.isEmpty())
        return sub == FFilterBySubCategory;
    // The root case has returned above, so the extra condition can only be kNoSubFolderSQL here. A
    // sub-folder name of two spaces passes, as does a Null one.
    if (!FFilterByExtraCategorySQL.isEmpty())
        return IsBlankForServer(sub);
    return true;
}

std::vector<TNamedVariant> TDBC_DocumentQueryBuilder::GetForeignKeys() const
{
    // Unlike the WHERE conditions, this ignores the primary entity and reports every listed view.
    // The two template views appear only here and filter nothing.
    auto value = [](const TBarMenuFilterView_ID *AView) { return Variant(AView ? AView->GetFilterValue() : 0); };
    return {TNamedVariant::Create(QStringLiteral("TaskID"), value(f_TaskID)),
        TNamedVariant::Create(QStringLiteral("TaskTemplateID"), value(f_TaskTemplateID)),
        TNamedVariant::Create(QStringLiteral("ProjectID"), value(f_ProjectID)),
        TNamedVariant::Create(QStringLiteral("ProjectTemplateID"), value(f_ProjectTemplateID)),
        TNamedVariant::Create(QStringLiteral("UserID"), value(f_UserID)),
        TNamedVariant::Create(QStringLiteral("CustomerID"), value(f_CustomerID)),
        TNamedVariant::Create(QStringLiteral("InvoiceID"), value(f_InvoiceID)),
        TNamedVariant::Create(QStringLiteral("PaymentID"), value(f_PaymentID)),
        TNamedVariant::Create(QStringLiteral("DepositID"), value(f_DepositID))};
}

} // namespace bcv
