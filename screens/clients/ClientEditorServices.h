// What the client editor needs from the rest of the program: the workstation and session it works in,
// and the windows and billing of other subsystems, reached through hooks those subsystems fill at
// start-up.
#pragma once

#include "foundation/core/Currency.h"
#include "foundation/core/DateTime.h"
#include "sql/session/SessionServices.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace bcv {

class TBarMenuFilterView_ID;
class TDBC_Factory;

/// The workstation and session the editor reads and writes through. Main thread.
struct TClientEditorContext {
    TDBC_Factory *Factory = nullptr;
    /// The guard of the GUI session that every audited write holds.
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
    std::function<qint64()> CurrentUserID;
    /// Whether the current user may see invoices, payments and deposits; none: no.
    std::function<bool()> HasBillingPrivileges;
};

/// One invoice item that carries a referral credit.
struct TReferralCreditItem {
    /// The credit as it is billed: negative for a credit.
    Currency Rate;
    double Quantity = 1;
    TDateTime ServicedOn = 0;
    /// The referred client; 0 while it has no id.
    qint64 ReferralCreditCustomerID = 0;
};

/// The invoices of the billing subsystem that a client's referral credit is billed to. Main thread;
/// every method raises the billing layer's message on failure.
class IReferralCreditBilling
{
public:
    enum TInvoiceState { isMissing, isDraft, isIssued, isPaid };

    virtual ~IReferralCreditBilling() = default;
    /// The picker of draft invoices of the referring client (with "Create Blank Invoice"); false when
    /// cancelled.
    virtual bool SelectInvoice(qint64 AReferringCustomerID, const QString &AText, qint64 &AInvoiceID) = 0;
    /// Adds the item with the "Invoice Credits" account and writes the invoice; the new item's id.
    virtual qint64 AddCreditItem(qint64 AInvoiceID, const TReferralCreditItem &AItem) = 0;
    virtual TInvoiceState GetInvoiceState(qint64 AInvoiceID) = 0;
    virtual bool HasItem(qint64 AInvoiceID, qint64 AItemID) = 0;
    /// Clears the item's referral link, marks it deleted when asked, and writes the invoice.
    virtual void ReleaseCreditItem(qint64 AInvoiceID, qint64 AItemID, bool ADeleteItem) = 0;
    virtual void OpenInvoice(qint64 AInvoiceID) = 0;
};

/// The windows and services of other subsystems that the editor opens; an empty member leaves its
/// command disabled. Filled at start-up; main thread.
struct TClientEditorServices {
    /// The client picker for one client (0 when cancelled), with the picker's hint text.
    std::function<qint64(QWidget *AOwner, const QString &AHint)> SelectCustomer;
    /// The clients list window of a master account's secondary accounts.
    std::function<void(qint64 AMasterCustomerID)> ShowSecondaryCustomers;
    /// The e-mail editor from the template for the client, recipient 0 taxpayer or 1 spouse.
    std::function<void(qint64 ACustomerID, qint64 AOfficeID, int ARecipient, const QString &ATemplateName)>
        EmailCustomer;
    /// Schedules the portal password reminder of the client.
    std::function<void(qint64 ACustomerID, qint64 AOfficeID)> SendPasswordReminder;
    /// The outgoing mail server of the connection; empty when none is set up.
    std::function<QString()> OutgoingMailServer;
    /// The content of a list tab filtered to the editor's client, by tab name ("History", "Tasks",
    /// "Notes" …), on the editor's workstation and session; a tab without an entry is not shown. Called
    /// once, when the tab is first shown.
    using TListTabCreator = std::function<QWidget *(
        const TClientEditorContext &AContext, TBarMenuFilterView_ID *ACustomerFilter, QWidget *AParent)>;
    QHash<QString, TListTabCreator> ListTabs;
    /// The billing of referral credits; none: credits are not billed (the client's links are still kept).
    std::shared_ptr<IReferralCreditBilling> ReferralCreditBilling;
};

/// The program's hooks (one table).
TClientEditorServices &ClientEditorServices();

} // namespace bcv
