/*
 * Covers the records that describe grid columns: how each reads its value from a row, which fields
 * it depends on, and how it sets up a real column. The manager hands out one record per column
 * name, and the Init routines fill that record and return it, so calls can be chained. Order
 * matters in such a chain, because Init clears the convertor and footer that later calls set.
 * SetGridColumnBehavior finally copies the record to a grid column and enters or removes that
 * column in the screen-tip manager. Rows are fakes with named fields, so no database is needed.
 */
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/ClassScreenTipRepositoryDataModule.h"
#include "gui/GridViewColumnScreenTipManager.h"
#include "gui/grids/tests/GridTestSupport.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// A row of named values; a missing or null field gives the default, as the row model does.
using TFakeRow = bcv::test::TFieldRow;

// A module with a single tip, so that value 0 is the one value with a hint. Q_OBJECT in a source
// file is the reason for the .moc include at the end.
class TTips : public TScreenTipRepositoryDataModule
{
    Q_OBJECT
public:
    TTips() { strRepository.Add({{QStringLiteral("On"), QPixmap()}, {QStringLiteral("It is on."), QPixmap()}}); }
    bool ShowDescriptions() const override { return false; }
};

} // namespace

TEST(GridViewColumnBehaviorTest, TypedGettersReadTheFieldOfTheColumnNameOrTheirDefault)
{
    // The field names equal the column names used below, since a getter looks up its field by
    // ColumnName. The value 1 << 40 does not fit in 32 bits, so a getter that cut it short would
    // be noticed.
    const TFakeRow row({{"S", Variant(QStringLiteral("text"))}, {"L", Variant(qint64(1) << 40)},
        {"I", Variant(qint32(-7))}, {"B", Variant(true)}, {"C", Variant(Currency::FromRaw(12345))}, {"F", Variant(2.5)},
        {"D", Variant::FromDateTime(45000.25)}, {"V", Variant(qint32(3))}});
    // With no fields at all, each typed getter has to fall back on the default of its type. Only
    // the Variant type has Null as its default.
    const TFakeRow empty({});
    const struct {
        const char *Name;
        TGridValueType Type;
        Variant Present;
        Variant Missing;
    } cases[] = {
        {"S", TGridValueType::String, Variant(QStringLiteral("text")), Variant(QString())},
        {"L", TGridValueType::LargeInt, Variant(qint64(1) << 40), Variant(qint64(0))},
        {"I", TGridValueType::Integer, Variant(qint32(-7)), Variant(qint32(0))},
        {"B", TGridValueType::Boolean, Variant(true), Variant(false)},
        {"C", TGridValueType::Currency, Variant(Currency::FromRaw(12345)), Variant(Currency {})},
        {"F", TGridValueType::Float, Variant(2.5), Variant(0.0)},
        {"D", TGridValueType::DateTime, Variant::FromDateTime(45000.25), Variant::FromDateTime(0)},
        {"V", TGridValueType::Variant, Variant(qint32(3)), Variant::Null()},
    };
    TGridViewColumnBehaviorManager manager(16);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        PGridViewColumnBehavior b
            = manager.AddColumnBehavior(QString::fromLatin1(c.Name))->Init(c.Type, QStringLiteral("Caption"), 80, true);
        EXPECT_EQ(b->ValueOf(row), c.Present);
        EXPECT_EQ(b->ValueOf(empty), c.Missing);
        // The short form of Init takes no alignment and leaves the choice to the value type.
        EXPECT_TRUE(b->AutoAlign);

        // The same record is set up a second time, now read-only. The row still holds the field,
        // so Null shows that the earlier getter was replaced.
        b->Init(c.Type, QStringLiteral("Caption"), taLeftJustify, QString(), 80, true, true);
        EXPECT_TRUE(b->ValueOf(row).IsNull()) << "read-only columns read Null";
    }
}

TEST(GridViewColumnBehaviorTest, InitRoutinesSetTheirFieldsAndChain)
{
    TGridViewColumnBehaviorManager manager(4);
    int convertorCalls = 0;
    // Init comes first because it resets the convertor and the footer; placed later in the chain,
    // it would wipe out what the others had set.
    PGridViewColumnBehavior b = manager.AddColumnBehavior("Total")
                                    ->Init(TGridValueType::Currency, "Total", taRightJustify, "0.00", 90, false, false)
                                    ->InitFooter(TGridSummaryKind::Sum, "Sum: 0.00", "0.00")
                                    ->InitHandlers(
                                        [&](const IGridViewColumnRow &) {
                                            ++convertorCalls;
                                            return Variant(qint32(42));
                                        },
                                        nullptr)
                                    ->InitBestFitMaxWidth(200);
    // The row is empty, so 42 can come only from the convertor. It is returned as it is, an
    // integer, although the column's type is Currency.
    EXPECT_EQ(b->ValueOf(TFakeRow({})), Variant(qint32(42)));
    EXPECT_EQ(b->FooterKind, TGridSummaryKind::Sum);
    EXPECT_EQ(b->BestFitMaxWidth, 200);

    // A custom field keeps reading through its convertor.
    b->UpdateCustomField(TGridValueType::String, "Custom", 120, true);
    EXPECT_EQ(b->ValueOf(TFakeRow({})), Variant(qint32(42)));
    // One call for each ValueOf so far: values are computed anew and not kept.
    EXPECT_EQ(convertorCalls, 2);
    EXPECT_TRUE(b->AutoAlign);
    EXPECT_EQ(b->FooterKind, TGridSummaryKind::None);

    // Init clears the convertor, footer and custom field but keeps the SQL builder and dependency.
    b->InitSqlValueBuilder([](const IGridViewColumnRow &) { return QStringLiteral("SELECT 1"); });
    b->InitCustomField(5, 7, "CLIENT_ID");
    b->Init(TGridValueType::Integer, "Total", 90, false);
    EXPECT_FALSE(b->ValueConvertor);
    EXPECT_TRUE(b->ValueSqlBuilder);
    EXPECT_EQ(b->CustomFieldTemplateID, 0);
    EXPECT_TRUE(b->CustomFieldEntityIdFieldName.isEmpty());

    try {
        // A column needs a real value type, so None is refused with an exception rather than
        // leaving a record without a getter.
        b->Init(TGridValueType::None, "Broken", 10, false);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unhandled value type class in TGridViewColumnBehavior.Init"));
    }
}

TEST(GridViewColumnBehaviorTest, ManagerKeepsOneRecordPerNameInOrderOfAddition)
{
    TGridViewColumnBehaviorManager manager(4);
    PGridViewColumnBehavior first = manager.AddColumnBehavior("A")->Init(TGridValueType::String, "Alpha", 50, true);
    manager.AddColumnBehavior("B")->Init(TGridValueType::String, "Beta", 50, true);
    // Adding a known name gives back the same record, so one column can be set up from several
    // places without losing earlier settings.
    EXPECT_EQ(manager.AddColumnBehavior("A"), first);
    EXPECT_EQ(first->Caption, QStringLiteral("Alpha")) << "an existing record is returned unchanged";
    EXPECT_EQ(manager.GetColumnBehavior("B")->ColumnName, QStringLiteral("B"));
    // An unknown name gives a null pointer, which callers must check before they use the result.
    EXPECT_EQ(manager.GetColumnBehavior("Z"), nullptr);
    EXPECT_TRUE(manager.AddColumnBehavior("C")->ValueOf(TFakeRow({})).IsNull()) << "a record no Init set up";
    // The result tells whether a record was removed, so deleting the same name twice is harmless
    // and gives false.
    EXPECT_TRUE(manager.DeleteColumnBehavior("B"));
    EXPECT_FALSE(manager.DeleteColumnBehavior("B"));
    QStringList order;
    manager.Iterate([&](TGridViewColumnBehavior &b) { order.append(b.ColumnName); });
    EXPECT_EQ(order, QStringList({"A", "C"}));
    // Added after B was deleted: nothing of B, such as its caption Beta, may show up in the new
    // record.
    EXPECT_TRUE(manager.AddColumnBehavior("D")->Caption.isEmpty()) << "a new record starts empty";
    // The pointer from the first AddColumnBehavior is still in use here, after three additions and
    // a deletion. Callers may hold such pointers as long as their own record is not deleted.
    EXPECT_EQ(first->Caption, QStringLiteral("Alpha")) << "records stay put when others go";
}

TEST(GridViewColumnBehaviorTest, DependenciesNameTheFieldsOfEachColumnOnce)
{
    TGridViewColumnBehaviorManager manager(4);
    // Without a dependency handler a column depends on the field of its own name.
    manager.AddColumnBehavior("NAME")->Init(TGridValueType::String, "Name", 100, true);
    manager.AddColumnBehavior("FULL")
        ->Init(TGridValueType::String, "Full", 100, true)
        ->InitHandlers([](const IGridViewColumnRow &) { return Variant(); },
            [](TSQL_Core *) {
                // The handler's list replaces the column's own name, so FULL itself does not
                // appear among the fields.
                return QStringList({"FIRST", "LAST"});
            });
    manager.AddColumnBehavior("INITIALS")
        ->Init(TGridValueType::String, "Initials", 40, false)
        ->InitHandlers([](const IGridViewColumnRow &) { return Variant(); },
            [](TSQL_Core *) {
                return QStringList({"LAST", "FIRST", "MIDDLE"});
            });
    const auto dependencies = manager.CreateColumnDependencyDictionary(nullptr);
    EXPECT_EQ(dependencies->GetColumnDependencyArray({"NAME"}), QStringList({"NAME"}));
    // Each field once; within a column the dictionary visits the entry added last first.
    EXPECT_EQ(dependencies->GetColumnDependencyArray({"FULL", "UNKNOWN", "INITIALS", "NAME"}),
        QStringList({"LAST", "FIRST", "MIDDLE", "NAME"}));
    EXPECT_TRUE(dependencies->GetColumnDependencyArray({}).isEmpty());

    // An exception in one column's handler passes through to the caller, so no half-filled
    // dictionary is returned.
    manager.AddColumnBehavior("BAD")->InitHandlers(
        nullptr, [](TSQL_Core *) -> QStringList { throw Exception(QStringLiteral("no connection")); });
    EXPECT_THROW(manager.CreateColumnDependencyDictionary(nullptr), Exception);
}

TEST(GridViewColumnBehaviorTest, SetGridColumnBehaviorChoosesTheEditorByTypeAndFormat)
{
    TTips *tips = TScreenTipRepositoryDataModule::GetDataModule<TTips>();
    // Currency and Float end up on the right whatever alignment was asked for. An Integer asked to
    // be left goes right through AutoAlign, while Id, without it, stays centred. For Boolean the
    // format names the editor, and YesNo gives plain text.
    const struct {
        const char *Name;
        TGridValueType Type;
        TAlignment Alignment;
        const char *Format;
        bool AutoAlign;
        TGridEditorKind Editor;
        Qt::Alignment Aligned;
    } cases[] = {
        {"Money", TGridValueType::Currency, taLeftJustify, "0.00", false, TGridEditorKind::Currency, Qt::AlignRight},
        {"Ratio", TGridValueType::Float, taCenter, "", false, TGridEditorKind::Currency, Qt::AlignRight},
        {"Count", TGridValueType::Integer, taLeftJustify, "", true, TGridEditorKind::Text, Qt::AlignRight},
        {"Id", TGridValueType::LargeInt, taCenter, "", false, TGridEditorKind::Text, Qt::AlignHCenter},
        {"Active", TGridValueType::Boolean, taLeftJustify, "ToggleSwitch", false, TGridEditorKind::ToggleSwitch,
            Qt::AlignLeft},
        {"Done", TGridValueType::Boolean, taLeftJustify, "CheckBox", false, TGridEditorKind::CheckBox, Qt::AlignLeft},
        {"Flag", TGridValueType::Boolean, taRightJustify, "YesNo", false, TGridEditorKind::Text, Qt::AlignRight},
    };
    TGridViewColumnScreenTipManager screenTips;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TGridViewColumnBehavior b;
        b.ColumnName = QString::fromLatin1(c.Name);
        b.Init(c.Type, QStringLiteral("Cap"), c.Alignment, QString::fromLatin1(c.Format), 77, false, false);
        // Assigned after Init, so that the value from the table counts whatever Init has left in
        // the field.
        b.AutoAlign = c.AutoAlign;
        b.InitFooter(TGridSummaryKind::Count, QStringLiteral("n=0"), QStringLiteral("g=0"));
        TGridColumn column;
        // Differs from the behaviour's width of 77, so the check below can tell a kept width from
        // an applied one.
        column.Width = 10;
        b.SetGridColumnBehavior(&screenTips, column, false);
        EXPECT_EQ(column.Width, 10) << "width kept unless asked";
        EXPECT_EQ(column.Name, QString::fromLatin1(c.Name));
        EXPECT_EQ(column.ValueType, c.Type);
        EXPECT_EQ(column.Properties.Kind, c.Editor);
        EXPECT_EQ(column.Properties.Alignment, c.Aligned);
        EXPECT_EQ(column.FooterSummary.Kind, TGridSummaryKind::Count);
        EXPECT_EQ(column.GroupFooterSummary.Format, QStringLiteral("g=0"));
        // The footer follows the alignment worked out for the cells, not the one passed to Init.
        EXPECT_EQ(column.FooterSummary.Alignment, c.Aligned);
    }
    TGridViewColumnBehavior toggle;
    toggle.Init(TGridValueType::Boolean, "On", taLeftJustify, "ToggleSwitch", 40, false, false);
    TGridColumn toggleColumn;
    // A null screen-tip manager is accepted for a column without tips. The last argument, true, is
    // what applies the width of 40.
    toggle.SetGridColumnBehavior(nullptr, toggleColumn, true);
    EXPECT_EQ(toggleColumn.Width, 40);
    EXPECT_TRUE(toggleColumn.Properties.ImmediatePost);
    EXPECT_EQ(toggleColumn.Properties.CheckedText, QStringLiteral("Yes"));
    EXPECT_EQ(toggleColumn.Properties.UncheckedText, QStringLiteral("No"));

    // A screen-tip column joins the manager; without a caption its header is centred and the
    // minimum width becomes the best-fit maximum.
    TGridViewColumnBehavior status;
    status.ColumnName = QStringLiteral("Status");
    status.Init(QString(), 24, tips);
    TGridColumn statusColumn;
    status.SetGridColumnBehavior(&screenTips, statusColumn, true);
    EXPECT_EQ(statusColumn.Properties.Kind, TGridEditorKind::ImageComboBox);
    EXPECT_EQ(statusColumn.MinWidth, 24);
    // The column's address is the key in the manager, and the cell value is the index of the tip.
    EXPECT_EQ(screenTips.GetHintText(&statusColumn, Variant(qint32(0))), QStringLiteral("It is on."));
    // Applying a plain behaviour to the same column takes it out of the manager.
    TGridViewColumnBehavior plain;
    plain.Init(TGridValueType::String, "Plain", 50, true);
    // It has to be the same screen-tip manager as before, since that is where the column is
    // entered. Without the removal the plain column would go on showing hints of the old module.
    plain.SetGridColumnBehavior(&screenTips, statusColumn, true);
    EXPECT_TRUE(screenTips.GetHintText(&statusColumn, Variant(qint32(0))).isEmpty());
}

#include "ClassGridViewColumnBehaviorManagerTest.moc"
