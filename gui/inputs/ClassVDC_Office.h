// Value descriptors of offices: the office combo box of edit forms (which can follow the office of
// the chosen client) and the office filter menu, both listing the workstation's office cache.
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ComboBoxView.h"
#include "records/offices/ClassDBC_Offices.h"

namespace bcv {

class TComboBoxView_Office;

/// The offices of a combo box by name. Owned by its view.
class TInputControlData_Office : public TCacheBoundData<TInputControlData, TDBC_Offices>
{
public:
    using TCacheBoundData::TCacheBoundData;

    static TComboBoxView_Office *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText);

    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Offices --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
};

/// The offices of the office filter menu.
class TControlData_Office : public TCacheBoundData<TControlData, TDBC_Offices>
{
public:
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Offices --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
};

class TComboBoxView_Office : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;

    /// After a client was chosen for a record named AEntityName ("task", "invoice" …): with no office
    /// chosen, chooses the client's office; with another office chosen, asks whether to move the
    /// record to the client's office. Nothing for client 0, a client without office or an office
    /// that is missing or deleted. Choices fire the change events.
    void SyncWithCustomerOffice(const QString &AEntityName, qint64 ACustomerID);
};

/// The office filter: the office ID view with a menu of offices, captioned "Office".
class TBarMenuFilterView_Office : public TBarMenuFilterView_OfficeID
{
public:
    TBarMenuFilterView_Office(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    static TBarMenuFilterView_Office *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, qint64 AValueDefault, qint64 AValue,
        const QString &AAllItemsText);
    static TBarMenuFilterView_Office *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_Office *AddHidden(TBarMenuFilterManager *ABarManager);
};

} // namespace bcv
