// Invoice item changes and the invoice made together with a project.
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/billing/ClassDBC_GlAccounts.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "records/billing/ClassDBC_GlWorkTime.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "security/DBC_UserActionRecord.h"

#include <QDate>

namespace bcv {

// An empty return value means nothing was changed, and ChangeInvoiceItem then posts no audit.
// AInvoice belongs to the caller because the announcement list keeps a bare pointer to it after
// this returns.
QString TDBC_GlInvoiceRecord::ChangeItemInTransaction(TDBC_Factory *ADBC_Factory, TSQL_Query &AQuery, qint64 AInvoiceID,
    qint64 AInvoiceItemID, bool ADelete, std::unique_ptr<TDBC_GlInvoiceRecord> &AInvoice,
    std::vector<TGlAnnouncement> &AAnnounce, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // The row is locked before it is read, so two workstations changing items of one invoice
    // cannot both start from the same item table and overwrite each other.
    GlLockRows(ADBC_Factory, AQuery, QStringLiteral("GL_INVOICES2"), QStringLiteral("INVOICE_ID"), {AInvoiceID});
    AInvoice = ADBC_Factory->GetDBC<TDBC_GlInvoices>()->NewInvoice();
    AInvoice->SetIdentityValue(AInvoiceID);
    AInvoice->ExecSelect(AQuery);
    // The loaded values must not count as changes in the update at the end.
    AInvoice->ResetModified();
    TDBC_GlInvoiceItemTable items(ADBC_Factory);
    items.LoadFromVariant(AInvoice->GetInvoiceItemTableVariant());
    auto *item = static_cast<TDBC_GlInvoiceItemRecord *>(items.FindRecordByEntityID(AInvoiceItemID));
    // An item that is missing or already deleted is not treated as an error. The return comes
    // before the invoice is written, so nothing is announced.
    if (!item || item->IsDeleted())
        return QString();
    QString extra;
    if (ADelete) {
        // The item's record waits on the invoice and is written with the invoice's own.
        item->DeleteInvoiceItem(ADBC_Factory, *AInvoice, ASessionMutex, ABroadcaster, AThread);
        extra = QStringLiteral("by deleting ") + item->GetInvoiceItemDescription(ADBC_Factory, true, false);
        GlStep(QStringLiteral("delete invoice item"));
    } else {
        const qint64 workTime = item->GetWorkTimeID();
        // An item without work time has nothing to detach, so a repeated request ends here.
        if (workTime == 0)
            return QString();
        // The text is made before the unlinking, which takes it as an argument, and it is used
        // again for the audit.
        const QString workTimeText = TDBC_GlWorkTimeRecord::GetWorkTimeDescription(ADBC_Factory, workTime, true, true);
        item->UnlinkInvoiceItemFromWorkTimeItem(
            ADBC_Factory, *AInvoice, workTimeText, ASessionMutex, ABroadcaster, AThread);
        extra = QStringLiteral("by detaching %1 from %2")
                    .arg(workTimeText, item->GetInvoiceItemDescription(ADBC_Factory, true, true));
        GlStep(QStringLiteral("unlink invoice item"));
    }
    // The item was edited in the decoded table, so that table has to go back into the invoice
    // before the update; otherwise the old items would be written.
    AInvoice->SetInvoiceItemTableVariant(items.SaveToVariant());
    AInvoice->ExecInTransaction(AQuery, ttUpdate);
    AAnnounce.push_back({AInvoice.get(), ttUpdate});
    return extra;
}

namespace {

/// DeleteInvoiceItem and UnlinkWorkTimeInvoiceItem: one transaction, forked without a thread.
void ChangeInvoiceItem(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, qint64 AInvoiceItemID, bool ADelete,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (AInvoiceID == 0 || AInvoiceItemID == 0)
        return;
    // Captured by value, since the function may return before a forked run starts. The factory and
    // the broadcaster are raw pointers and must outlive that run.
    const auto run = [=](TStdPooledThread *AWorker) {
        // The invoice and the text live outside both callbacks: the first fills them inside the
        // transaction, the second reads them for the audit.
        std::unique_ptr<TDBC_GlInvoiceRecord> invoice;
        QString extra;
        GlWriteInOneTransaction(
            ADBC_Factory, ABroadcaster,
            [&](TSQL_Query &AQuery, std::vector<TGlAnnouncement> &AAnnounce) {
                extra = TDBC_GlInvoiceRecord::ChangeItemInTransaction(ADBC_Factory, AQuery, AInvoiceID, AInvoiceItemID,
                    ADelete, invoice, AAnnounce, ASessionMutex, ABroadcaster, AWorker);
            },
            [&] {
                if (extra.isEmpty())
                    return;
                std::unique_ptr<TDBC_UserActionRecord> action = invoice->PrepareUserAction(102, ASessionMutex);
                action->ExtraAction(extra);
                TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AWorker);
            });
    };
    // With a worker the change is done on return and a failure reaches the caller; without one it
    // is forked and a failure goes to ReportThreadError.
    if (AThread) {
        run(AThread);
        return;
    }
    ADBC_Factory->GetDBC<TDBC_GlInvoices>()->ThreadPool()->Fork([run, ADelete](TStdPooledThread *AWorker) {
        try {
            run(AWorker);
        } catch (...) {
            ReportThreadError(ADelete ? QStringLiteral("Deleting an invoice item")
                                      : QStringLiteral("Detaching work time from an invoice item"),
                std::current_exception());
        }
    });
}

} // namespace

void TDBC_GlInvoiceRecord::DeleteInvoiceItem(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, qint64 AInvoiceItemID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ChangeInvoiceItem(ADBC_Factory, AInvoiceID, AInvoiceItemID, true, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlInvoiceRecord::UnlinkWorkTimeInvoiceItem(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID,
    qint64 AInvoiceItemID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    ChangeInvoiceItem(ADBC_Factory, AInvoiceID, AInvoiceItemID, false, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlInvoiceRecord::CreateInvoiceOnCreateProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    qint64 AProjectTemplateID, qint64 ACustomerID, qint64 AYear, qint64 AQuarter, qint64 AMonth, qint64 AWeek,
    qint64 AProjectOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    if (AProjectTemplateID == 0 || ACustomerID == 0)
        return;
    QString templateName;
    qint64 account = 0;
    Currency cost;
    {
        // The inner scope lets go of the template's cache record once the three values are copied,
        // before other controllers are asked.
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
            = ADBC_Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(AProjectTemplateID);
        if (!projectTemplate)
            return;
        templateName = projectTemplate->GetProjectTemplateName();
        account = projectTemplate->GetInvoiceItemAccountID();
        cost = projectTemplate->GetInvoiceItemCost();
    }
    // A template that names no account creates no invoice.
    if (account == 0)
        return;
    // The project's office comes first, then the customer's, then the default for invoices. With
    // project office 0 and customer office 7 the result is 7 and the default is not asked for.
    qint64 office = AProjectOfficeID;
    if (office == 0)
        office = ADBC_Factory->GetDBC<TDBC_Customers>()->GetCustomerOfficeID(ACustomerID);
    if (office == 0)
        office = ADBC_Factory->GetDBC<TDBC_Offices>()->GetDefaultInvoiceOfficeID();
    const QString project
        = TDBC_ProjectRecord::GetProjectDescription(ADBC_Factory, AProjectID, AProjectTemplateID, true, false);
    QString billing;
    // The billing text stays empty when no account record is obtained, and the invoice is still
    // created.
    if (IDBC_CacheRecord<TDBC_GlAccountRecord> holder = ADBC_Factory->GetDBC<TDBC_GlAccounts>()->GetRecordIntf(account))
        billing = holder->GetBillingDescription();

    std::unique_ptr<TDBC_GlInvoiceRecord> invoice = ADBC_Factory->GetDBC<TDBC_GlInvoices>()->NewInvoice();
    invoice->SetCustomerID(ACustomerID);
    invoice->SetOfficeID(office);
    invoice->SetInvoiceStatus(isDraft);
    TDBC_GlInvoiceItemTable items(ADBC_Factory);
    items.AddInvoiceItem(*invoice, account, cost, Currency::FromInt(1), QDateToDateTime(QDate::currentDate()),
        qint32(AYear), qint32(AQuarter), qint32(AMonth), qint32(AWeek), billing,
        QStringLiteral("Auto-created from project template \"%1\"").arg(templateName), Variant::Null(), ASessionMutex,
        ABroadcaster, AThread);
    // The item lives in the local table until it is stored in the invoice here, so this has to
    // come before CreateNewInvoice.
    invoice->SetInvoiceItemTableVariant(items.SaveToVariant());
    invoice->CreateNewInvoice(
        QStringLiteral("automatically upon creating ") + project, ASessionMutex, ABroadcaster, AThread);
}

} // namespace bcv
