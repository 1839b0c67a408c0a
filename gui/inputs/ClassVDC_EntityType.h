// Value descriptors of texts the clients carry: entity types and return types (text combo boxes and
// single-text filter menus), and the services provided to clients (a check combo box and a
// multiple-choice filter menu).
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/inputs/ClassBarMenuFilterView_MultipleChoice.h"
#include "gui/inputs/ClassBarMenuFilterView_SingleString.h"
#include "gui/inputs/TextComboBoxView.h"
#include "records/clients/ClassDBC_ServicesProvided.h"
#include "records/offices/ClassDBC_ReturnTypes.h"

namespace bcv {

class TComboBoxView_EntityType;
class TComboBoxView_ReturnType;
class TCheckComboBoxView_ServicesProvided;

// ---- Entity types ---------------------------------------------------------------------------------

/// The entity types the clients have (built on a worker); select and edit targets also offer the
/// fixed kinds, each text once. Items carry no ID.
class TInputControlData_EntityType : public TInputControlData
{
public:
    using TInputControlData::TInputControlData;

    static TComboBoxView_EntityType *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText);

    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Entity Types --"); }
    bool LaunchBuildThread(TControlView *AControlView) override { return StartBuild(AControlView, false, {}, {}); }
    void AddListItems() override;
    bool AddExtraListItems() override;
};

class TComboBoxView_EntityType : public TTextComboBoxView
{
public:
    using TTextComboBoxView::TTextComboBoxView;
};

/// Clients by entity type ("Entity type"): the menu lists the types clients have.
class TBarMenuFilterView_EntityType : public TBarMenuFilterView_SingleString
{
public:
    TBarMenuFilterView_EntityType(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_EntityType *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AValueDefault, const QString &AValue,
        const QString &AAllItemsText);
    static TBarMenuFilterView_EntityType *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_EntityType *AddHidden(TBarMenuFilterManager *ABarManager);
    /// "(CUSTOMER_ENTITY_TYPE LIKE :wN)" joined by AND; nothing for all items.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const;
};

// ---- Return types ---------------------------------------------------------------------------------

/// The cached return types by name and, unless only serviced types are allowed, the return types the
/// clients have (without ID); each text once.
class TInputControlData_ReturnType : public TCacheBoundData<TInputControlData, TDBC_ReturnTypes>
{
public:
    /// A select target when only serviced types are allowed, else an edit target.
    TInputControlData_ReturnType(bool AAllowOnlyServicedReturnTypes, const QString &ASelectText);
    TInputControlData_ReturnType(
        TControlTarget AControlTarget, bool AAllowOnlyServicedReturnTypes, const QString &ASelectText);

    static TComboBoxView_ReturnType *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, bool AAllowOnlyServicedReturnTypes, const QString &ASelectText);

    bool AllowOnlyServicedReturnTypes() const { return FAllowOnlyServicedReturnTypes; }
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Return Types --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
    bool AddExtraListItems() override;

private:
    bool FAllowOnlyServicedReturnTypes;
};

class TComboBoxView_ReturnType : public TTextComboBoxView
{
public:
    using TTextComboBoxView::TTextComboBoxView;
    /// The flag of its return-type data; false for other data.
    bool GetAllowOnlyServicedReturnTypes() const;
};

/// Clients by return type ("Return type"): the menu lists the cached types and those clients have.
class TBarMenuFilterView_ReturnType : public TBarMenuFilterView_SingleString
{
public:
    TBarMenuFilterView_ReturnType(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_ReturnType *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AValueDefault, const QString &AValue,
        const QString &AAllItemsText);
    static TBarMenuFilterView_ReturnType *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_ReturnType *AddHidden(TBarMenuFilterManager *ABarManager);
    /// "(CUSTOMER_RETURN_TYPE LIKE :wN)" joined by AND; nothing for all items.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const;
};

// ---- Services provided ----------------------------------------------------------------------------

/// The cached services provided by name, with their IDs.
class TControlData_ServicesProvided : public TCacheBoundData<TControlData, TDBC_ServicesProvided>
{
public:
    static TCheckComboBoxView_ServicesProvided *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TCheckComboBox *ACheckComboBox);

    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Services Provided --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
    /// A service missing from the list (a deleted one still chosen): its name with its ID; -1 when the
    /// cache does not have it.
    int AddMissingListItem(qint64 AID) override;
};

class TCheckComboBoxView_ServicesProvided : public TCheckComboBoxView
{
public:
    using TCheckComboBoxView::TCheckComboBoxView;
};

/// Clients by the services provided to them ("Services provided"), several at once.
class TBarMenuFilterView_ServicesProvided : public TBarMenuFilterView_MultipleChoice
{
public:
    TBarMenuFilterView_ServicesProvided(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_ServicesProvided *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_ServicesProvided *AddHidden(TBarMenuFilterManager *ABarManager);
    /// The multiple-choice condition on "[TT_CUSTOMERS].[CUSTOMER_SERVICES_PROVIDED]".
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const;
};

} // namespace bcv
