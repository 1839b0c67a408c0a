// Billing accounts against the real server: look-ups by name key, office and list id, the checks and texts
// of an account, and its audited writes as a second workstation sees them.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/core/Exception.h"
#include "records/CachedRecordHelpers.h"
#include "records/billing/BillingRecordsRegistration.h"
#include "records/billing/ClassDBC_GlAccounts.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlInvoiceTemplates.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fixture with a fixed set of eight accounts and two workstations, FA and FB, each with its own
// cache. Tests read and write through FA and use FB to see whether a change arrives elsewhere. The
// ids and texts expected in the tests depend on the rows inserted in PrepareTables, so a changed
// row means going through the tests too.
class GlAccountsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override
    {
        RegisterBillingRecords();
        // Offices are registered on top of the billing records because an account's description
        // includes the description of its office.
        TDBC_Factory::RegisterClass<TDBC_Offices>();
    }
    QStringList Tables() const override
    {
        QStringList tables {QStringLiteral("TT_ACTIONS"), QStringLiteral("GL_ACCOUNTS"), QStringLiteral("GL_INVOICES2"),
            QStringLiteral("GL_PAYMENTS"), QStringLiteral("GL_DEPOSITS"), QStringLiteral("TT_WORK_TIME"),
            QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_COMPANIES")};
        // The template and category tables are requested from version 184 on. SetUp repeats the
        // same condition, and the two must stay in step.
        if (TablesVersion() >= 184)
            tables << QStringLiteral("GL_INVOICE_TEMPLATES") << QStringLiteral("TT_BILLING_CATEGORIES");
        return tables;
    }
    void PrepareTables() override
    {
        // 1 is a top account with the office children 2 and 3; 4 is deleted; 7 belongs to user 7 and
        // office 2 and carries only a sync time.
        Exec(QStringLiteral(
            "INSERT INTO GL_ACCOUNTS (A_ID, A_NAME, A_TYPE, A_INVOICEABLE, A_COST, A_USER_ID, CO_ID, A_PARENT_ID, "
            "A_DELETED, A_QUICKBOOKS_LIST_ID, A_QUICKBOOKS_SYNC_TIMESTAMP_UTC) VALUES "
            "(1, 'Bookkeeping', 1, 1, 1500000, 0, 0, NULL, 0, NULL, NULL),"
            "(2, 'bookkeeping', 1, 1, 0, 0, 5, 1, 0, 'QB-2', NULL),"
            "(3, ' Bookkeeping', 1, 1, 0, 0, 7, 1, 0, NULL, NULL),"
            "(4, 'Audit', 0, 1, 0, 0, 0, NULL, 1, NULL, NULL),"
            "(5, 'Audit', 0, 1, 0, 0, 3, NULL, 0, NULL, NULL),"
            "(6, '\xc3\x9c"
            "ber', 0, 1, 0, 0, 0, NULL, 0, NULL, NULL),"
            "(7, 'Payroll', 3, 0, 0, 7, 2, NULL, 0, NULL, '2024-03-05 10:00:00'),"
            "(8, 'Tax  prep', 2, 1, 0, 0, 0, NULL, 0, NULL, NULL)"));
        // Only offices 2 and 3 have a row. The accounts of offices 5 and 7 point to offices
        // without one, which the look-ups by office number do not mind.
        Exec(QStringLiteral("INSERT INTO TT_COMPANIES (CO_ID, CO_NAME) VALUES (2, 'Main'), (3, 'Branch')"));
    }
    void SetUp() override
    {
        // The base class has to run first, since FA and FB are used right after it.
        RecordsDatabase::SetUp();
        for (TDBC_Factory *workstation : {FA, FB}) {
            if (TablesVersion() >= 184)
                workstation->GetDBC<TDBC_GlInvoiceTemplates>()->ThreadPool()->WaitForThreads();
            // Loading runs in the background. Without this wait a look-up could meet a half-filled
            // cache and miss an account that is in the table.
            workstation->GetDBC<TDBC_GlAccounts>()->WaitForLoadingToComplete();
        }
    }

    TDBC_GlAccounts &Accounts() const { return *FA->GetDBC<TDBC_GlAccounts>(); }
    // Gives the test a record of its own, so it can change fields and write them without editing
    // the record held in the cache.
    std::unique_ptr<TDBC_GlAccountRecord> Copy(qint64 AID) const
    {
        return CopyOfCachedRecord<TDBC_GlAccountRecord>(Accounts(), AID);
    }
    std::unique_ptr<TDBC_GlAccountRecord> Blank() const
    {
        // The cache hands out a pointer to the base type. Ownership is released from it and taken
        // up again under the account type, so the record keeps exactly one owner.
        return std::unique_ptr<TDBC_GlAccountRecord>(
            static_cast<TDBC_GlAccountRecord *>(Accounts().CreateDatabaseRecord().release()));
    }
    // Turns an empty holder into 0, which lets the tables below write "not found" as an expected
    // id of 0.
    static qint64 IdOf(const IDBC_CacheRecord<TDBC_GlAccountRecord> &AHolder)
    {
        return AHolder ? AHolder->GetAccountID() : 0;
    }
};

TEST_F(GlAccountsDatabase, LookupsCompareNameKeysAndFallBackToAccountsWithoutOffice)
{
    TDBC_GlAccounts &accounts = Accounts();
    // In these cases atUnknown accepts accounts of any type, office -1 accepts any office, and a
    // positive office prefers its own account before one without an office. Blanks at the ends are
    // ignored but inner ones count, so "Tax prep" with one blank misses account 8, which is stored
    // with two.
    struct ByName {
        const char *Name;
        TGlAccountType Type;
        qint64 Office, Expected;
    } byName[] = {
        {"  bookkeeping ", atUnknown, 5, 2}, // the office's own before the office-less one
        {"BOOKKEEPING", atUnknown, 6, 1}, // no account of office 6: the office-less one stands in
        {"Bookkeeping", atIncome, -1, 1}, // any office: the first in the cache
        {"Bookkeeping", atExpense, -1, 0},
        {"Bookkeeping", atUnknown, 0, 1},
        {"Audit", atUnknown, 6, 0}, // only office 3 has a live one; the office-less one is deleted
        {"Audit", atUnknown, -1, 5},
        {"\xc3\xbc"
         "ber",
            atUnknown, -1, 0}, // only a to z change case
        {"Tax prep", atUnknown, -1, 0},
        {"tax  prep", atNegativeIncome, -1, 8},
    };
    for (const ByName &c : byName)
        EXPECT_EQ(IdOf(accounts.GetRecordIntfByAccountName(QString::fromUtf8(c.Name), c.Type, c.Office)), c.Expected)
            << c.Name << " office " << c.Office;

    // Unlike names, list ids are compared with their case, so "qb-2" finds nothing.
    EXPECT_EQ(IdOf(accounts.GetRecordIntfByQuickBooksListId(QStringLiteral("QB-2"))), 2);
    EXPECT_EQ(IdOf(accounts.GetRecordIntfByQuickBooksListId(QStringLiteral("qb-2"))), 0);
    EXPECT_EQ(IdOf(accounts.GetRecordIntfByQuickBooksListId(QString())), 1) << "the first live one without a list id";

    // The last argument is an account to leave out of the search. With 0 the live account 5 is
    // found; leaving out 5 itself, as when checking its own name, leaves just the deleted account
    // 4.
    EXPECT_TRUE(accounts.AccountExists(QStringLiteral("audit"), -1, 0));
    EXPECT_FALSE(accounts.AccountExists(QStringLiteral("audit"), -1, 5)) << "the deleted one never counts";
    EXPECT_FALSE(accounts.AccountExists(QStringLiteral("Audit"), 0, 0));
    // Account 3 is stored with a leading blank and still matches, so the stored name is trimmed as
    // well as the one asked for.
    EXPECT_TRUE(accounts.AccountExists(QStringLiteral("Bookkeeping"), 7, 0));

    // Siblings and children of the same family and name.
    struct Family {
        // From child 2, office 7 is found through the shared parent 1, which makes account 3 a
        // sibling. Its own office 5 does not count, and neither does office 3 for account 5, which
        // has no relatives.
        qint64 Account, Office;
        bool Expected;
    } families[] = {{1, 5, true}, {2, 7, true}, {2, 5, false}, {1, 0, false}, {1, 9, false}, {5, 3, false}};
    for (const Family &c : families)
        EXPECT_EQ(accounts.GetRecordIntf(c.Account)->HasChildAccountWithOffice(c.Office), c.Expected)
            << c.Account << " office " << c.Office;

    struct Applies {
        // A user or office of 0 in the question leaves that check out, and an account without a
        // user and office, such as 1, applies to everyone. Being deleted outweighs both: account 4
        // applies to nobody, even when asked with 0 and 0.
        qint64 Account, User, Office;
        bool Expected;
    } applies[] = {{7, 7, 2, true}, {7, 9, 2, false}, {7, 0, 2, true}, {7, 7, 3, false}, {7, 7, 0, true},
        {1, 9, 3, true}, {4, 0, 0, false}};
    for (const Applies &c : applies)
        EXPECT_EQ(accounts.GetRecordIntf(c.Account)->AppliesTo(c.User, c.Office), c.Expected)
            << c.Account << " user " << c.User << " office " << c.Office;

    EXPECT_FALSE(accounts.GetRecordIntf(99)) << "an unknown id gives an empty holder";
    // The callback leaves its bool untouched, so the walk goes through all the accounts and
    // returns false.
    int seen = 0;
    EXPECT_FALSE(accounts.Iterate([&](TDBC_GlAccountRecord *, bool &) { ++seen; }));
    EXPECT_EQ(seen, 8) << "the walk includes the deleted account";
}

TEST_F(GlAccountsDatabase, DescriptionsChecksAndAmountSigns)
{
    // The first flag starts the text in lower case for use inside a sentence, and the second adds
    // the *DELETED* mark. The stored cost of 1500000 reads as $150.00.
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 1, false, true),
        QStringLiteral("Invoiceable income account #1: \"Bookkeeping\" with the default rate of $150.00"));
    // This overload takes the rate from the caller, so -125000 shows as -$12.50 in place of the
    // account's own $150.00.
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 1, Currency::FromRaw(-125000), true, true),
        QStringLiteral("invoiceable income account #1: \"Bookkeeping\" with the default rate of -$12.50"));
    // Account 8 has a cost of 0, and the part about the default rate is left out altogether. The
    // two blanks in its name are kept in the text.
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 8, false, true),
        QStringLiteral("Invoiceable negative income account #8: \"Tax  prep\""));
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 7, false, false),
        QStringLiteral("Non-invoiceable work time account #7: \"Payroll\" assigned to user #7: \"Jane\" and ")
            + TDBC_OfficeRecord::GetOfficeDescription(FA, 2, true, true));
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 4, false, true),
        QStringLiteral("*DELETED* Invoiceable expense account #4: \"Audit\""));
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 4, false, false),
        QStringLiteral("Invoiceable expense account #4: \"Audit\""));
    // An id that is not in the cache still gives a usable text with its number, while 0 stands for
    // an account not yet saved.
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 99, true, true), QStringLiteral("account #99"));
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 0, false, true), QStringLiteral("New account"));
    // The factory's general description must lead to the same text. Only the first 35 characters
    // are compared, which ends inside the name.
    EXPECT_EQ(FA->GetDescription(etGlAccount, 5, true, false).left(35),
        QStringLiteral("invoiceable expense account #5: \"Au"));
    // Invoice items name their account's type through the cache.
    EXPECT_EQ(GlAccountTypeItemCaption(FA, 8, false), QStringLiteral("Negative income invoice item"));
    EXPECT_EQ(GlAccountTypeItemCaption(FA, 99, true), QStringLiteral("invoice item"));

    // Checks: negative income is fixed; a deleted account fails them all; per-office ones may go.
    EXPECT_FALSE(Accounts().GetRecordIntf(8)->CanRename());
    EXPECT_FALSE(Accounts().GetRecordIntf(8)->CanChangeCost());
    EXPECT_FALSE(Accounts().GetRecordIntf(4)->CanChangeType());
    EXPECT_TRUE(Accounts().GetRecordIntf(1)->CanChangeInvoiceable());
    std::unique_ptr<TDBC_GlAccountRecord> credit = Copy(8);
    // The office is set on the copy and never written, so account 8 stays as it was for the other
    // checks.
    credit->SetOfficeID_(3);
    EXPECT_TRUE(credit->CanDelete());

    // Types 0, 1 and 3 refuse amounts below zero and type 2 refuses those above it, with zero
    // passing for each. One raw unit, 0.0001, is enough to be refused. Type 11 accepts a negative
    // amount, and the unknown type 7 is an error even at zero.
    struct Sign {
        qint32 Type;
        qint64 Raw;
        const char *Error;
    } signs[] = {{0, -100, "Expenses cannot be negative"}, {0, 0, ""}, {1, -1, "Income cannot be negative"}, {2, 0, ""},
        {2, 100, "Credits cannot be positive"}, {3, -1, "Work time value cannot be negative"}, {3, 10000, ""},
        {11, -50000, ""}, {7, 0, "Unknown account type: 7"}};
    std::unique_ptr<TDBC_GlAccountRecord> account = Blank();
    for (const Sign &c : signs) {
        account->SetAccountType(c.Type);
        // Declared inside the loop so that it starts empty for each case. An empty text then means
        // that nothing was raised, and no message carries over from the case before.
        QString error;
        try {
            account->ValidateAmountForInvoice(Currency::FromRaw(c.Raw));
        } catch (const Exception &e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QLatin1String(c.Error)) << c.Type << " " << c.Raw;
    }
}

TEST_F(GlAccountsDatabase, WritesAreAuditedAndReachTheSecondWorkstation)
{
    std::unique_ptr<TDBC_GlAccountRecord> account = Blank();
    EXPECT_EQ(account->GetAccountDescription(true, false), QStringLiteral("new account"));
    account->SetAccountName(QStringLiteral("  Consulting "));
    account->SetAccountType(atIncome);
    account->SetRate(Currency::FromInt(90));
    // The list id and sync direction are filled in on purpose: creating the account must drop
    // them, as the status 0 and the "-" in the query below show.
    account->SetQuickBooksListID(QStringLiteral("stale"));
    account->SetQuickBooksSyncDirection(1, 45000);
    account->CreateNewAccount(Session(), nullptr, nullptr);
    const qint64 id = account->GetAccountID();
    // The seeded rows end at 8, so a larger id proves that the server assigned a new one.
    ASSERT_GT(id, 8);
    // CONCAT_WS skips NULL arguments, which would shift the parts after them. COALESCE puts a "-"
    // in their place to keep the positions fixed.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', A_NAME, A_COST, A_TYPE, A_INVOICEABLE, "
                                         "A_QUICKBOOKS_SYNC_STATUS, COALESCE(A_QUICKBOOKS_LIST_ID, '-')) FROM "
                                         "GL_ACCOUNTS WHERE A_ID=%1")
                              .arg(id)),
        QStringList {QStringLiteral("Consulting|900000|1|1|0|-")})
        << "a new account never starts synced";
    EXPECT_TRUE(PollUntil(*FB, [&] { return bool(FB->GetDBC<TDBC_GlAccounts>()->GetRecordIntf(id)); }));

    // A child made from a child hangs under the top parent and starts unsynced.
    const qint64 child = Copy(2)->CreateChildAccountWithOffice(9, Session(), nullptr, nullptr);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', A_NAME, CO_ID, A_PARENT_ID, "
                                         "COALESCE(A_QUICKBOOKS_LIST_ID, '-')) FROM GL_ACCOUNTS WHERE A_ID=%1")
                              .arg(child)),
        QStringList {QStringLiteral("bookkeeping|9|1|-")});
    // No polling here: the workstation that wrote the account must have it in its own cache as
    // soon as the call returns.
    EXPECT_TRUE(Accounts().GetRecordIntf(1)->HasChildAccountWithOffice(9));

    // Clearing the sync: nothing for a never-synced account, a sync time alone is enough.
    Copy(1)->DeleteQuickBooksSyncInfo(Session(), nullptr, nullptr);
    // Account 7 has a sync time but no list id, and that is enough to be cleared. Account 1 has
    // neither, so the call before this one must leave no audit entry.
    Copy(7)->DeleteQuickBooksSyncInfo(Session(), nullptr, nullptr);
    // Account 2 is the one in office 5. It is cleared after account 7, which fixes the order of
    // the audit entries checked at the end.
    Accounts().DeleteSyncInfoForOffice(5, Session(), nullptr, nullptr);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', A_ID, COALESCE(A_QUICKBOOKS_LIST_ID, '-'), "
                                         "COALESCE(A_QUICKBOOKS_SYNC_TIMESTAMP_UTC, '-')) FROM GL_ACCOUNTS WHERE A_ID "
                                         "IN (2, 7) ORDER BY A_ID")),
        (QStringList {QStringLiteral("2|-|-"), QStringLiteral("7|-|-")}));
    EXPECT_FALSE(Accounts().GetRecordIntf(2)->HasQuickBooksSyncInfo());

    std::unique_ptr<TDBC_GlAccountRecord> renamed = Copy(id);
    renamed->SetAccountName(QStringLiteral("Advisory"));
    renamed->UpdateAccount(QStringLiteral("by renaming it"), Session(), nullptr, nullptr);
    // The holder is tested before the name is read, since it may be empty. FB already has this
    // account under its old name, so the condition waits for the new name and not just for the id.
    EXPECT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_GlAccountRecord> seen = FB->GetDBC<TDBC_GlAccounts>()->GetRecordIntf(id);
        return seen && seen->GetAccountName() == QLatin1String("Advisory");
    }));

    // The audit entries must have reached the server before they are read, or the count below
    // could come out too small.
    WaitForWrites();
    const QStringList actions = Actions();
    // Five entries in order: the new account, its child account, the clearing of 7, the clearing
    // of 2 and the renaming. A sixth would mean that clearing the never-synced account 1 had been
    // recorded.
    ASSERT_EQ(actions.size(), 5) << actions.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("101|24|%1|").arg(id))) << actions[0].toStdString();
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("101|24|%1|").arg(child)));
    EXPECT_TRUE(actions[1].contains(QStringLiteral("as a child account to parent invoiceable income account #1")))
        << actions[1].toStdString();
    for (int i : {2, 3})
        EXPECT_TRUE(actions[i].contains(QStringLiteral("by clearing the QuickBooks sync"))) << actions[i].toStdString();
    EXPECT_TRUE(actions[2].startsWith(QStringLiteral("102|24|7|")));
    EXPECT_TRUE(actions[4].contains(QStringLiteral("by renaming it"))) << actions[4].toStdString();
}

// Runs the same fixture and rows on version 178 tables, where Tables and SetUp both leave the
// invoice templates out.
class GlAccountsDatabaseAt178 : public GlAccountsDatabase
{
protected:
    int TablesVersion() const override { return 178; }
};

TEST_F(GlAccountsDatabaseAt178, BillingCategoryIsAbsentBelow181)
{
    std::unique_ptr<TDBC_GlAccountRecord> account = Copy(1);
    // Clears the change marks first, so that HasModified below reports on nothing but the category
    // setter.
    account->ResetModified();
    // Without the column the setter does nothing: the value reads back as 0 and the record does
    // not count as changed, so there is nothing to write for it.
    account->SetBillingCategory(4);
    EXPECT_EQ(account->GetBillingCategory(), 0);
    EXPECT_FALSE(account->HasModified());
    // The account must still load and describe itself without the newer column. The comparison
    // stops after 30 characters, just before the name.
    EXPECT_EQ(TDBC_GlAccountRecord::GetAccountDescription(FA, 1, false, true).left(30),
        QStringLiteral("Invoiceable income account #1:"));
}

} // namespace
