/*
 * Checks how a grid's columns are arranged, looked up and read, and how their layout travels
 * through a byte stream. The fixture gives each of its tests a fresh frame, with helpers that
 * build layout bytes by hand, feed them to the column manager and list the resulting order. Saved
 * layouts are compared with hand-written bytes and loaded into a second frame, while hand-built
 * ones probe placement, older versions and damaged data. The remaining tests cover column groups,
 * the mappers from numbers to column names and the headers for False and True.
 */
#include "GridTestSupport.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "gui/columns/ClassYesOnlyStatus.h"
#include "gui/grids/ClassGridViewColumnMapperManager.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class ColumnManagerTest : public testing::Test, public TGridFixture
{
protected:
    TGridViewColumnManager *Manager() const { return Frame->ColumnManager(); }
    TGridTableView *View() const { return Frame->GetTableView(); }

    // Builds a stream in the order the manager reads it: version, number of grouped columns (0
    // here), number of records, the records, then the tail. Each header number takes four bytes,
    // so the record count starts at byte 8, where a later test changes it.
    static QByteArray Layout(
        qint32 AVersion, const std::vector<TGridColumnLayout> &ARecords, const QByteArray &ATail = {})
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        StreamWriteLE<qint32>(buffer, AVersion);
        StreamWriteLE<qint32>(buffer, 0);
        StreamWriteLE<qint32>(buffer, qint32(ARecords.size()));
        for (const TGridColumnLayout &record : ARecords)
            record.SaveTo(buffer);
        buffer.write(ATail);
        return buffer.data();
    }
    void LoadLayout(const QByteArray &ABytes, bool AIsReport = false)
    {
        // QBuffer needs a modifiable array that outlives it, hence the local copy declared before
        // the buffer.
        QByteArray bytes = ABytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Manager()->LoadLayoutFromStream(buffer, AIsReport, QStringLiteral("View Tasks"));
    }
    // Hidden columns are listed as well, so the result shows the position of every column in the
    // view.
    QStringList Order() const
    {
        QStringList names;
        for (int i = 0; i < View()->ColumnCount(); ++i)
            names.append(View()->Column(i)->Name);
        return names;
    }
};

// Only these four members are set; grouping and sorting keep the defaults of TGridColumnLayout.
TGridColumnLayout Record(const char *AName, qint32 AIndex, bool AVisible = true, qint32 AWidth = 60)
{
    TGridColumnLayout record;
    record.Name = QString::fromLatin1(AName);
    record.Index = AIndex;
    record.Width = AWidth;
    record.Visible = AVisible;
    return record;
}

} // namespace

TEST_F(ColumnManagerTest, TheLayoutStreamIsWrittenByteForByte)
{
    View()->SetGroupIndex(Column("CITY"), 0);
    View()->SetSortOrder(Column("NAME"), soDescending);
    Column("AMOUNT")->Width = 90;
    // Width was assigned directly on the column, so the view is told about the change before the
    // layout is saved.
    View()->NotifyColumnsChanged();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Manager()->SaveLayoutToStream(buffer);
    const QByteArray bytes = buffer.data();

    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    StreamWriteLE<qint32>(expected, 2);
    StreamWriteLE<qint32>(expected, 1); // one grouped column
    StreamWriteLE<qint32>(expected, 5);
    // Gives the saved state column by column: -1 stands for not grouped or not sorted, and 2 is
    // the stored form of the descending order set on NAME.
    const struct {
        const char *Name;
        qint32 Index, Group, SortIndex, Width;
        quint8 Visible;
        qint32 SortOrder;
    } records[] = {
        {"ID", 0, -1, -1, 50, 0, 0},
        {"NAME", 1, -1, 0, 120, 1, 2},
        {"CITY", 2, 0, -1, 100, 1, 0},
        {"AMOUNT", 3, -1, -1, 90, 1, 0},
        {"SECRET", 4, -1, -1, 80, 0, 0},
    };
    for (const auto &r : records) {
        const QString name = QString::fromLatin1(r.Name);
        // The length prefix counts bytes, two for each UTF-16 unit, so "ID" is written as 4. Its
        // whole record then takes 29 bytes: 4 for the length, 4 for the text, 16 for the four
        // numbers, 1 for visibility and 4 for the sort order.
        StreamWriteLE<quint32>(expected, quint32(name.size() * 2));
        for (QChar c : name)
            StreamWriteLE<quint16>(expected, c.unicode());
        for (qint32 v : {r.Index, r.Group, r.SortIndex, r.Width})
            StreamWriteLE<qint32>(expected, v);
        StreamWriteLE<quint8>(expected, r.Visible);
        StreamWriteLE<qint32>(expected, r.SortOrder);
    }
    // Only the start is compared, because the filter data comes after the records and is not
    // rebuilt by hand.
    EXPECT_EQ(bytes.left(expected.data().size()), expected.data());
    EXPECT_GT(bytes.size(), expected.data().size()) << "the filter follows the records";

    // Read back into a fresh frame: same columns, grouping, sorting, widths and bytes.
    TGridFixture other;
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    other.Frame->ColumnManager()->LoadLayoutFromStream(in, false, QString());
    EXPECT_EQ(other.Column("CITY")->GroupIndex, 0);
    EXPECT_EQ(other.Column("NAME")->SortOrder, soDescending);
    EXPECT_EQ(other.Column("AMOUNT")->Width, 90);
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    other.Frame->ColumnManager()->SaveLayoutToStream(again);
    // Equal bytes after a load and a second save show that nothing is lost on the way, the filter
    // part included.
    EXPECT_EQ(again.data(), bytes);
}

TEST_F(ColumnManagerTest, ASearchFilterInsideTheStreamReadsBack)
{
    Frame->SetSearchText(QStringLiteral("50%"));
    Frame->ApplySearch();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Manager()->SaveLayoutToStream(buffer);
    TGridFixture other;
    QByteArray copy = buffer.data();
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    other.Frame->ColumnManager()->LoadLayoutFromStream(in, false, QString());
    // A search is stored as a tree: the root holds one list, and that list holds the single
    // conditions. The counts are asserted before each cast, since the static casts rely on this
    // shape.
    const TGridFilterCriteriaItemList *root = other.Frame->GetFilter()->Root();
    ASSERT_EQ(root->Count(), 1);
    const auto *list = static_cast<const TGridFilterCriteriaItemList *>(root->Items(0));
    ASSERT_EQ(list->Count(), 2);
    const auto *item = static_cast<const TGridFilterCriteriaItem *>(list->Items(0));
    // The condition must point to the column of the frame that loaded it, found again there, and
    // not to the one it was saved from.
    EXPECT_EQ(item->ItemLink(), other.Column("NAME"));
    EXPECT_EQ(item->Value().ToString(), QStringLiteral("50%"));
    EXPECT_EQ(item->DisplayValue(), QStringLiteral("\"50%\""));
}

TEST_F(ColumnManagerTest, PlacementSkipsUnknownNamesAndKeepsUnnamedColumnsBehind)
{
    // CITY and AMOUNT share stored position 0: stream order decides; "GONE" is not a column any more;
    // NAME is not named and keeps its visibility behind them.
    LoadLayout(Layout(2, {Record("GONE", 0), Record("AMOUNT", 0), Record("CITY", 0), Record("ID", 7, true)}));
    // AMOUNT precedes CITY because both have position 0 and AMOUNT comes first in the stream.
    // Position 7 lies beyond the five columns, so ID simply follows them, and the unnamed NAME and
    // SECRET come last.
    EXPECT_EQ(Order(), (QStringList {"AMOUNT", "CITY", "ID", "NAME", "SECRET"}));
    EXPECT_TRUE(Column("NAME")->Visible);
    EXPECT_FALSE(Column("ID")->Visible) << "a stored layout never shows a system column";
}

TEST_F(ColumnManagerTest, AVersionOneLayoutReadsAFilterOnlyForAReport)
{
    // A second frame supplies real filter bytes, which are then attached to a version 1 layout.
    // The frame under test starts without a filter.
    TGridFixture source;
    source.Frame->SetSearchText(QStringLiteral("x"));
    source.Frame->ApplySearch();
    QBuffer filter;
    filter.open(QIODevice::WriteOnly);
    source.Frame->GetFilter()->SaveToStream(filter);
    const QByteArray stream = Layout(1, {Record("NAME", 0)}, filter.data());

    // The load that must ignore the filter has to come first; after the report load the frame has
    // a filter, and a count of 0 could no longer be expected.
    LoadLayout(stream, false);
    EXPECT_EQ(Frame->GetFilter()->Root()->Count(), 0);
    LoadLayout(stream, true);
    EXPECT_EQ(Frame->GetFilter()->Root()->Count(), 1);
}

TEST_F(ColumnManagerTest, DamagedAndForeignStreams)
{
    QByteArray truncated = Layout(2, {Record("NAME", 0)});
    // A record ends with the four-byte sort order, so cutting three bytes leaves it incomplete and
    // the read runs out of data.
    truncated.chop(3);
    EXPECT_THROW(LoadLayout(truncated), EStreamError);
    QByteArray oddText = Layout(2, {});
    // Byte 8 is the low byte of the little-endian record count, so this turns 0 into 1 without
    // rebuilding the header.
    oddText[8] = 1; // one record whose text has an odd byte count
    // The size is passed explicitly because the literal contains zero bytes, which would otherwise
    // end it early. The text claims 3 bytes, which cannot be whole UTF-16 units.
    oddText += QByteArray("\x03\x00\x00\x00xyz", 7);
    EXPECT_THROW(LoadLayout(oddText), EStreamError);

    const QStringList before = Order();
    QByteArray legacy("\x06\x0AView Tasks\x01\x02", 14); // the grid's older numbered form
    // This stream has to be passed over quietly, with no exception and no column moved, unlike the
    // damaged ones above.
    LoadLayout(legacy);
    EXPECT_EQ(Order(), before);
}

TEST_F(ColumnManagerTest, ColumnsByName)
{
    // The column exists already, so the call hands back the same grid column and applies the
    // requested visibility to it instead of creating a second one.
    EXPECT_EQ(Manager()
                  ->AddColumnByVisibility(Behaviors.GetColumnBehavior(QStringLiteral("NAME")), gvcvHidden, {})
                  ->GridColumn,
        Column("NAME"));
    EXPECT_FALSE(Column("NAME")->Visible);
    const auto message = ErrorMessage;
    // The second catalogue yields a behavior with the same name but a separate object, and a
    // matching name alone is not enough for AddColumn to accept it.
    TGridViewColumnBehaviorManager otherCatalogue(2);
    PGridViewColumnBehavior impostor = otherCatalogue.AddColumnBehavior(QStringLiteral("NAME"));
    impostor->Init(TGridValueType::String, QStringLiteral("Name"), 10, false);
    EXPECT_EQ(message([&] { Manager()->AddColumn(impostor, {}, {}); }),
        QStringLiteral("The new column \"NAME\" has a different behavior than the old column"));
    EXPECT_EQ(message([&] { Manager()->CreateColumn(QStringLiteral("NOPE"), gvcvVisible, {}); }),
        QStringLiteral("Column name \"NOPE\" not found in ColumnBehaviorManager"));
    EXPECT_EQ(
        message([&] { Manager()->GetColumn(QStringLiteral("NOPE")); }), QStringLiteral("Column not found: \"NOPE\""));
    EXPECT_EQ(message([&] { GridViewColumnDefaults(3); }),
        QStringLiteral("Invalid visibility value in TGridViewColumnManager.VR"));
    // Passing false turns a missing column into a null result, where GetColumn above raises.
    EXPECT_EQ(Manager()->GetColumnBehavior(QStringLiteral("NOPE"), false), nullptr);
    EXPECT_TRUE(Manager()->DeleteColumn(QStringLiteral("SECRET")));
    EXPECT_FALSE(Manager()->HasColumn(QStringLiteral("SECRET")));
    EXPECT_FALSE(Manager()->DeleteColumn(QStringLiteral("SECRET")));
}

TEST_F(ColumnManagerTest, ValueGetters)
{
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 2.5}});
    // The appended record has no values, so its cells are Null, while record 0 is the loaded row.
    // The getters are compared on both.
    const int record = Frame->GetDataController()->AppendRecord();
    PGVCColumn id = Manager()->GetColumnBehavior(QStringLiteral("ID"));
    PGVCColumn amount = Manager()->GetColumnBehavior(QStringLiteral("AMOUNT"));
    EXPECT_EQ(id->GetValueAsInt64(0), 1);
    EXPECT_EQ(id->GetValueAsInt64(record), 0) << "Null reads as 0";
    EXPECT_EQ(amount->GetValueAsCurrency(0), Currency::FromDouble(2.5));
    EXPECT_FALSE(id->GetValueAsBoolean(record));
    // Replaces the Null with a real 0, so the False below comes from the value and not from its
    // absence.
    Frame->GetDataController()->SetValue(record, Column("ID")->ItemIndex, Variant(qint32(0)));
    EXPECT_FALSE(id->GetValueAsBoolean(record)) << "a value equal to False";
    Frame->GetDataController()->SetValue(record, Column("NAME")->ItemIndex, Variant(QStringLiteral("t")));
    EXPECT_THROW(Manager()->GetColumnBehavior(QStringLiteral("NAME"))->GetValueAsCurrency(record), Exception);
}

TEST_F(ColumnManagerTest, ACellWhoseValueRoutineRaisesShowsEmpty)
{
    // The handler is installed before the load, because that is when the cell values are worked
    // out. Its exception must cost only the CITY cell: both rows still arrive with their names.
    Behaviors.GetColumnBehavior(QStringLiteral("CITY"))
        ->InitHandlers([](const IGridViewColumnRow &) -> Variant { throw Exception(QStringLiteral("no city")); }, {});
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}, {2, QStringLiteral("b"), QStringLiteral("y"), 0}});
    EXPECT_EQ(Names(), (QStringList {"a", "b"}));
    EXPECT_TRUE(Frame->GetDataController()->GetValue(1, Column("CITY")->ItemIndex).IsNull());
}

TEST(ColumnGroupTest, GroupsDeclaredTwiceUnknownNamesAndAdjusting)
{
    TGridFixture fixture;
    // The code is already in use, so the existing group comes back with its five columns. Adding
    // NAME again and a name missing from the catalogue leaves the count at 5.
    TGridViewColumnGroup *again = fixture.Groups.CreateGroup(TGridFixture::GroupCode, 2);
    again->AddColumn(QStringLiteral("NAME"), gvcvHidden); // already there: keeps its first defaults
    again->AddColumn(QStringLiteral("NOT_CATALOGUED"), gvcvVisible);
    EXPECT_EQ(again->ColumnCount(), 5);

    TGridViewColumnGroup *fixed = fixture.Groups.CreateGroup(8, 3);
    // Between these two calls the order of the AddColumn calls sets the column order, so AMOUNT
    // goes to position 0 and NAME to 1, the reverse of their usual order.
    fixed->BeginAdjustingColumnOrder();
    fixed->AddColumn(QStringLiteral("AMOUNT"), gvcvVisible);
    fixed->AddColumn(QStringLiteral("NAME"), gvcvHidden);
    fixed->EndAdjustingColumnOrder();
    fixture.Frame->AdjustColumns(8);
    TGridTableView *view = fixture.Frame->GetTableView();
    EXPECT_EQ(view->IndexOf(fixture.Column("AMOUNT")), 0);
    EXPECT_EQ(view->IndexOf(fixture.Column("NAME")), 1);
    EXPECT_FALSE(fixture.Column("NAME")->Visible);
    EXPECT_TRUE(fixture.Column("CITY")->Visible) << "a column the group does not name keeps its visibility";
    // The manager's own column list must follow the new order too, not just the view.
    EXPECT_EQ(fixture.Frame->ColumnManager()->Columns().front()->GridColumn, fixture.Column("AMOUNT"));
}

TEST(ColumnMapperTest, TheFourViewsAndTheirEmptyNumbers)
{
    EXPECT_EQ(TGridViewColumnMapperManager::GetMappers().size(), 4);
    TGridViewColumnMapper *tasks = TGridViewColumnMapperManager::GetMapper("View Tasks");
    TGridViewColumnMapper *dashboard = TGridViewColumnMapperManager::GetMapper("Dashboard Tasks");
    EXPECT_EQ(tasks->Count(), 116);
    EXPECT_EQ(dashboard->Pairs(), tasks->Pairs());
    EXPECT_EQ(tasks->GetName(1), QStringLiteral("TaskAlert"));
    EXPECT_EQ(tasks->GetName(114), QStringLiteral("MasterGroup"));
    // These numbers are known but have no name, so they give an empty string. That differs from
    // 117, one past the last entry, which raises.
    for (qint64 empty : {35, 111, 112, 113, 115, 116})
        EXPECT_TRUE(tasks->GetName(empty).isEmpty()) << empty;
    TGridViewColumnMapper *projects = TGridViewColumnMapperManager::GetMapper("View Projects");
    EXPECT_EQ(projects->Count(), 93);
    EXPECT_TRUE(projects->GetName(69).isEmpty());
    EXPECT_EQ(projects->GetName(93), QStringLiteral("MasterGroup"));
    // View names are matched with case, so the lower-case form of a known name raises.
    EXPECT_THROW(TGridViewColumnMapperManager::GetMapper("view tasks"), Exception);
    EXPECT_THROW(tasks->GetName(117), Exception);
}

TEST(YesOnlyStatusTest, FalseAndTrueHeadersOnly)
{
    TdmYesOnlyStatus *module = TScreenTipRepositoryDataModule::GetDataModule<TdmYesOnlyStatus>();
    // Asserted and not merely expected, because the next lines read items 0 and 1. The items stand
    // in the order of the boolean values, False at 0 and True at 1.
    ASSERT_EQ(module->strRepository.Count(), 2);
    EXPECT_EQ(module->strRepository.Item(0).Header.Text, QStringLiteral("False"));
    EXPECT_EQ(module->strRepository.Item(1).Header.Text, QStringLiteral("True"));
    EXPECT_FALSE(module->ShowDescriptions());
}
