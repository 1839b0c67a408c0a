/*
 * Connects the billing record classes to the rest of the program through static registries. Each
 * controller class is registered with the factory and paired with a function that turns an id into
 * a description for its entity type. Two adapters in the unnamed namespace put the billing classes
 * behind interfaces declared elsewhere: one lets the schema upgrade fill invoice items without the
 * concrete table type, the other lets the workflow code create an invoice with a project. Nothing
 * here reads or writes the database by itself; that happens when the registered pieces are called.
 */
#include "records/billing/BillingRecordsRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/WorkflowServices.h"
#include "records/billing/ClassDBC_GlAccounts.h"
#include "records/billing/ClassDBC_GlBillingCategories.h"
#include "records/billing/ClassDBC_GlDeposits.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlInvoiceTemplates.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "records/billing/ClassDBC_GlPayments.h"
#include "records/billing/ClassDBC_GlWorkTime.h"
#include "sql/schema/DatabaseUpgradeServices.h"

namespace bcv {

namespace {

/// The item table as the invoice migration fills it: every field by name on a blank item.
class TMigratedInvoiceItemTable : public IGlInvoiceItemTable
{
public:
    // The item table is built for the schema version the framework reports.
    explicit TMigratedInvoiceItemTable(TSQL_Core &AFramework) : FTable(&AFramework, AFramework.TablesVersionDB()) { }

    void AddItem(const TFieldValues &AValues) override
    {
        // Held by a unique_ptr until the row is complete, so an exception from an unknown name or
        // a bad value frees the half-filled item.
        std::unique_ptr<TDBC_GlInvoiceItemRecord> item = FTable.CreateDatabaseRecord();
        // Clears whatever the new record starts with, so a field missing from AValues ends as null
        // and not as a default.
        for (int i = 0; i < item->GetFieldCount(); ++i)
            item->SetValueByIndex(i, Variant::Null());
        for (const auto &[name, value] : AValues)
            item->SetValueByName(name, value);
        // release() hands the finished item to the table, so it must not be touched after this
        // call.
        FTable.AddRecord(item.release(), true);
    }
    Variant SaveToVariant() override { return FTable.SaveToVariant(); }

private:
    TDBC_GlInvoiceItemTable FTable;
};

/// The invoice made together with a project from a template that bills.
class TGlWorkflowBilling : public IWF_Billing
{
public:
    void CreateInvoiceOnCreateProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID,
        qint64 ACustomerID, qint64 AYear, qint64 AQuarter, qint64 AMonth, qint64 AWeek, qint64 AProjectOfficeID,
        const TWF_WriteFrame &AFrame) override
    {
        // Forwards the call unchanged, except that the frame is unpacked into its session mutex,
        // broadcaster and thread.
        TDBC_GlInvoiceRecord::CreateInvoiceOnCreateProject(ADBC_Factory, AProjectID, AProjectTemplateID, ACustomerID,
            AYear, AQuarter, AMonth, AWeek, AProjectOfficeID, AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
    }
};

} // namespace

void RegisterBillingRecords()
{
    TDBC_Factory::RegisterClass<TDBC_GlInvoices>();
    // The cast picks one overload by its signature, because a bare name would be ambiguous where a
    // class has several, as TDBC_GlAccountRecord does with GetAccountDescription.
    TDBC_Factory::RegisterDescriptor(etInvoice,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_GlInvoiceRecord::GetInvoiceDescription));
    TDBC_Factory::RegisterClass<TDBC_GlPayments>();
    TDBC_Factory::RegisterDescriptor(etPayment,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_GlPaymentRecord::GetPaymentDescription));
    TDBC_Factory::RegisterClass<TDBC_GlDeposits>();
    TDBC_Factory::RegisterDescriptor(etDeposit,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_GlDepositRecord::GetDepositDescription));
    TDBC_Factory::RegisterClass<TDBC_GlAccounts>();
    TDBC_Factory::RegisterDescriptor(etGlAccount,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_GlAccountRecord::GetAccountDescription));
    TDBC_Factory::RegisterClass<TDBC_GlWorkTime>();
    TDBC_Factory::RegisterDescriptor(etWorkTime,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_GlWorkTimeRecord::GetWorkTimeDescription));
    TDBC_Factory::RegisterClass<TDBC_GlBillingCategories>();
    TDBC_Factory::RegisterDescriptor(etBillingCategory,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(
            &TDBC_GlBillingCategoryRecord::GetBillingCategoryDescription));
    TDBC_Factory::RegisterClass<TDBC_GlInvoiceTemplates>();
    TDBC_Factory::RegisterDescriptor(etInvoiceTemplate,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(
            &TDBC_GlInvoiceTemplateRecord::GetInvoiceTemplateDescription));
    // Each call builds a new, empty table, so separate migrations share no rows.
    RegisterGlInvoiceItemTableFactory(
        [](TSQL_Core &AFramework) { return std::make_unique<TMigratedInvoiceItemTable>(AFramework); });
    TWF_Services::InstallBilling(std::make_unique<TGlWorkflowBilling>());
}

} // namespace bcv
