// The client lookup of edit forms: a drop-down grid of the workstation's clients (ID, consolidated
// name, entity type, company, taxpayer and spouse names).
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/inputs/ExtLookupComboBoxView.h"

namespace bcv {

class TExtLookupComboBoxView_Customer;

/// The clients not deleted, and the client to be selected even when deleted. Owned by its view.
class TExtLookupComboBoxData_Customer : public TExtLookupComboBoxData
{
public:
    using TExtLookupComboBoxData::TExtLookupComboBoxData;

    static TExtLookupComboBoxView_Customer *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText);

    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Clients --"); }
    QString GetSelectPromptText() const override { return QStringLiteral("-- SELECT CLIENT --"); }
    bool CanLoad() override { return true; }
    QString GetKeyFieldName() const override { return QStringLiteral("CUSTOMER_ID"); }
    QString GetListFieldName() const override { return QStringLiteral("CONSOLIDATED_NAME"); }
    void CreateFields() override;
    void SetRowFromRecord(int ARow, const TSQL_Fields *ARecord) override;
    bool AcceptRecord(const TSQL_Fields *ARecord) override;
    /// Appends the row of a client the list lacks and answers its row; -1 when the cache lacks it.
    int AddMissingListItem(qint64 AID) override;
    /// Before the client cache has loaded, the build's worker first waits for that load.
    bool LaunchBuildThread(TControlView *AControlView) override;
    bool LaunchDBCMT() override;
};

class TExtLookupComboBoxView_Customer : public TExtLookupComboBoxView
{
public:
    using TExtLookupComboBoxView::TExtLookupComboBoxView;
};

} // namespace bcv
