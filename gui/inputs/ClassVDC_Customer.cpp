/*
 * Fills a drop-down grid of clients from the client cache. Link builds the data object and its
 * view and hands both to the input manager; CreateFields then lays out the columns that the row
 * writers fill. Rows built from records and a single row appended for a missing client share
 * SetCustomerRow, so both look alike. A build started before the cache has loaded waits for it
 * first.
 */
#include "gui/inputs/ClassVDC_Customer.h"

#include "records/clients/ClassDBC_Customers.h"

namespace bcv {

namespace {

struct TCustomerColumn {
    const char *Name;
    TFieldType Type;
    int Width;
    const char *Caption;
};

// Row order matters: SetCustomerRow pairs these entries with its values by index, so a column
// added, removed or moved here needs the same change there.
const TCustomerColumn CustomerColumns[] = {
    {"CUSTOMER_ID", ftLargeint, 50, "ID"},
    {"CONSOLIDATED_NAME", ftWideMemo, 450, "Consolidated Name"},
    {"CUSTOMER_ENTITY_TYPE", ftWideMemo, 100, "Entity Type"},
    {"CUSTOMER_NAME", ftWideMemo, 100, "Company"},
    {"CUSTOMER_TP_LAST_NAME", ftWideMemo, 130, "Taxpayer Last Name"},
    {"CUSTOMER_TP_FIRST_NAME", ftWideMemo, 130, "Taxpayer First Name"},
    {"CUSTOMER_SP_LAST_NAME", ftWideMemo, 130, "Spouse Last Name"},
    {"CUSTOMER_SP_FIRST_NAME", ftWideMemo, 130, "Spouse First Name"},
};

void SetCustomerRow(TExtLookupComboBoxData &AData, int ARow, const TDBC_CustomerRecord &AClient)
{
    // Slot 0 is only a placeholder that keeps the indexes aligned; the ID is written separately as
    // a number and the loop starts at 1. Index 3, for example, pairs CUSTOMER_NAME with
    // GetCustomerCompany().
    const QString values[]
        = {QString(), AClient.GetConsolidatedName(), AClient.GetCustomerEntityType(), AClient.GetCustomerCompany(),
            AClient.GetTPLastName(), AClient.GetTPFirstName(), AClient.GetSPLastName(), AClient.GetSPFirstName()};
    AData.SetFieldValue(ARow, QStringLiteral("CUSTOMER_ID"), Variant(AClient.GetCustomerID()));
    for (int i = 1; i < int(std::size(CustomerColumns)); ++i)
        AData.SetFieldValue(ARow, QString::fromLatin1(CustomerColumns[i].Name), Variant(values[i]));
}

} // namespace

// Ownership nests: the view takes the data object and the manager takes the view, so the caller
// must not delete the returned pointer.
TExtLookupComboBoxView_Customer *TExtLookupComboBoxData_Customer::Link(QWidget *AForm,
    TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, TControlTarget AControlTarget,
    const QString &ASelectText)
{
    return AInputControlManager->Add(std::make_unique<TExtLookupComboBoxView_Customer>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TExtLookupComboBoxData_Customer>(AControlTarget, ASelectText)));
}

void TExtLookupComboBoxData_Customer::CreateFields()
{
    // Columns already present are skipped, so a repeated call adds no duplicates.
    for (const TCustomerColumn &column : CustomerColumns)
        if (FieldIndex(QString::fromLatin1(column.Name)) < 0)
            AddColumn(QString::fromLatin1(column.Name), column.Type, QString::fromLatin1(column.Caption), column.Width);
}

void TExtLookupComboBoxData_Customer::SetRowFromRecord(int ARow, const TSQL_Fields *ARecord)
{
    const TCachedRecordOf<TDBC_CustomerRecord, TDBC_Customers> client(ARecord);
    // Without a cached client the row still gets its ID, the key field, and its other columns are
    // not written.
    if (client)
        SetCustomerRow(*this, ARow, *client.operator->());
    else
        SetFieldValue(ARow, QStringLiteral("CUSTOMER_ID"), Variant(RecordID(ARecord)));
}

bool TExtLookupComboBoxData_Customer::AcceptRecord(const TSQL_Fields *ARecord)
{
    // Tested before the deletion check, so a form whose saved client was deleted later can still
    // show it. An ID of 0 means nothing is to be selected.
    if (ToBeSelectedID() != 0 && RecordID(ARecord) == ToBeSelectedID())
        return true;
    return !RecordDeleted(ARecord);
}

int TExtLookupComboBoxData_Customer::AddMissingListItem(qint64 AID)
{
    if (AID == 0)
        return -1;
    IDBC_CacheRecord<TDBC_CustomerRecord> client = ValueDescriptorCache<TDBC_Customers>()->GetRecordIntf(AID);
    if (!client)
        return -1;
    // The count before the insert is the new row's index: with 12 rows, the client lands in row
    // 12. No search for an existing row is made here.
    const int row = DataSet()->rowCount();
    DataSet()->insertRow(row);
    SetCustomerRow(*this, row, *client.GetRecord());
    // The row, not the identity: identities do not fit an int.
    return row;
}

bool TExtLookupComboBoxData_Customer::LaunchBuildThread(TControlView *AControlView)
{
    TDBC_Customers *clients = ValueDescriptorCache<TDBC_Customers>();
    if (clients->IsLoadingComplete())
        return TExtLookupComboBoxData::LaunchBuildThread(AControlView);
    // The worker lambda holds a bare pointer to the cache, which must therefore outlive the build.
    return StartBuild(
        AControlView, true, [clients](TControlBuildThread *) { clients->WaitForLoadingToComplete(); },
        [this](TControlBuildThread *AThread) { DBC_Loader()->Wait(AThread); });
}

bool TExtLookupComboBoxData_Customer::LaunchDBCMT()
{
    // The loader needs its cache set before Load, which gets an empty filter function.
    DBC_Loader()->SetDBC(ValueDescriptorCache<TDBC_Customers>());
    DBC_Loader()->Load(TDBC_Base::TFilterFunction(), {});
    return true;
}

} // namespace bcv
