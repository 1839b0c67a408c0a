// The two project counts of the client and recurrence filters, run by the projects controller on the
// real server: open live projects of a client (client 0 included) and every project of a recurrence series.
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class ProjectCounters : public ClientRecordsDatabase
{
protected:
    void RegisterRecords() override
    {
        TDBC_Factory::RegisterClass<TDBC_Projects>();
        ClientRecordsDatabase::RegisterRecords();
    }
    QStringList Tables() const override { return ClientRecordsDatabase::Tables() << QStringLiteral("TT_TICKETS"); }
    void PrepareTables() override
    {
        // Client 5: two open, one closed, one deleted; client 0: two open. Series 40: three, one deleted.
        Exec(
            QStringLiteral("INSERT INTO TT_TICKETS (CUSTOMER_ID, TICKET_CLOSED, TICKET_DELETED, TICKET_RECURRENT_BASE) "
                           "VALUES (5, 0, 0, 40), (5, 0, 0, 40), (5, 1, 0, NULL), (5, 0, 1, 40), (0, 0, 0, NULL), "
                           "(0, 0, 0, 41)"));
    }

    /// The count the projects controller hands the consumer for the query.
    qint64 Count(const TSQL_SelectQueryBuilder &AQuery)
    {
        QList<qint64> counted;
        const TDBC_ValueConsumer consumer = TDBC_ValueConsumer::Keyed(
            this, &counted, [&counted](const Variant &AValue) { counted << AValue.ToInt64(); });
        FindCountController(FA, RecordCountControllerClass(TRecordCount::OpenProjects))
            ->SendToConsumer(consumer, AQuery, {});
        EXPECT_TRUE(RunEventLoopUntil([&] { return !counted.isEmpty(); }, 30000));
        return counted.value(0, -1);
    }
};

TEST_F(ProjectCounters, OpenProjectsOfAClientAndProjectsOfASeries)
{
    TBarMenuFilterManager filters;
    auto *customer = TBarMenuFilterView_CustomerID::AddHidden(&filters);
    auto *series = TBarMenuFilterView_ProjectBaseID::AddHidden(&filters);
    const QString customerColumn = QStringLiteral("[TT_TICKETS].[CUSTOMER_ID]");
    const QString seriesColumn = QStringLiteral("[TICKET_RECURRENT_BASE]");

    customer->SetFilterValue(5, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Count(RecordCountQuery(TRecordCount::OpenProjects, customer, customerColumn)), 2);
    customer->SetFilterValue(0, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Count(RecordCountQuery(TRecordCount::OpenProjects, customer, customerColumn)), 2)
        << "client 0 still counts the projects without a client";
    series->SetFilterValue(40, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Count(RecordCountQuery(TRecordCount::RecurrenceProjects, series, seriesColumn)), 3)
        << "deleted projects of the series count";
}

} // namespace
