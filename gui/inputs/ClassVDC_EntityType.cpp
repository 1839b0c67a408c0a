/*
 * Supplies the lists and filters for three client attributes: entity type, return type and
 * services provided. Entity and return types are filtered as text, with a LIKE condition on the
 * client column, while services are listed by record ID in a multiple-choice filter. The lists
 * draw on the value descriptor caches when they are filled. Link attaches a list to a form's
 * control, whereas a filter view's constructor attaches its own list, and only if the view is not
 * hidden.
 */
#include "gui/inputs/ClassVDC_EntityType.h"

#include "records/clients/ClassDBC_Customers.h"

namespace bcv {

namespace {

/// The fixed entity kinds every edit form offers.
const char *const FixedEntityTypes[] = {"Personal", "Sole-Proprietorship", "Single Member LLC", "Multi-Member LLC",
    "Partnership", "C-Corporation", "S-Corporation", "Non-Profit", "Limited Partnership", "Trust", "Estate"};

// Narrows the view that a base class AddVisible returned. A null pointer fails the cast as well,
// so callers get a usable pointer or an exception, never null.
template<class TView> TView *Typed(TBarMenuFilterView *AView)
{
    auto *view = dynamic_cast<TView *>(AView);
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return view;
}

// Filter ID 0 and the null menu, column and criteria arguments leave the view with no menu item or
// grid column of its own.
template<class TView> TView *AddHiddenView(TBarMenuFilterManager *AManager, TBarMenuFilterViewType AType)
{
    return AManager->Add(std::make_unique<TView>(0, AType, AManager, nullptr, 0, nullptr, nullptr));
}

// Each text gets ID 0, so the text itself is what tells these items apart. A null list adds
// nothing.
void AddTexts(TControlData &AData, const std::unique_ptr<TStdUniqueStringList> &ATexts)
{
    if (ATexts)
        for (const QString &text : ATexts->ToStringArray())
            AData.AddListItem(text, 0);
}

// The base is a parameter because the views below derive from two different classes, and each
// record must name the right parent.
#define BCV_DESCRIPTOR_VIEW_CLASS(NAME, BASE)                                                                          \
    TBarMenuFilterViewClass NAME::ViewClass()                                                                          \
    {                                                                                                                  \
        static const auto info = MakeBarMenuFilterViewClass<NAME>(QStringLiteral(#NAME), BASE::ViewClass());           \
        return info.get();                                                                                             \
    }

} // namespace

// ---- Entity types

TComboBoxView_EntityType *TInputControlData_EntityType::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_EntityType>(AForm, AInputControlManager, AComboBox,
        std::make_unique<TInputControlData_EntityType>(AControlTarget, ASelectText)));
}

void TInputControlData_EntityType::AddListItems()
{
    AddTexts(*this, ValueDescriptorCache<TDBC_Customers>()->GetEntityTypeList());
}

bool TInputControlData_EntityType::AddExtraListItems()
{
    // The fixed kinds get ID 0 like the ones from the client cache, so both sorts of item are told
    // apart by their text.
    for (const char *text : FixedEntityTypes)
        AddListItem(QString::fromLatin1(text), 0);
    return true;
}

TBarMenuFilterView_EntityType::TBarMenuFilterView_EntityType(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_SingleString(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // A hidden view shows no menu, so it gets no list to fill.
    if (!IsHidden())
        SetControlData(std::make_unique<TInputControlData_EntityType>(ctFilterControl, QString()));
    FMenuCaption = QStringLiteral("Entity type");
}

BCV_DESCRIPTOR_VIEW_CLASS(TBarMenuFilterView_EntityType, TBarMenuFilterView_SingleString)

TBarMenuFilterView_EntityType *TBarMenuFilterView_EntityType::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn, const QString &AValueDefault,
    const QString &AValue, const QString &AAllItemsText)
{
    // The base class is given only the filter type, not the class, so Typed confirms that the view
    // made for tbgmfEntityTypeString really is this one.
    return Typed<TBarMenuFilterView_EntityType>(TBarMenuFilterView_SingleString::AddVisible(ABarFilterManager,
        AFilterID, tbgmfEntityTypeString, ANameFilter, AColumn, AValueDefault, AValue, AAllItemsText));
}

TBarMenuFilterView_EntityType *TBarMenuFilterView_EntityType::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText)
{
    // The filter starts with an empty string as both default and value.
    return AddVisible(ABarFilterManager, AFilterID, ANameFilter, AColumn, QString(), QString(), AAllItemsText);
}

TBarMenuFilterView_EntityType *TBarMenuFilterView_EntityType::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return AddHiddenView<TBarMenuFilterView_EntityType>(ABarManager, tbgmfEntityTypeString);
}

void TBarMenuFilterView_EntityType::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const
{
    // The column name is passed without a table prefix, unlike the one for services provided
    // below.
    AddSingleStringLikeCondition(this, ASQL_SelectQueryBuilder, QStringLiteral("CUSTOMER_ENTITY_TYPE"));
}

// ---- Return types

TInputControlData_ReturnType::TInputControlData_ReturnType(
    bool AAllowOnlyServicedReturnTypes, const QString &ASelectText)
    : TInputControlData_ReturnType(
        AAllowOnlyServicedReturnTypes ? ctSelectControl : ctEditControl, AAllowOnlyServicedReturnTypes, ASelectText)
{ }

// The shorter constructor derives the target from the flag: true gives ctSelectControl, false
// gives ctEditControl. The filter view calls this one directly because it needs ctFilterControl,
// which the flag cannot express.
TInputControlData_ReturnType::TInputControlData_ReturnType(
    TControlTarget AControlTarget, bool AAllowOnlyServicedReturnTypes, const QString &ASelectText)
    : TCacheBoundData(AControlTarget, ASelectText), FAllowOnlyServicedReturnTypes(AAllowOnlyServicedReturnTypes)
{
    // Filter menus list the clients' return types as well.
    FAddExtraListItems = true;
}

TComboBoxView_ReturnType *TInputControlData_ReturnType::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, bool AAllowOnlyServicedReturnTypes, const QString &ASelectText)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_ReturnType>(AForm, AInputControlManager, AComboBox,
        std::make_unique<TInputControlData_ReturnType>(AAllowOnlyServicedReturnTypes, ASelectText)));
}

QString TInputControlData_ReturnType::GetRecordItemText(const TSQL_Fields *ARecord)
{
    // The wrapper is tested before use, so a record it cannot present as a return type gives an
    // empty text.
    const TCachedRecordOf<TDBC_ReturnTypeRecord, TDBC_ReturnTypes> returnType(ARecord);
    return returnType ? returnType->GetReturnTypeName() : QString();
}

bool TInputControlData_ReturnType::AddExtraListItems()
{
    // Set before the clients' own return types go in, since a client's text can equal the name of
    // a return type record.
    FUniqueList = true;
    // A serviced-only list leaves out the texts found on clients; otherwise they are offered as
    // well, with ID 0.
    if (!FAllowOnlyServicedReturnTypes)
        AddTexts(*this, ValueDescriptorCache<TDBC_Customers>()->GetReturnTypeList());
    return true;
}

bool TComboBoxView_ReturnType::GetAllowOnlyServicedReturnTypes() const
{
    // Data that is missing or of another class makes the cast null, and the answer is then false.
    auto *data = dynamic_cast<TInputControlData_ReturnType *>(ControlData());
    return data && data->AllowOnlyServicedReturnTypes();
}

TBarMenuFilterView_ReturnType::TBarMenuFilterView_ReturnType(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_SingleString(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // Passing false for the serviced-only flag brings in the return types found on clients, so the
    // menu can also offer types that have no record.
    if (!IsHidden())
        SetControlData(std::make_unique<TInputControlData_ReturnType>(ctFilterControl, false, QString()));
    FMenuCaption = QStringLiteral("Return type");
}

BCV_DESCRIPTOR_VIEW_CLASS(TBarMenuFilterView_ReturnType, TBarMenuFilterView_SingleString)

TBarMenuFilterView_ReturnType *TBarMenuFilterView_ReturnType::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn, const QString &AValueDefault,
    const QString &AValue, const QString &AAllItemsText)
{
    return Typed<TBarMenuFilterView_ReturnType>(TBarMenuFilterView_SingleString::AddVisible(ABarFilterManager,
        AFilterID, tbgmfReturnTypeString, ANameFilter, AColumn, AValueDefault, AValue, AAllItemsText));
}

TBarMenuFilterView_ReturnType *TBarMenuFilterView_ReturnType::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText)
{
    return AddVisible(ABarFilterManager, AFilterID, ANameFilter, AColumn, QString(), QString(), AAllItemsText);
}

TBarMenuFilterView_ReturnType *TBarMenuFilterView_ReturnType::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return AddHiddenView<TBarMenuFilterView_ReturnType>(ABarManager, tbgmfReturnTypeString);
}

void TBarMenuFilterView_ReturnType::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const
{
    AddSingleStringLikeCondition(this, ASQL_SelectQueryBuilder, QStringLiteral("CUSTOMER_RETURN_TYPE"));
}

// ---- Services provided

TCheckComboBoxView_ServicesProvided *TControlData_ServicesProvided::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TCheckComboBox *ACheckComboBox)
{
    return AInputControlManager->Add(std::make_unique<TCheckComboBoxView_ServicesProvided>(
        AForm, AInputControlManager, ACheckComboBox, std::make_unique<TControlData_ServicesProvided>()));
}

QString TControlData_ServicesProvided::GetRecordItemText(const TSQL_Fields *ARecord)
{
    const TCachedRecordOf<TDBC_ServicesProvidedRecord, TDBC_ServicesProvided> service(ARecord);
    return service ? service->GetServicesProvidedName() : QString();
}

// Adds the service behind an ID by looking up its name in the cache. Returns what AddListItem
// gives for the new item, or -1 when nothing was added.
int TControlData_ServicesProvided::AddMissingListItem(qint64 AID)
{
    // 0 counts as no service, so the cache is not asked.
    if (AID == 0)
        return -1;
    IDBC_CacheRecord<TDBC_ServicesProvidedRecord> service
        = ValueDescriptorCache<TDBC_ServicesProvided>()->GetRecordIntf(AID);
    // An ID without a record adds no item, which keeps nameless entries out of the list.
    if (!service)
        return -1;
    // Unlike the plain texts above, this item carries its record's ID.
    return AddListItem(service->GetServicesProvidedName(), AID);
}

TBarMenuFilterView_ServicesProvided::TBarMenuFilterView_ServicesProvided(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_MultipleChoice(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    if (!IsHidden())
        SetControlData(std::make_unique<TControlData_ServicesProvided>());
    FMenuCaption = QStringLiteral("Services provided");
}

BCV_DESCRIPTOR_VIEW_CLASS(TBarMenuFilterView_ServicesProvided, TBarMenuFilterView_MultipleChoice)

TBarMenuFilterView_ServicesProvided *TBarMenuFilterView_ServicesProvided::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText)
{
    return Typed<TBarMenuFilterView_ServicesProvided>(TBarMenuFilterView_MultipleChoice::AddVisible(
        ABarFilterManager, AFilterID, tbgmfServicesProvidedMultiSelect, ANameFilter, AColumn, AAllItemsText));
}

TBarMenuFilterView_ServicesProvided *TBarMenuFilterView_ServicesProvided::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return AddHiddenView<TBarMenuFilterView_ServicesProvided>(ABarManager, tbgmfServicesProvidedMultiSelect);
}

void TBarMenuFilterView_ServicesProvided::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const
{
    // The base class name is required: this one-argument method hides the inherited two-argument
    // one, so an unqualified call would not compile.
    TBarMenuFilterView_MultipleChoice::AddWhereCondition(
        ASQL_SelectQueryBuilder, QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_SERVICES_PROVIDED]"));
}

#undef BCV_DESCRIPTOR_VIEW_CLASS

} // namespace bcv
