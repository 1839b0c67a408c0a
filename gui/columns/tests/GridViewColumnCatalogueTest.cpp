/*
 * Pins down the built-in column catalogue: which columns are registered and in what order, the
 * settings each one carries, the grid editor it leads to, and the fields it needs at a given
 * schema version. Many of the tests share one catalogue, built on first use, so a test must not
 * change it; those about failed registration and about the program's own manager work on other
 * managers. Columns are reached by name or by registration order, and the table entries run
 * parallel to that order, which the comparison with the second list relies on.
 */
#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/tests/GridTestSupport.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A catalogue of its own, built as the program builds its one.
struct TCatalogue {
    TGridViewColumnBehaviorManager Manager {500};
    // Points at the behaviors held by Manager, in the order Iterate visits them. The pointers are
    // good for as long as this catalogue lives.
    std::vector<PGridViewColumnBehavior> Ordered;

    TCatalogue()
    {
        AddDefaultColumns(&Manager);
        Manager.Iterate([this](TGridViewColumnBehavior &ABehavior) { Ordered.push_back(&ABehavior); });
    }
    // Uses EXPECT because the fatal ASSERT macros need a function returning void. An unknown name
    // is therefore reported by name and null is returned to the caller.
    PGridViewColumnBehavior operator[](const char *AName) const
    {
        PGridViewColumnBehavior behavior = Manager.GetColumnBehavior(QString::fromLatin1(AName));
        EXPECT_NE(behavior, nullptr) << AName;
        return behavior;
    }
};

const TCatalogue &Catalogue()
{
    // A local static is built on the first call and then reused, so the 806 registrations are done
    // once for all tests that share it.
    static const TCatalogue catalogue;
    return catalogue;
}

} // namespace

TEST(GridViewColumnCatalogueTest, RegistersEveryNameOnceInTheFamilyOrder)
{
    const TCatalogue &c = Catalogue();
    ASSERT_EQ(c.Manager.Count(), 806);
    // Fatal, because the anchors below index this vector by position.
    ASSERT_EQ(c.Ordered.size(), 806u);
    QSet<QString> names;
    for (PGridViewColumnBehavior behavior : c.Ordered)
        names.insert(behavior->ColumnName);
    // A set drops duplicates, so 806 distinct names out of 806 columns means that no name occurs
    // twice.
    EXPECT_EQ(names.size(), 806);

    // Positions count from 1 and mark the first and last column of each family. INVOICE_ID at 143
    // and A_DELETED at 232, for instance, enclose a family of 90 columns. Adding or removing a
    // column shifts every anchor behind it.
    const struct {
        int Position;
        const char *Name;
    } anchors[] = {{1, "OWNER_ID"}, {142, "EmailCampaignCustomerEligibility"}, {143, "INVOICE_ID"}, {232, "A_DELETED"},
        {233, "EE_Attributes"}, {281, "WT_DELETED"}, {282, "TICKET_TYPE_NAME"}, {404, "TICKET_UPDATED_TIMESTAMP_UTC"},
        {405, "TASK_TYPE_NAME"}, {499, "TASK_UPDATED_TIMESTAMP_UTC"}, {500, "EX_ID"}, {551, "EXTERNAL_DOC_VALUE"},
        {552, "CO_DELETED"}, {669, "ServicesProvidedDeletedStatus"}, {670, "DEPOSIT_AMOUNT"},
        {806, "OrgEntityLinkTypeDeletedStatus"}};
    for (const auto &a : anchors)
        EXPECT_EQ(c.Ordered[size_t(a.Position - 1)]->ColumnName, QString::fromLatin1(a.Name)) << a.Position;

    // Names are exact keys.
    EXPECT_EQ(c["EE_Timestamp"]->ValueTypeClass, TGridValueType::String);
    EXPECT_EQ(c["EE_Timestamp"]->Caption, QStringLiteral("Timestamp"));
    EXPECT_TRUE(c["EE_Timestamp"]->ValueDependency);
    // This name differs from the one above in case alone, yet it is a separate column with another
    // type and width. Lookups must therefore stay case-sensitive.
    EXPECT_EQ(c["EE_TIMESTAMP"]->ValueTypeClass, TGridValueType::DateTime);
    EXPECT_EQ(c["EE_TIMESTAMP"]->Width, 1);
    EXPECT_EQ(c.Manager.GetColumnBehavior(QStringLiteral("ee_timestamp")), nullptr);
}

TEST(GridViewColumnCatalogueTest, TypeFormFooterAndRoutineCountsHold)
{
    const TCatalogue &c = Catalogue();
    // Indexing the map creates a missing counter as 0, so a type without columns simply counts as
    // none.
    std::map<TGridValueType, int> types;
    int autoAligned = 0, captionless = 0, captionlessWide = 0, calculated = 0, sums = 0, counts = 0, readOnly = 0,
        bestFit = 0;
    for (PGridViewColumnBehavior b : c.Ordered) {
        ++types[b->ValueTypeClass];
        // The flag adds 0 or 1.
        autoAligned += b->AutoAlign;
        if (b->Caption.isEmpty()) {
            ++captionless;
            // Expected to stay 0: a column without a caption must have width 1.
            captionlessWide += b->Width != 1;
        }
        if (b->ValueDependency) {
            ++calculated;
            // A column with dependencies has to take its value from the convertor; otherwise its
            // declared fields would be fetched for nothing.
            EXPECT_EQ(b->GetValue, &TGridViewColumnBehavior::GetValue_Convert) << b->ColumnName.toStdString();
        }
        sums += b->FooterKind == TGridSummaryKind::Sum;
        counts += b->FooterKind == TGridSummaryKind::Count;
        if (b->ReadOnly) {
            ++readOnly;
            // Read-only columns must use the handler that yields null.
            EXPECT_EQ(b->GetValue, &TGridViewColumnBehavior::GetValue_Null);
        }
        bestFit += b->BestFitMaxWidth != 0;
    }
    // The eight type counts add up to 806, so a new column changes one of them as well as the
    // total.
    EXPECT_EQ(types[TGridValueType::String], 402);
    EXPECT_EQ(types[TGridValueType::LargeInt], 110);
    EXPECT_EQ(types[TGridValueType::Integer], 133);
    EXPECT_EQ(types[TGridValueType::Boolean], 79);
    EXPECT_EQ(types[TGridValueType::Currency], 31);
    EXPECT_EQ(types[TGridValueType::Float], 1);
    EXPECT_EQ(types[TGridValueType::DateTime], 35);
    EXPECT_EQ(types[TGridValueType::Variant], 15);
    EXPECT_EQ(autoAligned, 665);
    EXPECT_EQ(captionless, 253);
    EXPECT_EQ(captionlessWide, 0);
    EXPECT_EQ(calculated, 391);
    EXPECT_EQ(sums, 22);
    EXPECT_EQ(counts, 4);
    EXPECT_EQ(readOnly, 3);
    EXPECT_EQ(bestFit, 74); // the 73 status columns and ProjectStatus

    // Upper-case names are result fields, mixed-case ones mostly calculated.
    int fieldNames = 0, calculatedFieldNames = 0, calculatedOtherNames = 0;
    for (PGridViewColumnBehavior b : c.Ordered) {
        // A name counts as a field name when upper-casing leaves it unchanged: CO_ID does,
        // OfficeName does not.
        const bool fieldName = b->ColumnName == b->ColumnName.toUpper();
        fieldNames += fieldName;
        (fieldName ? calculatedFieldNames : calculatedOtherNames) += bool(b->ValueDependency);
    }
    EXPECT_EQ(fieldNames, 499);
    EXPECT_EQ(calculatedFieldNames, 97);
    // Together with the 97 above this gives the 391 calculated columns counted earlier.
    EXPECT_EQ(calculatedOtherNames, 294);

    std::map<TColumnCatalogueForm, int> forms;
    QStringList builders;
    for (const TColumnCatalogueEntry *entry : GridViewColumnCatalogueEntries()) {
        ++forms[entry->Form];
        // Settings is a set of bit flags, so the builder flag is masked out and not compared as a
        // whole.
        if (entry->Settings & kSqlBuilder)
            builders.append(QString::fromLatin1(entry->Name));
    }
    // The three forms cover all columns: 665 + 68 + 73 = 806. The first figure equals the number
    // of auto-aligned behaviors above, which ties the table entries to what was registered from
    // them.
    EXPECT_EQ(forms[TColumnCatalogueForm::AutoAligned], 665);
    EXPECT_EQ(forms[TColumnCatalogueForm::Formatted], 68);
    EXPECT_EQ(forms[TColumnCatalogueForm::Images], 73);
    EXPECT_EQ(builders, QStringList({"ProblemsCountByProblemTemplate", "ProblemTriggersCountByProblemTemplate"}));
}

TEST(GridViewColumnCatalogueTest, EntriesCarryTheDefaultsOfTheirInitForm)
{
    const TCatalogue &c = Catalogue();
    // The first registered column, and further down the last one, so both ends of the table are
    // looked at.
    PGridViewColumnBehavior first = c["OWNER_ID"];
    EXPECT_EQ(first->ValueTypeClass, TGridValueType::LargeInt);
    EXPECT_TRUE(first->Caption.isEmpty());
    EXPECT_EQ(first->Width, 1);
    EXPECT_TRUE(first->AutoAlign);
    EXPECT_FALSE(first->Searchable);

    PGridViewColumnBehavior last = c["OrgEntityLinkTypeDeletedStatus"];
    EXPECT_EQ(last->ValueTypeClass, TGridValueType::Integer);
    EXPECT_EQ(last->Caption, QStringLiteral("Deleted?"));
    // For this status column the width and the best-fit limit are the same number, while
    // ProjectStatus below has a limit of 200.
    EXPECT_EQ(last->Width, 75);
    EXPECT_EQ(last->BestFitMaxWidth, 75);
    EXPECT_FALSE(last->AutoAlign);
    // Checked before the comparison below, which would also pass if both pointers were null.
    EXPECT_NE(last->ScreenTipRepositoryDataModule, nullptr);
    EXPECT_EQ(last->ScreenTipRepositoryDataModule, FindStatusDataModule(QStringLiteral("TdmDeletedNonDeletedStatus")));
    EXPECT_TRUE(last->ValueDependency);

    // A formatted entry: it states its alignment and display format itself, so automatic alignment
    // is off.
    PGridViewColumnBehavior office = c["CO_ID"];
    EXPECT_EQ(office->HorzAlignment, taRightJustify);
    EXPECT_EQ(office->DisplayFormat, QStringLiteral("0"));
    EXPECT_FALSE(office->AutoAlign);
    EXPECT_TRUE(office->Searchable);

    PGridViewColumnBehavior items = c["II_ID"];
    // A counting column uses the same text for the total and the group footer, unlike the summing
    // columns, whose group footer says Subtotal.
    EXPECT_EQ(items->FooterKind, TGridSummaryKind::Count);
    EXPECT_EQ(items->FooterFormat, QStringLiteral("Records = 0"));
    EXPECT_EQ(items->GroupFooterFormat, QStringLiteral("Records = 0"));

    EXPECT_EQ(c["ProjectStatus"]->BestFitMaxWidth, 200);
    EXPECT_EQ(c["ProjectTaskOwner"]->Caption, QStringLiteral("Project Owner | Task Owner"));
    // This format word is what turns the column into a check box; the editor test below sees the
    // result.
    EXPECT_EQ(c["A_INVOICEABLE"]->DisplayFormat, QStringLiteral("CheckBox"));
    EXPECT_EQ(c["A_INVOICEABLE"]->HorzAlignment, taCenter);

    // A read-only column reads nothing from the row.
    const TFieldRow row {{QStringLiteral("InvoiceAmountToBePaid"), Variant(5.0)}};
    // The row does hold 5.0 under this very name, so null shows that the column did not look at
    // it.
    EXPECT_TRUE(c["InvoiceAmountToBePaid"]->ValueOf(row).IsNull());
    // A plain column, by contrast, returns the field that bears its own name.
    EXPECT_EQ(
        c["USER_LOGIN"]->ValueOf(TFieldRow {{QStringLiteral("USER_LOGIN"), Variant(QStringLiteral("ann"))}}).ToString(),
        QStringLiteral("ann"));
}

TEST(GridViewColumnCatalogueTest, GridColumnsTakeTheEditorTheirEntryImplies)
{
    const TCatalogue &c = Catalogue();
    // Each call applies the behavior to a new grid column, so no setting is left over from the
    // column tested before.
    const auto applied = [&](const char *AName) {
        TGridColumn column;
        c[AName]->SetGridColumnBehavior(nullptr, column, true);
        return column;
    };
    const TGridColumn user = applied("USER_ID"); // four-argument integer: right-aligned despite left
    EXPECT_EQ(user.Properties.Alignment, Qt::AlignRight);
    const TGridColumn office = applied("CO_ID");
    EXPECT_EQ(office.Properties.Alignment, Qt::AlignRight);
    EXPECT_EQ(office.Properties.DisplayFormat, QStringLiteral("0"));
    EXPECT_EQ(applied("USER_LOGIN").Properties.Alignment, Qt::AlignLeft);
    EXPECT_EQ(applied("A_INVOICEABLE").Properties.Kind, TGridEditorKind::CheckBox);

    const TGridColumn amount = applied("WorkTimeAmount");
    EXPECT_EQ(amount.Properties.Kind, TGridEditorKind::Currency);
    // A cell shows the bare number; the words Total and Subtotal belong to the footer formats.
    EXPECT_EQ(GridDisplayText(amount, Variant(-12.5)), QStringLiteral("-12.50"));
    EXPECT_EQ(FormatGridNumber(amount.FooterSummary.Format, 30.25), QStringLiteral("Total = 30.25"));
    // A negative sum is written by the second section of the format. The sign appears once, so -4
    // gives "Total = -4.00".
    EXPECT_EQ(FormatGridNumber(amount.FooterSummary.Format, -4), QStringLiteral("Total = -4.00"));
    EXPECT_EQ(FormatGridNumber(amount.GroupFooterSummary.Format, -4), QStringLiteral("Subtotal = -4.00"));
}

TEST(GridViewColumnCatalogueTest, DependenciesFollowTheirSchemaGates)
{
    // Groups are split by semicolons and fields by commas, and "from N" gates its whole group. The
    // first group whose gate is met wins and the rest are ignored: at 182 the work time text
    // yields BC_CATEGORY_NAME alone, at 181 it falls through to WT_BILLING_CATEGORY. If no gate is
    // met, or the text is empty, the list is empty.
    const struct {
        const char *Dependency;
        int Version;
        const char *Fields;
    } cases[] = {
        {"CO_ID", 0, "CO_ID"},
        {"USER_ID, USER_ACTIVE", 205, "USER_ID,USER_ACTIVE"},
        {"", 205, ""},
        {"INVOICE_NUMBER from 185", 184, ""},
        {"INVOICE_NUMBER from 185", 185, "INVOICE_NUMBER"},
        {"BC_CATEGORY_NAME from 182; WT_BILLING_CATEGORY", 181, "WT_BILLING_CATEGORY"},
        {"BC_CATEGORY_NAME from 182; WT_BILLING_CATEGORY", 182, "BC_CATEGORY_NAME"},
        {"BC_CATEGORY_NAME, BC_DELETED from 182; A_BILLING_CATEGORY from 181", 180, ""},
        {"BC_CATEGORY_NAME, BC_DELETED from 182; A_BILLING_CATEGORY from 181", 181, "A_BILLING_CATEGORY"},
        {"BC_CATEGORY_NAME, BC_DELETED from 182; A_BILLING_CATEGORY from 181", 205, "BC_CATEGORY_NAME,BC_DELETED"},
    };
    // Fields come back in the order they are written. The dictionary of the database test visits
    // them differently and has BC_DELETED ahead of BC_CATEGORY_NAME.
    for (const auto &c : cases)
        EXPECT_EQ(ColumnDependencyFields(c.Dependency, c.Version).join(u','), QString::fromLatin1(c.Fields))
            << c.Dependency << " @" << c.Version;
    // In turn: a version that is no number, an empty name between commas, version 0, and two names
    // without a comma. The error quotes the complete text, so the faulty table entry can be found.
    for (const char *bad : {"A from x", "A,, B", "A from 0", "A B"})
        EXPECT_EQ(ErrorMessage([&] { ColumnDependencyFields(bad, 205); }),
            QStringLiteral("Invalid column dependency: ") + QString::fromLatin1(bad));

    // Every table row parses.
    for (const TColumnCatalogueEntry *entry : GridViewColumnCatalogueEntries()) {
        // Entries that are not calculated have no dependency to parse. One version is enough here,
        // as the aim is to find malformed text.
        if (entry->Calculated())
            EXPECT_NO_THROW(ColumnDependencyFields(entry->Dependency, 205)) << entry->Name;
    }
}

TEST(GridViewColumnCatalogueTest, RegisteringIntoAManagerThatHasANameFails)
{
    // A manager of its own, because the failed registration would spoil the shared one.
    TGridViewColumnBehaviorManager manager(10);
    // Registered as Integer with width 5 so that the check at the end can tell this entry from the
    // catalogue's own.
    manager.AddColumnBehavior(QStringLiteral("USER_LOGIN"))->Init(TGridValueType::Integer, QString(), 5, false);
    EXPECT_EQ(ErrorMessage([&] { AddDefaultColumns(&manager); }),
        QStringLiteral("Column behavior registered twice: USER_LOGIN"));
    // The clash must be noticed before anything is overwritten, so the earlier registration keeps
    // its type.
    EXPECT_EQ(manager.GetColumnBehavior(QStringLiteral("USER_LOGIN"))->ValueTypeClass, TGridValueType::Integer);
}

TEST(GridViewColumnCatalogueTest, ProgramCatalogueIsBuiltOnceOnFirstUse)
{
    TGridViewColumnBehaviorManager *manager = GetGridViewColumnBehaviorManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Count(), 806);
    // A second call has to return the same object, not a new one.
    EXPECT_EQ(GetGridViewColumnBehaviorManager(), manager);
    EXPECT_NE(GetGridViewColumnGroupManager(), nullptr);
    // Counted again because fetching the group manager must not register the columns a second
    // time.
    EXPECT_EQ(manager->Count(), 806);
}

// Works in one direction: a calculated column without a convertor must be named in the report. It
// does not demand that such columns exist, nor that the report is empty without them.
TEST(GridViewColumnCatalogueTest, SelfCheckNamesEveryUnboundCalculatedColumn)
{
    const TCatalogue &c = Catalogue();
    // The lines are joined so that a name can be searched for as a substring anywhere in the
    // report.
    const QString report = GridViewColumnCatalogueSelfCheck().join(u'\n');
    for (PGridViewColumnBehavior b : c.Ordered) {
        if (b->ValueDependency && !b->ValueConvertor)
            EXPECT_TRUE(report.contains(b->ColumnName)) << b->ColumnName.toStdString();
    }
    // These two get their value from an SQL builder and not from a convertor, so the loop above
    // does not cover them.
    for (const char *name : {"ProblemsCountByProblemTemplate", "ProblemTriggersCountByProblemTemplate"}) {
        if (!c[name]->ValueSqlBuilder)
            EXPECT_TRUE(report.contains(QLatin1String(name))) << name;
    }
}

TEST(GridViewColumnCatalogueTest, SecondListAgreesEntryByEntryFromPosition482)
{
    // The macro expands to a string literal that the build supplies, and the compiler joins it
    // with the file name.
    QFile file(QStringLiteral(COLUMN_CATALOGUE_TEST_DATA "/column-catalogue-second-list.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const TCatalogue &c = Catalogue();
    const std::vector<const TColumnCatalogueEntry *> &entries = GridViewColumnCatalogueEntries();
    // Translates the type words of the list. A word not found here becomes None in the comparison
    // below and so fails it.
    const QHash<QString, TGridValueType> types {{"string", TGridValueType::String},
        {"large integer", TGridValueType::LargeInt}, {"integer", TGridValueType::Integer},
        {"boolean", TGridValueType::Boolean}, {"currency", TGridValueType::Currency},
        {"date-time", TGridValueType::DateTime}, {"variant", TGridValueType::Variant}};
    // Counts from 0, so 481 is the 482nd column, where the second list begins.
    size_t position = 481;
    while (!file.atEnd()) {
        // Cuts off the line break. The last line of the file needs one too, or its final character
        // would be lost.
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        // Remark lines are skipped before the position moves on, so they do not shift the
        // comparison.
        if (line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        // Splitting keeps empty fields, so a line has 12 of them even when some are blank. This
        // check must pass before f is indexed.
        ASSERT_EQ(f.size(), 12) << line.toStdString();
        // A list longer than the catalogue stops here instead of reading past the end.
        ASSERT_LT(position, c.Ordered.size());
        const TGridViewColumnBehavior &b = *c.Ordered[position];
        const TColumnCatalogueEntry &entry = *entries[position];
        // Advanced before the trace is set, so failure messages show the position counted from 1.
        ++position;
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(position).arg(f[0]).toStdString());
        EXPECT_EQ(b.ColumnName, f[0]);
        EXPECT_EQ(b.ValueTypeClass, types.value(f[1], TGridValueType::None));
        EXPECT_EQ(b.Caption, f[2]);
        EXPECT_EQ(b.AutoAlign, f[3] == u"auto");
        // Everything but "right" is expected as left, and that includes the auto-aligned columns.
        EXPECT_EQ(b.HorzAlignment, f[3] == u"right" ? taRightJustify : taLeftJustify);
        EXPECT_EQ(b.Width, f[4].toInt());
        EXPECT_EQ(b.BestFitMaxWidth, f[5].toInt());
        EXPECT_EQ(b.Searchable, f[6] == u"1");
        EXPECT_EQ(b.DisplayFormat, f[7]);
        // A footer text implies a sum in this stretch of the catalogue; a counting column here
        // would fail.
        EXPECT_EQ(b.FooterKind, f[8].isEmpty() ? TGridSummaryKind::None : TGridSummaryKind::Sum);
        EXPECT_EQ(b.FooterFormat, f[8]);
        EXPECT_EQ(b.GroupFooterFormat, f[9]);
        // An entry without a status module holds a null pointer, which is compared as an empty
        // string.
        EXPECT_EQ(QString::fromLatin1(entry.StatusModule ? entry.StatusModule : ""), f[10]);
        EXPECT_EQ(bool(b.ValueDependency), f[11] == u"calculated");
        // One word decides both this check and the one above, so a column cannot be listed as
        // calculated and as SQL-built at once.
        EXPECT_EQ(bool(entry.Settings & kSqlBuilder), f[11] == u"sql-builder");
        EXPECT_FALSE(b.ReadOnly);
    }
    // Catches a list that ends early: 806 - 481 = 325 entries must have been compared.
    EXPECT_EQ(position, 806u);
}
