/*
 * Sets up the clients grid that the client windows share, including its columns, create and edit
 * commands, reload and live updates. The constructor creates the columns first and then keeps
 * pointers to the ones that filters, groupings and lookups need. A reload reads the clients' cache
 * under the status, prospect and master filters and delivers rows through FReloadDBCMT, while two
 * further listeners tie the grid to the client and user caches. The two free functions at the end
 * add the visible filters and the grouping buttons to a window that holds such a frame.
 */
#include "screens/clients/FrameCustomers.h"

#include "datacache/DBC_Factory.h"
#include "gui/customfields/ClassDBC_CustomersGuiHelper.h"
#include "gui/customfields/ClassGridViewFrameCustomFieldDBCMT.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassVDC_EntityType.h"
#include "gui/inputs/ClassVDC_Office.h"
#include "gui/inputs/ClassVDC_User.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridViewData.h"
#include "records/clients/ClassDBC_Customers.h"
#include "screens/clients/ClientEditorHooks.h"
#include "security/ClassDBC_Users.h"

namespace bcv {

namespace {

constexpr int kClientsColumnGroup = 8;

TAction *NewFrameAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

} // namespace

// Names the columns given to the client listener in the constructor. The list is built once, on
// the first call, and later calls return the same object, so the reference stays valid for the
// rest of the program. It holds 25 general names, 18 for each of two persons and 8 for address and
// contact: 25 + 36 + 8 = 69.
const QStringList &CustomersFrameLiveColumns()
{
    static const QStringList names = [] {
        QStringList list {QStringLiteral("CUSTOMER_ID"), QStringLiteral("ConsolidatedClientName"),
            QStringLiteral("ClientStatus"), QStringLiteral("CustomerProspect"), QStringLiteral("CUSTOMER_CODE"),
            QStringLiteral("CUSTOMER_EIN"), QStringLiteral("CUSTOMER_NAME"), QStringLiteral("CUSTOMER_POSITION"),
            QStringLiteral("CUSTOMER_ENTITY_TYPE"), QStringLiteral("CUSTOMER_RETURN_TYPE"),
            QStringLiteral("CUSTOMER_NEIGHBORHOOD"), QStringLiteral("ServicesProvided"),
            QStringLiteral("CUSTOMER_SERVICED_BY_USER_ID"), QStringLiteral("Manager"),
            QStringLiteral("CUSTOMER_SERVICED_BY_OFFICE_ID"), QStringLiteral("CustomerServicedByOffice"),
            QStringLiteral("Master"), QStringLiteral("MasterGroup"), QStringLiteral("CUSTOMER_FILING_STATUS"),
            QStringLiteral("CUSTOMER_LANGUAGE"), QStringLiteral("CUSTOMER_TAX_YEAR_END"),
            QStringLiteral("SecondaryOrPrimary"), QStringLiteral("CUSTOMER_NOTES"),
            QStringLiteral("CUSTOMER_CREATED_TIMESTAMP_UTC"), QStringLiteral("CUSTOMER_UPDATED_TIMESTAMP_UTC")};
        // The taxpayer's and the spouse's columns differ only in their prefix.
        for (const char *person : {"TP", "SP"}) {
            // The strings are compared by content, as comparing two char pointers would compare
            // addresses. Each person adds the full-name column, sixteen database fields and a
            // salutation.
            list << QLatin1String(qstrcmp(person, "TP") == 0 ? "Taxpayer" : "Spouse");
            // Person and field are put into one pattern: "SP" with "BIRTH_DATE" gives
            // CUSTOMER_SP_BIRTH_DATE. A field added here therefore needs a column for both the
            // taxpayer and the spouse.
            for (const char *field :
                {"PREFIX", "LAST_NAME", "MIDDLE_NAME", "FIRST_NAME", "SUFFIX", "EMAIL", "CELL_PHONE", "WORK_PHONE",
                    "HOME_PHONE", "OTHER_PHONE", "FAX", "TWITTER", "FACEBOOK", "LINKEDIN", "BIRTH_DATE", "SSN4"})
                list << QStringLiteral("CUSTOMER_%1_%2").arg(QLatin1String(person), QLatin1String(field));
            list << QLatin1String(qstrcmp(person, "TP") == 0 ? "TaxpayerSalutation" : "SpouseSalutation");
        }
        list << QStringLiteral("ClientFullAddress") << QStringLiteral("ClientAddress")
             << QStringLiteral("CUSTOMER_ADDRESS_CITY") << QStringLiteral("CUSTOMER_ADDRESS_STATE")
             << QStringLiteral("CUSTOMER_ADDRESS_ZIP") << QStringLiteral("CUSTOMER_ADDRESS_COUNTRY")
             << QStringLiteral("CUSTOMER_URL") << QStringLiteral("CUSTOMER_SYNC_FOLDER_NAME");
        return list;
    }();
    return names;
}

// The steps depend on each other: columns must exist before they are looked up, the action manager
// before actions are linked to it, and the column pointers before the listeners that use them. A
// companion frame gets the same grid without the create and edit commands.
TfraCustomers::TfraCustomers(TDBC_Factory &ADBC_Factory, QWidget *AOwner, bool ACompanion)
    : TfraCheckedGridViewFrame(AOwner), FDBC_Factory(ADBC_Factory)
{
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), 70);
    CreateColumns(kClientsColumnGroup);

    // Fetches a column that CreateColumns has already made; the name has to match exactly.
    const auto column = [this](const char *AName) { return GetColumnBehavior(QLatin1String(AName)); };
    // For columns the code needs but CreateColumns may not provide. It creates the column as a
    // system column only when it is absent, so an existing one is reused and never made twice.
    const auto system = [this](const char *AName) {
        const QString name = QLatin1String(AName);
        if (!HasColumn(name))
            CreateColumn(name, gvcvSystem);
        return GetColumnBehavior(name);
    };
    FPGVCColumnID = column("CUSTOMER_ID");
    // Record ids are read from this column from here on, also by GetCustomerID, where an empty
    // value means no client.
    SetColumnID(FPGVCColumnID->GridColumn);
    FPGVCColumnIsDeleted = system("CUSTOMER_DELETED");
    FPGVCColumnStatus = column("ClientStatus");
    FPGVCColumnConsolidatedClientName = column("ConsolidatedClientName");
    FPGVCColumnCustomerCode = column("CUSTOMER_CODE");
    FPGVCColumnEntityType = column("CUSTOMER_ENTITY_TYPE");
    FPGVCColumnReturnType = column("CUSTOMER_RETURN_TYPE");
    FPGVCColumnFilingStatus = column("CUSTOMER_FILING_STATUS");
    FPGVCColumnTaxYearEnd = column("CUSTOMER_TAX_YEAR_END");
    FPGVCColumnNeighborhood = column("CUSTOMER_NEIGHBORHOOD");
    FPGVCColumnLanguage = column("CUSTOMER_LANGUAGE");
    FPGVCColumnCompanyName = column("CUSTOMER_NAME");
    // The first-symbol columns serve the alphabetical groupings in AddCustomersGroupingButtons.
    FPGVCColumnCompanyNameFirstSymbol = system("CompanyFirstSymbol");
    FPGVCColumnPosition = column("CUSTOMER_POSITION");
    FPGVCColumnTPPrefix = column("CUSTOMER_TP_PREFIX");
    FPGVCColumnTPFirstName = column("CUSTOMER_TP_FIRST_NAME");
    FPGVCColumnTPMiddleName = column("CUSTOMER_TP_MIDDLE_NAME");
    FPGVCColumnTPLastName = column("CUSTOMER_TP_LAST_NAME");
    FPGVCColumnTPSuffix = column("CUSTOMER_TP_SUFFIX");
    FPGVCColumnTPSalutation = column("TaxpayerSalutation");
    FPGVCColumnTPEmail = column("CUSTOMER_TP_EMAIL");
    FPGVCColumnTPEmailList = column("CUSTOMER_TP_EMAIL_LIST");
    FPGVCColumnTPLastNameFirstSymbol = system("TaxpayerLastNameFirstSymbol");
    FPGVCColumnSPPrefix = column("CUSTOMER_SP_PREFIX");
    FPGVCColumnSPFirstName = column("CUSTOMER_SP_FIRST_NAME");
    FPGVCColumnSPMiddleName = column("CUSTOMER_SP_MIDDLE_NAME");
    FPGVCColumnSPLastName = column("CUSTOMER_SP_LAST_NAME");
    FPGVCColumnSPSuffix = column("CUSTOMER_SP_SUFFIX");
    FPGVCColumnSPSalutation = column("SpouseSalutation");
    FPGVCColumnSPEmail = column("CUSTOMER_SP_EMAIL");
    FPGVCColumnSPEmailList = column("CUSTOMER_SP_EMAIL_LIST");
    FPGVCColumnSPLastNameFirstSymbol = system("SpouseLastNameFirstSymbol");
    FPGVCColumnAddress = column("ClientAddress");
    FPGVCColumnAddressCity = column("CUSTOMER_ADDRESS_CITY");
    FPGVCColumnAddressState = column("CUSTOMER_ADDRESS_STATE");
    FPGVCColumnAddressZIP = column("CUSTOMER_ADDRESS_ZIP");
    FPGVCColumnAddressCountry = column("CUSTOMER_ADDRESS_COUNTRY");
    FPGVCColumnClientRepresentativeID = column("CUSTOMER_SERVICED_BY_USER_ID");
    FPGVCColumnServicedByOfficeID = column("CUSTOMER_SERVICED_BY_OFFICE_ID");
    // Holds the ids behind the services, which is what the services filter is bound to; the
    // readable ServicesProvided column is a separate one.
    FPGVCColumnServicesProvidedIDs = system("CustomerServicesProvidedIDs");
    FPGVCColumnEmailRecipients = system("CustomerEmailRecipients");
    FPGVCColumnSyncFolderName = column("CUSTOMER_SYNC_FOLDER_NAME");
    // Only its presence in the grid matters here, so no pointer to it is kept.
    system("PRIMARY_CUSTOMER_ID");

    SetStandardGridViewBehavior(QStringLiteral("clients"));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Clients"));
    SetPopupMenuItemVisiblePrint(true);
    SetCheckedMode(false, false);
    SetPopupMenuItemEnabledCheckedMode(false);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple clients"));
    SetPopupMenuItemImageIndexCheckedMode(101);

    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    if (!ACompanion) {
        a_GridViewCreate = NewFrameAction(this, QStringLiteral("Create"));
        // The editor is reached through a hook, so the command is enabled only while a create hook
        // is registered.
        TVdcActionView::Link(FActionManager.get(), a_GridViewCreate, {})
            .SetActionInfo(QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("client"),
                QStringLiteral("clients"))
            .SetActionSmallImageIndex(54)
            .SetActionLargeImageIndex(71)
            .AddOnEnable([] { return bool(ClientEditorHooks().CreateCustomer); })
            .SetOnExecute([this] { CreateCustomer(); });
        a_GridViewEdit = NewFrameAction(this, QStringLiteral("Edit"));
        // The command is limited to a single record, but its handler ignores the record index it
        // is given and edits the focused row.
        TGridViewFrameActionView::Link(FActionManager.get(), a_GridViewEdit, {})
            .SetActionInfo(
                QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("clients"), QStringLiteral("client"))
            .AddOnEnableSingleRecord()
            .SetOnExecute([this](int, TStdPooledThread *) {
                EditFocusedCustomer();
                return QString();
            })
            .SetActionSmallImageIndex(50)
            .SetActionLargeImageIndex(73);
        // Double-clicking a row runs the same edit command, and so obeys the same enabling rule.
        // Companion frames never get here and have no such action set.
        SetEditActionForDoubleClick(a_GridViewEdit);
    }

    SetOnReload([this](QObject *) { DoReload(); });

    // Receives the rows of a full reload; DoReload passes its listener on to the cache.
    FReloadDBCMT = std::make_unique<TGridViewFrameCustomFieldDBCMT>(
        enClients, QStringLiteral("CUSTOMER_ID"), this, &FDBC_Factory, etCustomer, nullptr);
    // One dictionary of column dependencies is built from the finished columns and given to both
    // listeners below. It is local and is freed when the constructor ends.
    const std::unique_ptr<TGridViewColumnDependencyDictionary> dependencies
        = GetGridViewColumnBehaviorManager()->CreateColumnDependencyDictionary(&FDBC_Factory);
    FCustomerDBCMT = std::make_unique<TGridViewFrameDBCMT>(
        this, FDBC_Factory.GetDBC<TDBC_Customers>(), nullptr, CustomersFrameLiveColumns(), dependencies.get());
    // These are the same three filters that DoReload passes. A filter added in one place has to be
    // added in the other, or a reload and the listener would disagree about which clients belong
    // in the list.
    FCustomerDBCMT->Filters().Add(f_CustomerStatus);
    FCustomerDBCMT->Filters().Add(f_ProspectStatus);
    FCustomerDBCMT->Filters().Add(f_MasterCustomerID, QStringLiteral("CUSTOMER_ID"));
    // Manager is the one column taken from the users' cache. The link below joins the two
    // listeners through CUSTOMER_SERVICED_BY_USER_ID, the client field that holds the user's id.
    FUserDBCMT = std::make_unique<TGridViewFrameDBCMT>(
        this, FDBC_Factory.GetDBC<TDBC_Users>(), nullptr, QStringList {QStringLiteral("Manager")}, dependencies.get());
    FCustomerDBCMT->Link(FUserDBCMT.get(), QStringLiteral("CUSTOMER_SERVICED_BY_USER_ID"),
        FPGVCColumnClientRepresentativeID->GridColumn);
    // Comes after the link, so that both listeners are in place when the dependent columns are
    // added.
    FCustomerDBCMT->AddDependentSystemColumns();
    FInitialized = true;
}

// The listeners were built with a pointer to this frame, so they go while it is still whole. The
// order is the reverse of their creation: the user listener is linked into the client listener and
// must be released before it.
TfraCustomers::~TfraCustomers()
{
    FUserDBCMT.reset();
    FCustomerDBCMT.reset();
    FReloadDBCMT.reset();
}

// Reads the filter fields afresh on each reload, so a view set since the last one takes effect
// here. The rows are not returned but reach the grid through the listener.
void TfraCustomers::DoReload()
{
    TDBC_CustomersGuiHelper::SendToListener_CustomersFrame(FDBC_Factory.GetDBC<TDBC_Customers>(), f_CustomerStatus,
        f_ProspectStatus, nullptr, f_MasterCustomerID, FReloadDBCMT->Listener());
}

// Goes from the view's row to the record index and from there to the id cell, because sorting and
// grouping can make a row's position differ from its record. An invalid row or an empty cell gives
// 0, which callers treat as no client.
qint64 TfraCustomers::GetCustomerID(const QModelIndex &ARow) const
{
    if (!ARow.isValid())
        return 0;
    const Variant value
        = GetDataController()->GetValue(GetViewData()->RecordIndexOf(ARow), FPGVCColumnID->GridColumn->ItemIndex);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

// A negative index stands for no record and gives an empty name, without asking the data
// controller.
QString TfraCustomers::GetCustomerConsolidatedClientName(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return QString();
    return GetDataController()
        ->GetValue(ARecordIndex, FPGVCColumnConsolidatedClientName->GridColumn->ItemIndex)
        .ToString();
}

QString TfraCustomers::GetCustomerConsolidatedClientName(const QModelIndex &ARow) const
{
    return ARow.isValid() ? GetCustomerConsolidatedClientName(GetViewData()->RecordIndexOf(ARow)) : QString();
}

// Installs a filter without a menu entry of its own. The field is assigned before the value, so
// whatever reacts to the change already finds the new view there. This setter replaces the view
// held before, including one handed over by AddCustomersFilterViews.
void TfraCustomers::SetFilterValue_CustomerStatus(
    TCustomerStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_CustomerStatus = TBarMenuFilterView_CustomerStatus::AddHidden(GetBarReportManager());
    f_CustomerStatus->SetFilterValue(AValue, AFire);
}

void TfraCustomers::SetFilterValue_ProspectStatus(
    TProspectStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_ProspectStatus = TBarMenuFilterView_ProspectStatus::AddHidden(GetBarReportManager());
    f_ProspectStatus->SetFilterValue(AValue, AFire);
}

// Opening the secondary accounts of client 42 arrives here with 42; the info panel text reads it
// back through the getter below, and DoReload passes the filter to the cache.
void TfraCustomers::SetFilterValue_MasterCustomerID(
    qint64 AMasterCustomerID, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_MasterCustomerID = TBarMenuFilterView_CustomerID::AddHidden(GetBarReportManager());
    f_MasterCustomerID->SetFilterValue(AMasterCustomerID, AFire);
}

// Before a master filter has been set there is no view, and 0 then means that all clients are
// listed.
qint64 TfraCustomers::GetFilterValue_MasterCustomerID() const
{
    return f_MasterCustomerID ? f_MasterCustomerID->GetFilterValue() : 0;
}

void TfraCustomers::CreateCustomer()
{
    // Without a registered hook the call does nothing, so it can also be made when the command
    // itself is disabled.
    if (ClientEditorHooks().CreateCustomer)
        ClientEditorHooks().CreateCustomer();
}

void TfraCustomers::EditFocusedCustomer()
{
    // With no row in focus the id is 0 and the editor is not opened.
    const qint64 id = GetCustomerID(GetFocusedDataRow());
    if (id != 0 && ClientEditorHooks().EditCustomer)
        ClientEditorHooks().EditCustomer(id);
}

// Adds seven filters at menu positions 2 to 8. Five are bound to a grid column; client status and
// prospect status have none and work through the frame's reload instead. Call it before the first
// load, otherwise that load runs without those two.
TCustomersFilterViews AddCustomersFilterViews(TfraCustomers &AFrame)
{
    TBarMenuReportManager *manager = AFrame.GetBarReportManager();
    TCustomersFilterViews views;
    // The null is the missing column. The filter starts on csfActive, so a newly opened list is
    // narrowed to that status until the user picks another.
    views.CustomerStatus = TBarMenuFilterView_CustomerStatus::AddVisible(manager, 2, QStringLiteral("Client status"),
        nullptr, csfActive, csfActive, QStringLiteral("-- All Client Statuses --"));
    views.ClientRepresentativeID
        = TBarMenuFilterView_User::AddVisible(manager, 3, QStringLiteral("Client representative"),
            AFrame.FPGVCColumnClientRepresentativeID->GridColumn, QStringLiteral("-- All Client Representatives --"));
    views.ServicedByOfficeID = TBarMenuFilterView_Office::AddVisible(manager, 4, QStringLiteral("Serviced by office"),
        AFrame.FPGVCColumnServicedByOfficeID->GridColumn, QStringLiteral("-- All Offices --"));
    views.EntityType = TBarMenuFilterView_EntityType::AddVisible(manager, 5, QStringLiteral("Entity type"),
        AFrame.FPGVCColumnEntityType->GridColumn, QStringLiteral("-- All Entity Types --"));
    views.ReturnType = TBarMenuFilterView_ReturnType::AddVisible(manager, 6, QStringLiteral("Return type"),
        AFrame.FPGVCColumnReturnType->GridColumn, QStringLiteral("-- All Return Types --"));
    views.ServicesProvided
        = TBarMenuFilterView_ServicesProvided::AddVisible(manager, 7, QStringLiteral("Services provided"),
            AFrame.FPGVCColumnServicesProvidedIDs->GridColumn, QStringLiteral("-- All Services --"));
    views.ProspectStatus = TBarMenuFilterView_ProspectStatus::AddVisible(
        manager, 8, QStringLiteral("Prospect status"), nullptr, QStringLiteral("-- All Prospect Statuses --"));
    // Without these two calls the menu entries would show up but DoReload would not know of them.
    // The other five need no such step, having been given their columns above.
    AFrame.SetFilter_CustomerStatus(views.CustomerStatus);
    AFrame.SetFilter_ProspectStatus(views.ProspectStatus);
    return views;
}

// The menu order follows the order of the Add calls: List, By Return Type, then the Alphabetical
// submenu with its three entries. ATitleCase only changes the captions of those three.
TCustomersGroupingButtons AddCustomersGroupingButtons(
    TfraCustomers &AFrame, TBarManager *ABarManager, TBarSubItem *AGrouping, bool ATitleCase)
{
    const auto button = [ABarManager](TBarSubItem *AParent, const char *AName, const char *ACaption) {
        auto *item = new TBarLargeButton(ABarManager);
        item->setObjectName(QLatin1String(AName));
        item->SetCaption(QLatin1String(ACaption));
        item->SetButtonStyle(bsChecked);
        // All five buttons share group index 1, also those inside the submenu, because they are
        // alternatives to one another and the grid has one grouping at a time.
        item->SetGroupIndex(1);
        AParent->ItemLinks().Add(item);
        return item;
    };
    TCustomersGroupingButtons buttons;
    buttons.List = button(AGrouping, "barlbGroupingList", "List");
    buttons.ByReturnType = button(AGrouping, "barlbGroupingByReturnType", "By Return Type");
    buttons.Alphabetical = new TBarSubItem(ABarManager);
    buttons.Alphabetical->setObjectName(QStringLiteral("barsiGroupingAlphabetical"));
    buttons.Alphabetical->SetCaption(QStringLiteral("Alphabetical"));
    AGrouping->ItemLinks().Add(buttons.Alphabetical);
    buttons.ByCompanyName = button(
        buttons.Alphabetical, "barlbGroupingByCompanyName", ATitleCase ? "By Company Name" : "By company name");
    buttons.ByTaxpayerLastName = button(buttons.Alphabetical, "barlbGroupingByTaxpayerLastName",
        ATitleCase ? "By Taxpayer Last Name" : "By taxpayer last name");
    buttons.BySpouseLastName = button(buttons.Alphabetical, "barlbGroupingBySpouseLastName",
        ATitleCase ? "By Spouse Last Name" : "By spouse last name");
    // No column means no grouping, which is how List returns to the flat view.
    AFrame.AddGroupingButton(buttons.List, nullptr, true);
    AFrame.AddGroupingButton(buttons.ByReturnType, AFrame.FPGVCColumnReturnType->GridColumn, true);
    // The alphabetical entries group by the first-symbol columns and not by the names themselves,
    // as grouping by full name would give nearly every client a group of its own.
    AFrame.AddGroupingButton(buttons.ByCompanyName, AFrame.FPGVCColumnCompanyNameFirstSymbol->GridColumn, true);
    AFrame.AddGroupingButton(buttons.ByTaxpayerLastName, AFrame.FPGVCColumnTPLastNameFirstSymbol->GridColumn, true);
    AFrame.AddGroupingButton(buttons.BySpouseLastName, AFrame.FPGVCColumnSPLastNameFirstSymbol->GridColumn, true);
    return buttons;
}

} // namespace bcv
