// Client associates against the real server: the row's accessors and what they store, the deleted-flag
// write, the name, description, salutation and address texts, the recipients list, the campaign query and
// the per-client campaign eligibility.
#include "records/clients/ClassDBC_CustomerAssociates.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "sql/driver/SQL_Driver.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fixture that adds the associates table to the client tables and gives the tests short ways to
// insert an associate and look at it again. Read and Column both go back to the server, so an
// expectation compares what was stored and not what the record object still holds in memory.
class CustomerAssociates : public ClientRecordsDatabase
{
protected:
    // The base list stays in front, because the campaign test also inserts clients through
    // NewClient and joins them with their associates.
    QStringList Tables() const override
    {
        return ClientRecordsDatabase::Tables() << QStringLiteral("TT_CUSTOMER_ASSOCIATES");
    }

    TDBC_CustomerAssociates &Associates() { return *FA->GetDBC<TDBC_CustomerAssociates>(); }

    // CreateDatabaseRecord hands out a pointer to the base class. Releasing it and wrapping the
    // cast pointer at once moves the ownership without a copy, so the row still has exactly one
    // owner. The static cast relies on this controller creating its own record class.
    std::unique_ptr<TDBC_CustomerAssociateRecord> NewRecord()
    {
        return std::unique_ptr<TDBC_CustomerAssociateRecord>(
            static_cast<TDBC_CustomerAssociateRecord *>(Associates().CreateDatabaseRecord().release()));
    }

    /// Inserts an associate of the client with the columns' values (the not-null flags get their
    /// defaults unless given) and returns its id.
    qint64 NewAssociate(qint64 ACustomerID, std::initializer_list<std::pair<const char *, Variant>> AValues)
    {
        auto row = NewRecord();
        row->SetCustomerID(ACustomerID);
        // The defaults are written before the caller's values, so a pair that names the same
        // column wins. For example, {"ASSOC_DELETED", true} replaces the false set here.
        row->SetValueByName(QStringLiteral("ASSOC_DELETED"), Variant(false));
        row->SetValueByName(QStringLiteral("ASSOC_MAIL_LIST"), Variant(false));
        row->SetValueByName(QStringLiteral("ASSOC_EMAIL_LIST"), Variant(qint32(0)));
        // Code 1 is what makes a row without further values answer the salutation "Client", and
        // one with a prefix "Mr. John Smith", in the test of the stored rows.
        row->SetValueByName(QStringLiteral("ASSOC_SALUTATION_TYPE"), Variant(qint32(1)));
        for (const auto &[name, value] : AValues)
            row->SetValueByName(QLatin1String(name), value);
        // The id can be read only after this call, since the insert is what assigns it.
        row->NotifyDBC_Insert(this);
        return row->GetAssociateID();
    }

    // Fills a fresh record by its identity, so nothing set on the inserted object can leak into
    // the comparison.
    std::unique_ptr<TDBC_CustomerAssociateRecord> Read(qint64 AID)
    {
        auto row = NewRecord();
        row->SetIdentityValue(AID);
        row->ExecSelect();
        return row;
    }

    // Returns one column as text. IFNULL turns Null into the marker '<null>', which keeps it apart
    // from a stored empty text. The column name becomes part of the statement itself and therefore
    // has to be a plain column name.
    QString Column(qint64 AID, const QString &AColumn)
    {
        return QueryColumn(QStringLiteral("SELECT IFNULL(%1, '<null>') FROM TT_CUSTOMER_ASSOCIATES WHERE ASSOC_ID=%2")
                               .arg(AColumn)
                               .arg(AID))
            .value(0);
    }
};

Variant Text(const char *AText)
{
    return Variant(QString::fromUtf8(AText));
}

// Stores one row through the typed setters, checks the raw columns, then overwrites the codes by
// SQL to check how the getters read values that the setters would not have written.
TEST_F(CustomerAssociates, RowStoresTrimmedTextsAndNullForEmptyAndReadsStoredCodesByTheirRules)
{
    // The two numbers belong together: positions count from zero, so 36 fields put the updated
    // timestamp last at 35. Adding a column to the record means changing both.
    EXPECT_EQ(NewRecord()->GetFieldCount(), 36);
    EXPECT_EQ(Associates().IDX_ASSOC_UPDATED_TIMESTAMP_UTC, 35);
    EXPECT_TRUE(NewRecord()->GetValueByName(QStringLiteral("ASSOC_DELETED")).IsNull()) << "every field starts Null";

    auto row = NewRecord();
    row->SetCustomerID(5);
    // The row is built by hand because the setters are under test here. The two flags need a value
    // before the insert, while the email permission and the salutation type get theirs from the
    // setters below.
    row->SetValueByName(QStringLiteral("ASSOC_DELETED"), Variant(false));
    row->SetValueByName(QStringLiteral("ASSOC_MAIL_LIST"), Variant(true));
    // A text of blanks only is trimmed to nothing and must end up as Null in the column, not as an
    // empty text. The null string given to the custom salutation has to end the same way.
    row->SetFirstName(QStringLiteral("   "));
    row->SetLastName(QStringLiteral("  Smith\t"));
    row->SetEmail(QStringLiteral(" js@example.com "));
    row->SetCustomSalutationText(QString());
    row->SetCompanyName(QStringLiteral(" Acme "));
    row->SetSalutation(psaFirstName);
    row->SetEmailList(pesDoNotSend);
    row->NotifyDBC_Insert(this);
    const qint64 id = row->GetAssociateID();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_FIRST_NAME")), QStringLiteral("<null>"));
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_SALUTATION")), QStringLiteral("<null>"));
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_LAST_NAME")), QStringLiteral("Smith"));
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_EMAIL")), QStringLiteral("js@example.com"));
    // Both enum values happen to be stored as 2, but in different columns and with different
    // meanings: do not send here, first name only in the salutation type below.
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_EMAIL_LIST")), QStringLiteral("2"));
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_SALUTATION_TYPE")), QStringLiteral("2"));
    // The test never sets this column, so a value here shows that the insert stamps the creation
    // time itself.
    EXPECT_NE(Column(id, QStringLiteral("ASSOC_CREATED_TIMESTAMP_UTC")), QStringLiteral("<null>"));

    auto back = Read(id);
    // The Null column reads back as an empty string, so callers need no separate test for Null.
    EXPECT_EQ(back->GetFirstName(), QString());
    EXPECT_EQ(back->GetCompanyName(), QStringLiteral("Acme"));
    EXPECT_EQ(back->GetCustomerID(), 5);
    EXPECT_EQ(back->GetEmailList(), pesDoNotSend);
    EXPECT_EQ(back->GetSalutation(), psaFirstName);

    // Stored codes as other programs may have written them.
    const struct {
        // The first two rows show that -1 and 1 both read as send. The 0 and the unlisted 9 both
        // read as send except for campaigns.
        const char *EmailList;
        TEmailAddressSendPermissions Permission;
        // 0 reads as custom and 3 as first and last name, while codes outside the known ones, such
        // as 7 and -2, fall back to the full name.
        const char *SalutationType;
        TPersonSalutation Salutation;
    } codes[] = {
        {"-1", pesSend, "0", psaCustom},
        {"1", pesSend, "3", psaFirstLastName},
        {"0", pesSendExceptEmailCampaign, "7", psaFullName},
        {"9", pesSendExceptEmailCampaign, "-2", psaFullName},
    };
    for (const auto &code : codes) {
        // The statement has no WHERE clause and changes each row of the table, which is enough as
        // this test has inserted only one.
        Exec(QStringLiteral("UPDATE TT_CUSTOMER_ASSOCIATES SET ASSOC_EMAIL_LIST=%1, ASSOC_SALUTATION_TYPE=%2")
                 .arg(QLatin1String(code.EmailList), QLatin1String(code.SalutationType)));
        auto stored = Read(id);
        EXPECT_EQ(stored->GetEmailList(), code.Permission) << code.EmailList;
        EXPECT_EQ(stored->GetSalutation(), code.Salutation) << code.SalutationType;
    }
    // Null is not handled like an unlisted code. The salutation reads as custom, as for 0, whereas
    // 7 above gave the full name.
    auto blank = NewRecord();
    EXPECT_EQ(blank->GetSalutation(), psaCustom) << "Null reads as custom";
    EXPECT_EQ(blank->GetEmailList(), pesSendExceptEmailCampaign);

    // The copy keeps the class and the values.
    std::unique_ptr<TSQL_Record> copy = back->GetCopy();
    // This has to be an ASSERT, because the static cast in the next statement is valid only if the
    // copy really has the associate's class.
    ASSERT_NE(dynamic_cast<TDBC_CustomerAssociateRecord *>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<TDBC_CustomerAssociateRecord &>(*copy).GetLastName(), QStringLiteral("Smith"));
}

// Sets the flag and takes it back through the same query object, so the call must also work on a
// query that has already been used.
TEST_F(CustomerAssociates, DeletedFlagIsWrittenAloneWithoutTimeStamp)
{
    const qint64 id = NewAssociate(1, {{"ASSOC_LAST_NAME", Text("Doe")}});
    // A second associate of the same client shows that the write is limited to the given id and
    // does not reach its siblings.
    const qint64 other = NewAssociate(1, {});
    // A fixed time in the past makes a touched timestamp visible. Comparing with the insert's own
    // time could miss a change within the same second.
    Exec(QStringLiteral("UPDATE TT_CUSTOMER_ASSOCIATES SET ASSOC_UPDATED_TIMESTAMP_UTC='2020-01-02 03:04:05'"));
    TSQL_QueryPtr query = FA->CreateQuery();
    Associates().DB_SetAssociateDeleted(*query, id, true);
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_DELETED")), QStringLiteral("1"));
    EXPECT_EQ(Column(other, QStringLiteral("ASSOC_DELETED")), QStringLiteral("0"));
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_UPDATED_TIMESTAMP_UTC")), QStringLiteral("2020-01-02 03:04:05"));
    Associates().DB_SetAssociateDeleted(*query, id, false);
    EXPECT_EQ(Column(id, QStringLiteral("ASSOC_DELETED")), QStringLiteral("0"));
}

// Runs each case through the record's methods and the controller's functions, which must agree on
// the same stored row, then checks ids without a row and a query that fails.
TEST_F(CustomerAssociates, NamesDescriptionsSalutationsAndAddressesOfStoredRows)
{
    const struct {
        std::initializer_list<std::pair<const char *, Variant>> Values;
        // The pattern is company, colon, person, comma, position. Missing parts take their
        // punctuation with them: "Only Corp" has no colon, and a row without any values gives an
        // empty name.
        const char *Name;
        // Shows the salutation types at work: 1 gives prefix and full name, 2 the first name, 0
        // the row's own text. A row with no names at all falls back to "Client".
        const char *Salutation;
        const char *Address;
        // The lines alone, under the same rule for empty parts, but ending before the city.
        const char *AddressLines;
    } cases[] = {
        {{{"ASSOC_NAME", Text("Acme Inc")}, {"ASSOC_FIRST_NAME", Text(" John ")}, {"ASSOC_LAST_NAME", Text("Smith")},
             {"ASSOC_POSITION", Text("CFO")}, {"ASSOC_PREFIX", Text("Mr.")}, {"ASSOC_ADDRESS_LINE1", Text("1 Main St")},
             {"ASSOC_ADDRESS_LINE3", Text("Suite 5")}, {"ASSOC_ADDRESS_CITY", Text("Springfield")},
             {"ASSOC_ADDRESS_STATE", Text("IL")}, {"ASSOC_ADDRESS_ZIP", Text("62701")}},
            "Acme Inc: John Smith, CFO", "Mr. John Smith", "1 Main St|Suite 5|Springfield|IL 62701",
            "1 Main St|Suite 5"},
        // A company equal to the person's name but for letter case is left out.
        {{{"ASSOC_NAME", Text("JANE DOE")}, {"ASSOC_FIRST_NAME", Text("Jane")}, {"ASSOC_LAST_NAME", Text("Doe")},
             {"ASSOC_SALUTATION_TYPE", Variant(qint32(2))}},
            "Jane Doe", "Jane", "", ""},
        {{{"ASSOC_NAME", Text("Only Corp")}, {"ASSOC_SALUTATION_TYPE", Variant(qint32(0))},
             {"ASSOC_SALUTATION", Text("Dear partners")}},
            "Only Corp", "Dear partners", "", ""},
        {{}, "", "Client", "", ""},
    };
    TSQL_QueryPtr query = FA->CreateQuery();
    for (const auto &c : cases) {
        const qint64 id = NewAssociate(3, c.Values);
        EXPECT_EQ(Associates().DB_GetAssociateName(*query, id), QString::fromUtf8(c.Name));
        const QString described = QStringLiteral("Client associate #") + QString::number(id);
        // The name follows in quotes after a colon. When it is empty both are dropped, so the last
        // case expects just "Client associate #" and the id.
        EXPECT_EQ(TDBC_CustomerAssociateRecord::GetCustomerAssociateDescription(FA, id, false, true),
            *c.Name ? described + QStringLiteral(": \"") + QString::fromUtf8(c.Name) + QLatin1Char('"') : described);
        auto row = Read(id);
        EXPECT_EQ(row->GetSalutationText(), QString::fromUtf8(c.Salutation));
        EXPECT_EQ(TDBC_CustomerAssociates::DB_GetAssociateSalutationFromRecord(*row), QString::fromUtf8(c.Salutation));
        EXPECT_EQ(
            TDBC_CustomerAssociates::DB_GetAssociateAddressFromAssociateRecordDelimited(*row, QStringLiteral("|")),
            QString::fromUtf8(c.Address));
        EXPECT_EQ(row->GetAddressLines(QStringLiteral("|")), QString::fromUtf8(c.AddressLines));
    }
    // An id without a row gives an empty name and raises no error, and its description still
    // carries the number.
    EXPECT_EQ(Associates().DB_GetAssociateName(*query, 999), QString());
    EXPECT_EQ(FA->GetDescription(etAssociate, 999, true, false), QStringLiteral("client associate #999"));
    // Dropping the table makes the next query fail on the server. It has to remain the last step,
    // since nothing after it could read an associate.
    Exec(QStringLiteral("DROP TABLE TT_CUSTOMER_ASSOCIATES"));
    EXPECT_EQ(TDBC_CustomerAssociateRecord::GetCustomerAssociateDescription(FA, 7, false, false),
        QStringLiteral("Client associate #7"))
        << "a failing query describes the associate without a name";
}

// Each associate below differs from Ann in one respect that decides whether it is listed, so a
// wrong list points directly at the rule that was broken.
TEST_F(CustomerAssociates, RecipientsFollowTheSendPermissionAndLeaveOutDeletedAndAddresslessRows)
{
    // The permission is passed as a plain number and written by column name, because a value like
    // -1 has to reach the table as it is.
    const auto add = [&](qint64 ACustomer, const char *AFirst, const char *AEmail, int APermission, bool ADeleted) {
        NewAssociate(ACustomer,
            {{"ASSOC_FIRST_NAME", Text(AFirst)}, {"ASSOC_LAST_NAME", Text("Roe")}, {"ASSOC_EMAIL", Text(AEmail)},
                {"ASSOC_EMAIL_LIST", Variant(qint32(APermission))}, {"ASSOC_DELETED", Variant(ADeleted)}});
    };
    // The blanks around the address must not show up between the angle brackets of the recipient.
    add(1, "Ann", " ann@example.com ", 1, false);
    add(1, "Bob", "bob@example.com", 0, false);
    add(1, "Cy", "cy@example.com", 2, false);
    add(1, "Dee", "dee@example.com", -1, false); // reads as "send", but the query selects 1 and 0 only
    add(1, "Eve", "eve@example.com", 1, true);
    add(1, "Fay", "", 1, false);
    add(2, "Gus", "gus@example.com", 1, false);

    // With true only permission 1 passes, which leaves Ann. With false permission 0 passes too and
    // adds Bob, while Cy with 2 stays out in both calls.
    EXPECT_EQ(Associates().DB_GetAssociateEmailRecipientsList(1, true), QStringLiteral("Ann Roe <ann@example.com>"));
    const QString all = Associates().DB_GetAssociateEmailRecipientsList(1, false);
    // Counting the parts works because none of the names contains a comma. The order of the
    // recipients is deliberately not part of the expectation.
    EXPECT_EQ(all.split(QStringLiteral(", ")).size(), 2) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Bob Roe <bob@example.com>"))) << all.toStdString();
    EXPECT_EQ(Associates().DB_GetAssociateEmailRecipientsList(9, false), QString());

    TSQL_QueryPtr query = FA->CreateQuery();
    // This overload runs on the caller's query, so the caller must get it back closed and ready
    // for the next statement. The list itself was checked above.
    Associates().DB_GetAssociateEmailRecipientsList(*query, 1, true);
    EXPECT_FALSE(query->Active()) << "the query is closed afterwards";
}

// Builds the campaign query with two callbacks that add the conditions, checks the calls and both
// ends of the column list, then runs the statement on the server.
TEST_F(CustomerAssociates, CampaignQueryJoinsClientsAndRunsWithTheStatusConditions)
{
    const qint64 live = NewClient({{"CUSTOMER_TP_LAST_NAME", Text("Live")}});
    const qint64 gone = NewClient({{"CUSTOMER_TP_LAST_NAME", Text("Gone")}, {"CUSTOMER_DELETED", Variant(true)}});
    // A is live in every respect, B is a deleted associate of a live client, and C is a live
    // associate of a deleted client. Only the condition on the client is added below, so C alone
    // must drop out.
    NewAssociate(live, {{"ASSOC_LAST_NAME", Text("A")}});
    NewAssociate(live, {{"ASSOC_LAST_NAME", Text("B")}, {"ASSOC_DELETED", Variant(true)}});
    NewAssociate(gone, {{"ASSOC_LAST_NAME", Text("C")}});

    TSQL_SelectQueryBuilder builder;
    QStringList calls;
    BuildAssociatesEmailCampaignQuery(
        &Associates(),
        [&](TSQL_SelectQueryBuilder &ABuilder) {
            // The condition names a column of the clients' table, so the statement can run only if
            // the builder has joined that table.
            calls << QStringLiteral("status");
            ABuilder.AddCondition(QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_DELETED]"), Variant(false), ftBoolean,
                QStringLiteral("="), QStringLiteral("AND"));
        },
        [&](TSQL_SelectQueryBuilder &) { calls << QStringLiteral("prospect"); }, builder);
    // Each callback must run exactly once, the status one before the prospect one.
    EXPECT_EQ(calls, QStringList({"status", "prospect"}));
    EXPECT_TRUE(builder.SelectSQL.startsWith(
        QStringLiteral("SELECT [TT_CUSTOMERS].[CUSTOMER_ID], [TT_CUSTOMER_ASSOCIATES].[ASSOC_ID], ")));
    EXPECT_TRUE(builder.SelectSQL.endsWith(QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[ASSOC_SALUTATION_TYPE]")));

    TSQL_Parameters parameters;
    // Without an order the server could return A and B either way round. It has to be set before
    // GetParameters, which takes the statement from the builder as it stands at that moment.
    builder.OrderBySQL = QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[ASSOC_ID]");
    builder.GetParameters(parameters);
    QStringList names;
    FA->sqlIterate(parameters,
        [&](TSQL_Query &ARow) { names << ARow.FieldByName(QStringLiteral("ASSOC_LAST_NAME")).Value().ToString(); });
    EXPECT_EQ(names, QStringList({"A", "B"})) << "deleted associates stay for the screen to judge";
}

// Works on a record table filled in memory. The rows are never inserted, so the expectations
// depend only on what the table holds.
TEST_F(CustomerAssociates, ClientEligibilityCountsEveryRowOfTheClientInTheTable)
{
    TDBC_CustomerAssociateRecordTable table(FA);
    qint64 nextID = 1;
    const auto add = [&](qint64 ACustomer, const char *AEmail, TEmailAddressSendPermissions APermission) {
        auto row = NewRecord();
        // No insert assigns an identity here, so the rows get running numbers by hand to keep them
        // distinct.
        row->SetIdentityValue(nextID++);
        row->SetCustomerID(ACustomer);
        row->SetEmail(QString::fromUtf8(AEmail));
        row->SetEmailList(APermission);
        // Releasing the pointer passes the row to the table, which owns it from here on.
        table.AddRecord(row.release(), true);
    };
    add(2, "a@example.com", pesSend);
    add(2, "", pesSend);
    add(3, "c@example.com", pesSendExceptEmailCampaign);
    add(4, "", pesSend);
    add(4, "d@example.com", pesDoNotSend);

    // Client 1 has no rows and so no address. For client 2 one address that may be sent to is
    // enough, despite the addressless row beside it. Client 4 is unsubscribed because its send
    // permission sits on the row without an address, and its only address says do not send.
    const struct {
        qint64 Customer;
        TEmailCampaignEligibility Expected;
    } cases[] = {{1, ecpNoEmailAddress}, {2, ecpEligible}, {3, ecpUnsubscribed}, {4, ecpUnsubscribed}};
    for (const auto &c : cases)
        EXPECT_EQ(table.GetEmailCampaignEligibility(c.Customer), c.Expected) << c.Customer;

    // The copy is asked through its own lookup by client, so it must have been built with that
    // index and not merely with the rows.
    std::unique_ptr<TSQL_Table> copy = table.GetCopy(true);
    auto *copied = dynamic_cast<TDBC_CustomerAssociateRecordTable *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetEmailCampaignEligibility(2), ecpEligible) << "the copy indexes its rows by client";
}

} // namespace
