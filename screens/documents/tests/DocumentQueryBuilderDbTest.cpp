// The documents grid's query: for every folder selection and filter the loading SELECT, the counting
// SELECT and the in-memory test of a changed document pick the same rows on the real server.
#include "screens/documents/ClassDBC_DocumentQueryBuilder.h"

#include "gui/BarMenuFilterManager.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Checks that three ways of choosing documents give one answer: the loader SELECT, the counter
// SELECT and the in-memory ApplyFilter. SetUp fills the database with twelve documents over two
// folders, two clients and several spellings of a sub-folder, and the tests' expected numbers rest
// on exactly these rows. A test sets a selection on a builder, then Load and Count turn that
// builder into SQL and run it on the server. IdOf reduces records to their ids so that the answers
// can be compared.
class DocumentQueries : public DocumentsDatabase
{
protected:
    void SetUp() override
    {
        DocumentsDatabase::SetUp();
        // A return inside the base SetUp ends only that function, so a failure or a skip there has
        // to be asked for here. Without the check the inserts below would run with no usable
        // database.
        if (HasFatalFailure() || IsSkipped())
            return;
        FTaxes = NewFolder(QStringLiteral("Taxes"));
        FOther = NewFolder(QStringLiteral("Other"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME) VALUES ('Able'), ('Baker')"));
        // Able gets the smallest id because TT_CUSTOMERS holds only these two rows. Baker's id is
        // taken as the next number, which relies on one INSERT numbering its two rows in sequence.
        FClientA = QueryColumn(QStringLiteral("SELECT MIN(CUSTOMER_ID) FROM TT_CUSTOMERS")).value(0).toLongLong();
        FClientB = FClientA + 1;
        const QString t = QString::number(FTaxes), o = QString::number(FOther), a = QString::number(FClientA),
                      b = QString::number(FClientB);
        // folder, sub-folder, client, deleted, owner
        const QStringList rows = {
            t + ", NULL, " + a + ", 0, 7",
            t + ", 'Smith', " + a + ", 0, 7",
            t + ", 'smith', " + b + ", 0, 8",
            t + ", 'Smith ', " + a + ", 0, 7",
            t + ", '   ', " + a + ", 0, 7",
            t + ", '', " + b + ", 0, 7",
            t + ", NULL, " + b + ", 1, 8",
            "NULL, NULL, " + a + ", 0, 7",
            "NULL, 'Loose', NULL, 0, 7",
            "0, NULL, " + b + ", 0, 8",
            o + ", NULL, " + b + ", 1, 8",
            o + ", 'Smith', " + a + ", 0, 7",
        };
        // Each text supplies five values at once for %1, in the order CATEGORY_ID,
        // DOC_SUBCATEGORY, CUSTOMER_ID, DOC_DELETED, OWNER_ID. Adding or moving a row changes the
        // totals of 12, 3, 4, 7 and 1 that the tests expect.
        for (const QString &row : rows)
            Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_TITLE, CATEGORY_ID, DOC_SUBCATEGORY, CUSTOMER_ID, "
                                "DOC_DELETED, OWNER_ID, DOC_TIMESTAMP) VALUES ('d', %1, NOW())")
                     .arg(row));
    }

    qint64 NewFolder(const QString &AName)
    {
        // The id is read after the insert because the row gets its number only then. The cast
        // holds as long as TDBC_DocumentFolders creates TDBC_DocumentFolderRecord objects.
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(AName);
        folder.NotifyDBC_Insert(this);
        return folder.GetCategoryID();
    }

    /// The rows the loader SELECT gives, as records of the builder.
    std::vector<std::unique_ptr<TDBC_Record>> Load(const TDBC_DocumentQueryBuilder &ABuilder)
    {
        // The builder writes its conditions into the select, and their values are then collected
        // from it as parameters, so both must come from the same select. Each row gets a new
        // record from the builder, filled inside the callback while the query stands on that row.
        TSQL_SelectQueryBuilder select;
        ABuilder.GetLoaderSqlQueryBuilder(select);
        TSQL_Parameters parameters;
        select.GetParameters(parameters);
        std::vector<std::unique_ptr<TDBC_Record>> rows;
        TSQL_QueryPtr query = FA->CreateQuery();
        FA->sqlIterate(*query, parameters, [&](TSQL_Query &AQuery) {
            rows.push_back(ABuilder.CreateDatabaseRecord());
            rows.back()->ReadFields(AQuery);
        });
        return rows;
    }
    qint64 Count(const TDBC_DocumentQueryBuilder &ABuilder)
    {
        // Same steps as Load but with the counting SELECT, whose single value is the number of
        // rows.
        TSQL_SelectQueryBuilder select;
        ABuilder.GetCounterSqlQueryBuilder(select);
        TSQL_Parameters parameters;
        select.GetParameters(parameters);
        TSQL_QueryPtr query = FA->CreateQuery();
        return FA->sqlGetValue(*query, parameters).ToInt64();
    }
    static qint64 IdOf(const TDBC_Record &ARecord)
    {
        return ARecord.GetValueByName(QStringLiteral("DOC_ID")).ToInt64();
    }

    // The filter manager belongs to the fixture, so it outlives the builders that the test bodies
    // create as locals and attach views to.
    qint64 FTaxes = 0, FOther = 0, FClientA = 0, FClientB = 0;
    TBarMenuFilterManager FManager;
};

TEST_F(DocumentQueries, LoaderCounterAndInMemoryTestAgreeOnEveryRow)
{
    // This builder has no selection and no filter views, so it must give all twelve documents.
    // They are the input of the in-memory test below; a row lost here would be absent from that
    // side of each comparison.
    TDBC_DocumentQueryBuilder all(FA);
    const auto everything = Load(all);
    ASSERT_EQ(everything.size(), 12u);

    TDBC_DocumentQueryBuilder builder(FA);
    builder.f_DeletedStatus = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&FManager);
    builder.f_CustomerID = TBarMenuFilterView_CustomerID::AddHidden(&FManager);
    builder.f_UserID = TBarMenuFilterView_UserID::AddHidden(&FManager);

    // The lambdas change the one shared builder by reference. Each selection has to replace what
    // the previous one left, for example the sub-folder name when a plain folder follows.
    const std::vector<std::pair<const char *, std::function<void()>>> selections = {
        {"nothing selected", [&] { builder.ClearFilterByCategoryID(); }},
        {"root", [&] { builder.SetFilterByRoot(); }},
        {"folder, sub-folders shown", [&] { builder.SetFilterByCategoryID(FTaxes, true); }},
        {"folder, sub-folders hidden", [&] { builder.SetFilterByCategoryID(FTaxes, false); }},
        {"sub-folder", [&] { builder.SetFilterBySubCategory(FTaxes, QStringLiteral("Smith")); }},
        {"sub-folder, other case", [&] { builder.SetFilterBySubCategory(FTaxes, QStringLiteral("SMITH")); }},
        {"other folder", [&] { builder.SetFilterByCategoryID(FOther, true); }},
    };
    // Counts the combinations really tried, so that a shortened or empty list cannot pass
    // unnoticed.
    int checked = 0;
    for (const auto &[name, select] : selections)
        for (const TDeletedNonDeletedStatusFilter status : {dnfAll, dnfNonDeleted, dnfDeleted})
            for (const qint64 client : {qint64(0), FClientA})
                for (const TPrimaryDocumentEntity entity : {pdeUnknown, pdeCustomer, pdeUser})
                    for (const qint64 user : {qint64(0), qint64(8)}) {
                        select();
                        builder.SetPrimaryDocumentEntity(entity);
                        // The qualified name calls the ordinal base's setter directly, without
                        // virtual dispatch to the status view's class.
                        builder.f_DeletedStatus->TBarMenuFilterView_Ordinal::SetFilterValue(
                            status, TBarMenuFilterView::fceNo);
                        builder.f_CustomerID->SetFilterValue(client, TBarMenuFilterView::fceNo);
                        builder.f_UserID->SetFilterValue(user, TBarMenuFilterView::fceNo);
                        SCOPED_TRACE(::testing::Message() << name << ", status " << int(status) << ", client " << client
                                                          << ", entity " << int(entity) << ", user " << user);
                        // Sets compare which documents were picked and ignore their order.
                        QSet<qint64> loaded;
                        for (const auto &row : Load(builder))
                            loaded.insert(IdOf(*row));
                        QSet<qint64> accepted;
                        // Runs over the unfiltered rows, not the loaded ones: a document that the
                        // SQL wrongly leaves out would otherwise never be tested in memory.
                        for (const auto &row : everything)
                            if (builder.ApplyFilter(static_cast<const TDBC_DocumentRecord &>(*row)))
                                accepted.insert(IdOf(*row));
                        EXPECT_EQ(loaded, accepted);
                        // The server's count is held against the number of different ids, so a
                        // counting SELECT that repeats a document through a join would show here.
                        EXPECT_EQ(Count(builder), loaded.size());
                        ++checked;
                    }
    // Seven selections, three statuses, two clients, three entities and two users make 252
    // combinations.
    EXPECT_EQ(checked, 7 * 3 * 2 * 3 * 2);
}

TEST_F(DocumentQueries, SelectionsPickTheExpectedDocuments)
{
    TDBC_DocumentQueryBuilder builder(FA);
    auto count = [&] { return Count(builder); };
    builder.SetFilterByRoot();
    EXPECT_EQ(builder.FilterByCategoryText(), "the root folder");
    EXPECT_EQ(count(), 3); // without folder, with or without a sub-folder name, and folder 0
    builder.SetFilterByCategoryID(FTaxes, true);
    EXPECT_EQ(count(), 4); // Null, blanks and empty sub-folder; deleted ones too without a status view
    // With sub-folders hidden the folder takes in their documents too: the four from above plus
    // 'Smith', 'smith' and 'Smith ' make seven.
    builder.SetFilterByCategoryID(FTaxes, false);
    EXPECT_EQ(count(), 7);
    // Taxes holds three spellings of this name, and only one document may count: neither the other
    // case nor the trailing blank matches. The 'Smith' in the other folder stays out as well.
    builder.SetFilterBySubCategory(FTaxes, QStringLiteral("Smith"));
    EXPECT_EQ(builder.FilterByCategoryText(), "the selected private client subfolder");
    EXPECT_EQ(count(), 1);
    // Unselecting empties the descriptive text, yet the count stays at 1: the sub-folder condition
    // still applies to the query. ClearFilterByCategoryID is the call used above for no selection.
    builder.UnselectCategory();
    EXPECT_EQ(builder.FilterByCategoryText(), "");
    EXPECT_EQ(count(), 1);
}

TEST_F(DocumentQueries, LoaderColumnsFollowTheSchemaAndForeignKeysTheViews)
{
    TDBC_DocumentQueryBuilder builder(FA);
    TSQL_SelectQueryBuilder select;
    builder.GetLoaderSqlQueryBuilder(select);
    EXPECT_TRUE(select.SelectSQL.contains(QLatin1String("[DOC_DOCUSIGN_SIGNED_TOKEN]")));
    EXPECT_TRUE(select.SelectSQL.contains(QLatin1String("[DOC_RIGHTSIGNATURE_SIGNED_TOKEN]")));
    // Searches for the bare name without brackets, so the body may not appear in the SELECT under
    // a table prefix or as part of an expression either.
    EXPECT_FALSE(select.SelectSQL.contains(QLatin1String("DOC_BODY")));
    const auto rows = Load(builder);
    ASSERT_EQ(rows.size(), 12u);
    for (const auto &row : rows) {
        const Variant client = row->GetValueByName(QStringLiteral("CUSTOMER_ID"));
        const Variant name = row->GetValueByName(QStringLiteral("CUSTOMER_NAME"));
        // The client's name comes from another table. A document without a client must still be
        // loaded, with a null name, so 'Loose' is among the twelve rows.
        if (client.IsNull() || client.ToInt64() == 0)
            EXPECT_TRUE(name.IsNull());
        else
            EXPECT_EQ(name.ToString(), client.ToInt64() == FClientA ? "Able" : "Baker");
    }

    builder.f_CustomerID = TBarMenuFilterView_CustomerID::AddHidden(&FManager);
    builder.f_CustomerID->SetFilterValue(FClientB, TBarMenuFilterView::fceNo);
    builder.f_TaskTemplateID = TBarMenuFilterView_TaskTemplateID::AddHidden(&FManager);
    builder.f_TaskTemplateID->SetFilterValue(3, TBarMenuFilterView::fceNo);
    // Joining the keys into one text checks their names and order together with their values. Keys
    // whose filter view was not attached here are still present, with value 0.
    QStringList keys;
    for (const TNamedVariant &key : builder.GetForeignKeys())
        keys << QStringLiteral("%1=%2").arg(key.Name).arg(key.Value.ToInt64());
    EXPECT_EQ(keys.join(QLatin1Char(' ')),
        QStringLiteral("TaskID=0 TaskTemplateID=3 ProjectID=0 ProjectTemplateID=0 UserID=0 CustomerID=%1 "
                       "InvoiceID=0 PaymentID=0 DepositID=0")
            .arg(FClientB));
}

} // namespace
