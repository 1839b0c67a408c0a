// The client-list and referral queries and rows over the real client table, the referral copy and
// the filters a client grid applies to cached rows.
#include "gui/customfields/ClassDBC_CustomersGuiHelper.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs the helper's builders against FA; Clients() supplies the plain pointer that the static
// helper functions take.
class CustomersGuiHelper : public ClientRecordsDatabase
{
protected:
    /// The CUSTOMER_NAME of every row the builder selects, by id.
    QStringList Names(const TSQL_SelectQueryBuilder &ABuilder) const
    {
        // The order is set on a copy, so the caller's builder keeps what the helper wrote. The
        // expected lists rely on ids growing in order of creation: A, then B, then C.
        TSQL_SelectQueryBuilder ordered = ABuilder;
        ordered.OrderBySQL = QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_ID]");
        TSQL_Parameters statement;
        ordered.GetParameters(statement);
        TSQL_QueryPtr query = FA->CreateQuery();
        FA->sqlOpen(*query, statement);
        QStringList names;
        for (; !query->Eof(); query->Next())
            names << query->FieldByName(QStringLiteral("CUSTOMER_NAME")).Value().ToString();
        return names;
    }
    TDBC_Customers *Clients() const { return &Customers(FA); }
};

} // namespace

TEST_F(CustomersGuiHelper, ClientListQueriesSelectByIdsAndByListIdWithAQuote)
{
    // A and C share a list id that holds a quote, and C is deleted. B's id 80 is the part before
    // that quote, so a match cut off there would find B instead of A.
    const qint64 a = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("A"))},
        {"CUSTOMER_QUICKBOOKS_LIST_ID", Variant(QStringLiteral("80'1"))}});
    NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("B"))},
        {"CUSTOMER_QUICKBOOKS_LIST_ID", Variant(QStringLiteral("80"))}});
    const qint64 c = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("C"))},
        {"CUSTOMER_QUICKBOOKS_LIST_ID", Variant(QStringLiteral("80'1"))}, {"CUSTOMER_DELETED", Variant(true)}});

    TSQL_SelectQueryBuilder builder;
    builder.OrderBySQL = QStringLiteral("left over");
    TDBC_CustomersGuiHelper::InitCustomersQuery(Clients(), builder, nullptr);
    EXPECT_EQ(Names(builder), QStringList({"A", "B", "C"}));
    // An empty id list selects the same three rows as a null pointer: no ids means no restriction,
    // not an empty result.
    TStdUniqueIdList none(1, true);
    TDBC_CustomersGuiHelper::InitCustomersQuery(Clients(), builder, &none);
    EXPECT_EQ(Names(builder), QStringList({"A", "B", "C"}));
    // Selecting by id keeps the deleted C, which the query by list id below leaves out.
    TStdUniqueIdList ids(2, true);
    ids.TryAdd(a);
    ids.TryAdd(c);
    TDBC_CustomersGuiHelper::InitCustomersQuery(Clients(), builder, &ids);
    EXPECT_EQ(Names(builder), QStringList({"A", "C"}));

    // B fails on the list id and C on being deleted, which leaves A. The quote has to count as
    // part of the value and must not end a literal early.
    TDBC_CustomersGuiHelper::InitCustomersQueryByQuickBooksListId(Clients(), builder, QStringLiteral("80'1"));
    EXPECT_EQ(Names(builder), QStringList({"A"}));
    EXPECT_EQ(builder.Parameters.size(), 1);

    // The row template reads a selected row.
    std::unique_ptr<TSQL_Record> row = TDBC_CustomersGuiHelper::CreateCustomerRecordTemplate(Clients());
    EXPECT_EQ(row->GetBoolOrFalseByName(QStringLiteral("CUSTOMER_QUICKBOOKS_SYNC_STATUS")), false);
    EXPECT_TRUE(row->GetValueByName(QStringLiteral("CUSTOMER_SERVICED_BY_OFFICE_ID")).IsNull());
}

TEST_F(CustomersGuiHelper, SelectsFollowTheSchemaVersion)
{
    TSQL_SelectQueryBuilder builder;
    // At version 191 the office id is read from CO_ID under an alias, at 192 from the column of
    // that name. Code that reads the rows can therefore use one field name with either schema.
    TDBC_CustomersGuiHelper::BuildCustomersSelect(191, builder);
    EXPECT_TRUE(
        builder.SelectSQL.endsWith(QStringLiteral("\r\n, [TT_CUSTOMERS].[CO_ID] AS [CUSTOMER_SERVICED_BY_OFFICE_ID]")));
    TDBC_CustomersGuiHelper::BuildCustomersSelect(192, builder);
    EXPECT_TRUE(builder.SelectSQL.endsWith(QStringLiteral("\r\n, [TT_CUSTOMERS].[CUSTOMER_SERVICED_BY_OFFICE_ID]")));
    EXPECT_TRUE(builder.SelectSQL.startsWith(
        QStringLiteral("SELECT [TT_CUSTOMERS].[CUSTOMER_ID]\r\n, [TT_CUSTOMERS].[CUSTOMER_NAME]\r\n")));

    // The invoice join comes with version 179. It is a LEFT JOIN, so a client whose REFERRAL_I_ID
    // matches no invoice still gives a row, with Null in the invoice columns.
    TDBC_CustomersGuiHelper::BuildReferralsSelect(178, builder);
    EXPECT_EQ(builder.FromSQL, QStringLiteral("FROM [TT_CUSTOMERS]"));
    EXPECT_FALSE(builder.SelectSQL.contains(QStringLiteral("GL_INVOICES2")));
    TDBC_CustomersGuiHelper::BuildReferralsSelect(179, builder);
    EXPECT_EQ(builder.FromSQL,
        QStringLiteral("FROM [TT_CUSTOMERS]\r\nLEFT JOIN [GL_INVOICES2] ON "
                       "[TT_CUSTOMERS].[REFERRAL_I_ID]=[GL_INVOICES2].[INVOICE_ID]"));
    EXPECT_TRUE(builder.SelectSQL.endsWith(QStringLiteral("\r\n, [GL_INVOICES2].[INVOICE_DELETED]")));
}

TEST_F(CustomersGuiHelper, ReferralRowsCopyTheClientAndRefuseACreditThatIsNoAmount)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("A"))}});
    // The edits below go to a copy in memory, so the stored client keeps its values.
    std::unique_ptr<TSQL_Record> client = Customers(FA).GetRecordIntf(id)->GetCopy();
    client->SetValueByName(QStringLiteral("REFERRAL_STATUS"), Variant(qint32(rsNotReferred)));
    client->SetValueByName(QStringLiteral("REFERRAL_CREDIT"), Variant(Currency::FromInt(12)));
    client->SetValueByName(QStringLiteral("REFERRAL_BY"), Variant(qint64(0)));

    std::unique_ptr<TSQL_Record> referral = TDBC_CustomersGuiHelper::CreateReferralRecordTemplate(Clients());
    EXPECT_TRUE(referral->HasField(QStringLiteral("INVOICE_PAID")));
    TDBC_CustomersGuiHelper::CopyReferralFields(Clients(), referral.get(), nullptr); // nothing
    TDBC_CustomersGuiHelper::CopyReferralFields(Clients(), referral.get(), client.get());
    // The id and the credit of 12 arrive unchanged, while the status rsNotReferred and the
    // referrer id 0 become Null.
    EXPECT_EQ(referral->GetIdOrZeroByName(QStringLiteral("CUSTOMER_ID")), id);
    EXPECT_TRUE(referral->GetValueByName(QStringLiteral("REFERRAL_STATUS")).IsNull());
    EXPECT_TRUE(referral->GetValueByName(QStringLiteral("REFERRAL_BY")).IsNull());
    EXPECT_TRUE(referral->GetValueByName(QStringLiteral("REFERRAL_ON")).IsNull());
    EXPECT_EQ(referral->GetMoneyByName(QStringLiteral("REFERRAL_CREDIT")), Currency::FromInt(12));

    // The same number as text is refused, not converted. Only the start of the message is
    // compared, because what follows VarType= depends on the value passed.
    client->SetValueByName(QStringLiteral("REFERRAL_CREDIT"), Variant(QStringLiteral("12")));
    try {
        TDBC_CustomersGuiHelper::CopyReferralFields(Clients(), referral.get(), client.get());
        ADD_FAILURE() << "a text credit was copied";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=")))
            << qPrintable(e.Message());
    }
}

TEST_F(CustomersGuiHelper, ClientGridFiltersPassTheMasterClientAndItsMembers)
{
    const qint64 master = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Master"))}});
    // The member is tied to the master only through PRIMARY_CUSTOMER_ID, so a filter that compared
    // nothing but the client's own id would lose it.
    const qint64 member
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Member"))}, {"PRIMARY_CUSTOMER_ID", Variant(master)}});
    const qint64 other = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Other"))}});
    TBarMenuFilterManager manager;
    auto *masterFilter = TBarMenuFilterView_CustomerID::AddHidden(&manager);
    masterFilter->SetFilterValue(master, TBarMenuFilterView::fceNo);
    // The row is tested in memory, without a query. The two null filters restrict nothing, so the
    // master filter alone decides.
    const auto passes = [&](qint64 AID) {
        std::unique_ptr<TSQL_Record> row = Customers(FA).GetRecordIntf(AID)->GetCopy();
        return TDBC_CustomersGuiHelper::PassesCustomersFrameFilters(*row, nullptr, nullptr, masterFilter);
    };
    EXPECT_TRUE(passes(master));
    EXPECT_TRUE(passes(member));
    EXPECT_FALSE(passes(other));
}
