// The associates' campaign query with the client-status and prospect-status filter views, on the server.
#include "screens/clients/AssociatesCampaignQuery.h"

#include "gui/BarMenuFilterManager.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "records/clients/ClassDBC_CustomerAssociates.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "sql/driver/SQL_Driver.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Three clients with four associates, arranged so that each filter view removes exactly one
// associate. Names runs the campaign query and returns the last names found.
class AssociatesCampaign : public ClientRecordsDatabase
{
protected:
    QStringList Tables() const override
    {
        return ClientRecordsDatabase::Tables() << QStringLiteral("TT_CUSTOMER_ASSOCIATES");
    }
    void PrepareTables() override
    {
        // Client 1 is neither deleted nor a prospect, client 2 is a prospect and client 3 is
        // deleted.
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, CUSTOMER_ACTIVE, CUSTOMER_DELETED, "
                            "CUSTOMER_PROSPECT) VALUES (1, 'Live', 1, 0, 0), (2, 'Prospect', 1, 0, 1), "
                            "(3, 'Gone', 0, 1, 0)"));
        // A and B belong to client 1, C to client 2 and D to client 3. B is itself deleted while
        // its client is not, which tells the two kinds of deletion apart.
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMER_ASSOCIATES (CUSTOMER_ID, ASSOC_LAST_NAME, ASSOC_DELETED, "
                            "ASSOC_EMAIL_LIST) VALUES (1, 'A', 0, 1), (1, 'B', 1, 2), (2, 'C', 0, 0), (3, 'D', 0, 1)"));
    }

    QStringList Names(
        const TBarMenuFilterView_CustomerStatus *AStatus, const TBarMenuFilterView_ProspectStatus *AProspect)
    {
        TSQL_SelectQueryBuilder builder;
        BuildAssociatesEmailCampaignQuery(FA->GetDBC<TDBC_CustomerAssociates>(), AStatus, AProspect, builder);
        // The comparisons expect a fixed order, which a server does not promise without ORDER BY.
        builder.OrderBySQL = QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[ASSOC_ID]");
        TSQL_Parameters statement;
        builder.GetParameters(statement);
        QStringList names;
        FA->sqlIterate(statement,
            [&](TSQL_Query &ARow) { names << ARow.FieldByName(QStringLiteral("ASSOC_LAST_NAME")).Value().ToString(); });
        return names;
    }
};

TEST_F(AssociatesCampaign, TheStatusViewsChooseTheClientsNotTheAssociates)
{
    TBarMenuFilterManager filters;
    auto *status = TBarMenuFilterView_CustomerStatus::AddHidden(&filters);
    auto *prospect = TBarMenuFilterView_ProspectStatus::AddHidden(&filters);
    EXPECT_EQ(Names(nullptr, nullptr), QStringList({"A", "B", "C", "D"}));
    // Client 3 is deleted, so D drops out; B stays, because the view looks at the client and not
    // at ASSOC_DELETED.
    status->SetFilterValue(csfNonDeleted, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Names(status, nullptr), QStringList({"A", "B", "C"})) << "deleted associates stay for the screen";
    // Both views now apply together: C goes with its prospect client 2, and only the associates of
    // client 1 remain.
    prospect->SetFilterValue(psfIsNotProspect, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Names(status, prospect), QStringList({"A", "B"}));
}

} // namespace
