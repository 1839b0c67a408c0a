// Ordinal and ID filter views: the SQL condition they add, run on the real server, selects exactly
// the rows their in-memory test accepts; values, notices and the stored form.
#include "gui/inputs/ClassBarMenuFilterView_ID.h"

#include "foundation/files/StreamIo.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/inputs/tests/FilterTestSupport.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Checks ordinal and ID filter views in two ways. FilterViews works without a database and
// compares condition text, change notices and stored bytes of views that its manager owns.
// FilterViewsDb writes the Rows array into a table and demands that a view's SQL condition selects
// the same row numbers its EvaluateValue accepts. The two kinds differ in what stands for all
// items: an ordinal view uses -1 and turns -5 into it, while an ID view uses 0 and keeps -5 as an
// ID.
struct TRow {
    qint64 ID;
    qint64 Kind;
};

// A row's index becomes its ROW_NO. 4294967297 is 2^32 + 1, whose low 32 bits are 1, so a
// comparison cut to 32 bits would confuse it with ID 1. ID 1 occurs twice, so a condition must be
// able to select several rows.
const TRow Rows[] = {
    {1, 0},
    {2, 1},
    {3, 2},
    {-5, -5},
    {4294967297, 1},
    {1, 7},
    {0, -1},
};

/// Visible views (filter ID 1) without a menu, and hidden ones, on one manager.
class FilterViews : public ::testing::Test
{
protected:
    TBarMenuFilterView_Ordinal *Ordinal(qint64 AFilterID = 1)
    {
        // The manager takes ownership, so the returned pointer is valid only as long as the
        // manager keeps the view.
        return Manager.Add(std::make_unique<TBarMenuFilterView_Ordinal>(
            AFilterID, tbgmfUnknown, &Manager, nullptr, 0, nullptr, nullptr));
    }
    TBarMenuFilterView_ID *ID(qint64 AFilterID = 1)
    {
        return Manager.Add(
            std::make_unique<TBarMenuFilterView_ID>(AFilterID, tbgmfUnknown, &Manager, nullptr, 0, nullptr, nullptr));
    }
    /// What the view adds to a builder that already has a condition.
    static QString Where(const TBarMenuFilterView_Ordinal *AView)
    {
        TSQL_SelectQueryBuilder builder;
        // A condition already present shows that the view appends its own with AND and does not
        // replace it.
        builder.WhereSQL = QStringLiteral("(1 = 1)");
        AView->AddWhereCondition(builder, QStringLiteral("KIND"));
        QString text = builder.WhereSQL;
        // Parameter names are replaced by a fixed :p, so the expected text does not depend on how
        // they are generated.
        for (const TSQL_Parameter &parameter : builder.Parameters)
            text.replace(QLatin1Char(':') + parameter.Name, QStringLiteral(":p"));
        return text;
    }
    static QByteArray Stored(TBarMenuFilterView_Ordinal *AView) { return StoredValue(AView); }
    static void Load(TBarMenuFilterView_Ordinal *AView, const QByteArray &ABytes) { LoadValue(AView, ABytes); }
    // Builds the expected stored form: a 4-byte version, then the 8-byte value, both
    // little-endian, 12 bytes in all.
    static QByteArray Record(qint32 AVersion, qint64 AValue)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        StreamWriteLE<qint32>(buffer, AVersion);
        StreamWriteLE<qint64>(buffer, AValue);
        return buffer.data();
    }

    TBarMenuFilterManager Manager;
};

class FilterViewsDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        Exec(QStringLiteral("CREATE TABLE FILTER_ROWS (ROW_NO INT NOT NULL, ITEM_ID BIGINT NOT NULL, KIND BIGINT)"));
        // ROW_NO is the array index, which lets the selected rows be compared with indexes
        // collected in memory.
        for (int i = 0; i < int(std::size(Rows)); ++i)
            Exec(
                QStringLiteral("INSERT INTO FILTER_ROWS VALUES (%1, %2, %3)").arg(i).arg(Rows[i].ID).arg(Rows[i].Kind));
        // Connects only after the settings table and the rows exist.
        FCore.Connect();
    }

    /// The numbers of the rows the view's condition on AField selects.
    QList<int> Selected(const TBarMenuFilterView_Ordinal *AView, const QString &AField)
    {
        return SelectedRows(FCore, QStringLiteral("FILTER_ROWS"),
            [&](TSQL_SelectQueryBuilder &ABuilder) { AView->AddWhereCondition(ABuilder, AField); });
    }

    TSQL_Core FCore {&FSettings, 205};
    TBarMenuFilterManager Manager;
};

} // namespace

TEST_F(FilterViewsDb, TheSqlConditionSelectsWhatTheInMemoryTestAccepts)
{
    // Value 1 selects rows 1 and 4 by KIND, but rows 0 and 5 by ITEM_ID. Value 0 selects row 0 as
    // an ordinal and all seven as an ID; with -5 it is the reverse, all seven as an ordinal and
    // row 3 as an ID. 99 matches no row.
    const qint64 values[] = {-5, -1, 0, 1, 4294967297, 99};
    for (const qint64 value : values) {
        for (const bool isID : {false, true}) {
            std::unique_ptr<TBarMenuFilterView_Ordinal> view;
            if (isID)
                view = std::make_unique<TBarMenuFilterView_ID>(0, tbgmfUnknown, &Manager, nullptr, 0, nullptr, nullptr);
            else
                view = std::make_unique<TBarMenuFilterView_Ordinal>(
                    0, tbgmfUnknown, &Manager, nullptr, 0, nullptr, nullptr);
            view->SetFilterValue(value, TBarMenuFilterView::fceNo);
            const QString field = isID ? QStringLiteral("ITEM_ID") : QStringLiteral("KIND");
            QList<int> accepted;
            for (int i = 0; i < int(std::size(Rows)); ++i)
                if (view->EvaluateValue(isID ? Rows[i].ID : Rows[i].Kind))
                    accepted << i;
            EXPECT_EQ(Selected(view.get(), field), accepted) << (isID ? "ID " : "ordinal ") << value;
        }
    }
}

TEST_F(FilterViews, OrdinalAndIdValuesAndTheirConditions)
{
    TBarMenuFilterView_Ordinal *ordinal = Ordinal(0);
    EXPECT_EQ(ordinal->GetFilterValue(), -1) << "starts on all items";
    ordinal->SetFilterValue(-5, TBarMenuFilterView::fceNo);
    EXPECT_EQ(ordinal->GetFilterValue(), -1);
    EXPECT_EQ(Where(ordinal), QStringLiteral("(1 = 1)"));
    EXPECT_TRUE(ordinal->EvaluateValue(12345));
    // Zero is a real ordinal, so it adds a condition; for the ID view below it means all items and
    // adds none.
    ordinal->SetFilterValue(0, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Where(ordinal), QStringLiteral("(1 = 1) AND ([KIND] = :p)"));
    EXPECT_FALSE(ordinal->EvaluateValue(1));

    TBarMenuFilterView_ID *id = TBarMenuFilterView_ID::AddHidden(&Manager);
    EXPECT_TRUE(id->IsHidden());
    EXPECT_EQ(id->MenuCaption(), QStringLiteral("ID"));
    id->SetFilterValue(-5, TBarMenuFilterView::fceNo);
    EXPECT_EQ(id->GetFilterValue(), -5);
    EXPECT_FALSE(id->EvaluateFilter(5));
    EXPECT_EQ(Where(id), QStringLiteral("(1 = 1) AND ([KIND] = :p)"));
    id->SetFilterValue(0, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Where(id), QStringLiteral("(1 = 1)"));
    EXPECT_TRUE(id->EvaluateFilter(5));
    id->SetFilterValue(4294967297, TBarMenuFilterView::fceNo);
    EXPECT_FALSE(id->EvaluateFilter(1)) << "all 64 bits compared";
}

TEST_F(FilterViews, NoticesFollowTheFireMode)
{
    int notices = 0;
    Manager.SetOnFilterChangeReload(TBarMenuFilterView::TBarFilterChangedEvent([&] { ++notices; }));
    TBarMenuFilterView_ID *hidden = ID(0);
    // A new ID view holds 0, so 7 is a change and gives a notice; the same call again is not and
    // gives none.
    hidden->SetFilterValue(7, TBarMenuFilterView::fceAuto);
    hidden->SetFilterValue(7, TBarMenuFilterView::fceAuto);
    EXPECT_EQ(notices, 1) << "auto notifies a change only";
    // fceYes notifies although the value stays 7, and fceNo stays silent although it changes to 8,
    // so the count rises by one.
    hidden->SetFilterValue(7, TBarMenuFilterView::fceYes);
    hidden->SetFilterValue(8, TBarMenuFilterView::fceNo);
    EXPECT_EQ(notices, 2);

    TBarMenuFilterView_ID *visible = ID(1);
    visible->SetFilterValue(3, TBarMenuFilterView::fceAuto);
    EXPECT_EQ(notices, 2) << "a view without its menu notifies only when told to";
    EXPECT_EQ(visible->GetFilterValue(), 3);
    visible->SetFilterValue(3, TBarMenuFilterView::fceYes);
    EXPECT_EQ(notices, 3);
}

TEST_F(FilterViews, StoredValuesAndDamagedStreams)
{
    TBarMenuFilterView_Ordinal *ordinal = Ordinal();
    TBarMenuFilterView_ID *id = ID();
    EXPECT_EQ(Stored(ordinal), Record(1, -1));
    // In memory an ID view holds 0 for all items but stores -1; loading turns that -1 back into 0,
    // as checked below.
    EXPECT_EQ(Stored(id), Record(1, -1)) << "no record is stored as -1";
    id->SetFilterValue(-7, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Stored(id), Record(1, -7));

    // Loading starts at the version, so these records lack the 13-byte common header, which Stored
    // cuts off as well.
    Load(ordinal, Record(1, -1));
    Load(id, Record(1, -1));
    EXPECT_EQ(ordinal->GetFilterValue(), -1);
    EXPECT_EQ(id->GetFilterValue(), 0);
    Load(ordinal, Record(1, 4294967297));
    EXPECT_EQ(ordinal->GetFilterValue(), 4294967297);

    // The value keeps what it had before, unlike with a cut record, which resets it.
    Load(ordinal, Record(2, 5));
    EXPECT_EQ(ordinal->GetFilterValue(), 4294967297) << "another version is not read";
    const QByteArray full = Record(1, 5);
    // The lengths cut a 12-byte record before the version, inside it, right after it and one byte
    // before the end of the value.
    for (const int length : {0, 3, 4, 11}) {
        // A value other than 0 is set first, so that the 0 found afterwards must come from the
        // load.
        id->SetFilterValue(9, TBarMenuFilterView::fceNo);
        Load(id, full.left(length));
        EXPECT_EQ(id->GetFilterValue(), 0) << "cut after " << length << " bytes reads as all items";
    }

    ordinal->SetFilterValue(2, TBarMenuFilterView::fceNo);
    ordinal->SetDefaultFilterValue(2);
    EXPECT_TRUE(ordinal->IsDefault());
    ordinal->Store();
    // Reset goes to all items, not to the default of 2; Restore then brings back the value that
    // Store kept.
    ordinal->Reset();
    EXPECT_EQ(ordinal->GetFilterValue(), -1);
    ordinal->Restore();
    EXPECT_EQ(ordinal->GetFilterValue(), 2);
}

TEST_F(FilterViews, AddedByTypeWithADefaultAndAValue)
{
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        TBarMenuFilterViewType(1), TBarMenuFilterView_ID::ViewClass());
    int notices = 0;
    Manager.SetOnFilterChangeReload(TBarMenuFilterView::TBarFilterChangedEvent([&] { ++notices; }));
    TBarMenuFilterView_Ordinal *view = AddOrdinalFilterViewWithDefault(
        &Manager, TBarMenuFilterViewType(1), QStringLiteral("Client"), 7, nullptr, 5, 9, QString());
    // Emptied before the first fatal check, so the global registry is left clean even if that
    // check ends the test.
    TBarMenuFilterViewClassFactory::Clear();
    // The function returns the ordinal base type; the cast shows that the class registered for the
    // type was created.
    ASSERT_NE(dynamic_cast<TBarMenuFilterView_ID *>(view), nullptr);
    EXPECT_EQ(view->MenuCaption(), QStringLiteral("Client"));
    EXPECT_EQ(view->FilterValueDefault(), 5);
    EXPECT_EQ(view->GetFilterValue(), 9);
    EXPECT_FALSE(view->IsDefault());
    EXPECT_EQ(notices, 0) << "set without notice";
    // The value goes from 9 back to the default of 5, and the view counts as default again.
    view->ResetToDefaults();
    EXPECT_TRUE(view->IsDefault());
}
