// Fields: declaration and index variables, the Null-aware typed accessors, the failure messages, and
// combining rows.
#include "sql/rows/ClassSQL_Record.h"
#include "sql/rows/ExternalDocumentFields.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace bcv;

namespace {

// Only bcv exceptions are turned into text; others pass through and fail the test. When nothing is
// raised the marker comes back, which matches none of the expected messages, so a missing
// exception shows up as a failed comparison.
QString MessageOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");
const QString C = QStringLiteral("C");

TEST(SqlFields, DeclaringANameTwiceRaisesWithTheOperationsOwnNameAndKeepsOneField)
{
    using TAdd = int (TSQL_Fields::*)(const QString &, TFieldType, const Variant &);
    // Pairs each declaring method with the name its message must carry and the two flags it must
    // give the field.
    const struct {
        TAdd Add;
        const char *Operation;
        bool Selectable, Updateable;
    } cases[] = {
        {&TSQL_Fields::AddField, "AddField", true, true},
        {&TSQL_Fields::AddNonUpdateableField, "AddNonUpdateableField", true, false},
        {&TSQL_Fields::AddNonSelectableField, "AddNonSelectableField", false, true},
        {&TSQL_Fields::AddNonPersistentField, "AddNonPersistentField", false, false},
    };
    for (const auto &c : cases) {
        // A new set for each method, so that the first declaration of A succeeds at index 0 every
        // time.
        TSQL_Fields fields(2);
        EXPECT_EQ((fields.*c.Add)(A, ftInteger, Variant(qint32(1))), 0);
        EXPECT_EQ(fields.GetField(0)->Selectable, c.Selectable) << c.Operation;
        EXPECT_EQ(fields.GetField(0)->Updateable, c.Updateable) << c.Operation;
        EXPECT_TRUE(fields.GetField(0)->Modified);
        EXPECT_EQ(MessageOf([&] { (fields.*c.Add)(A, ftInteger, Variant(qint32(2))); }),
            QStringLiteral("Cannot add field \"A\" in TSQL_Fields.%1: this field already exists")
                .arg(QLatin1String(c.Operation)));
        // The second declaration carried the value 2; a count of 1 and the value 1 show that it
        // neither added a field nor overwrote the first.
        EXPECT_EQ(fields.GetFieldCount(), 1);
        EXPECT_EQ(fields.GetValueByName(A), Variant(qint32(1)));
    }
    TSQL_Fields fields(2);
    fields.AddField(QStringLiteral("Id"), ftLargeint, Variant::Null());
    fields.AddField(QStringLiteral("ID"), ftLargeint, Variant::Null());
    EXPECT_EQ(fields.GetFieldCount(), 2) << "names compare with case";
}

TEST(SqlFields, IndexVariablesAreSharedByRowsOfAClassAndCheckTheOrder)
{
    // -1 stands for a position not yet known. The first row to declare a field fills the variable
    // in, and later rows are checked against it.
    int idxA = -1, idxB = -1;
    TSQL_Fields first(2), second(2), wrongOrder(2);
    first.AddField(A, ftInteger, Variant::Null(), idxA);
    first.AddField(B, ftInteger, Variant::Null(), idxB);
    // The same names in the same order arrive at positions 0 and 1 again, so they agree with the
    // variables and nothing is raised.
    second.AddField(A, ftInteger, Variant::Null(), idxA);
    second.AddField(B, ftInteger, Variant::Null(), idxB);
    EXPECT_EQ(idxA, 0);
    EXPECT_EQ(idxB, 1);
    // B comes first here and lands at position 0, while idxB already holds 1 from the other rows.
    EXPECT_EQ(MessageOf([&] { wrongOrder.AddNonPersistentField(B, ftInteger, Variant::Null(), idxB); }),
        QStringLiteral("Indexing is corrupt TSQL_Fields.AddNonPersistentField for field B"));
    EXPECT_EQ(wrongOrder.GetFieldCount(), 1) << "the declaration stays";
}

TEST(SqlFields, OrZeroSettersStoreNullAndGettersReadItBack)
{
    // The fields start at 7 so that a setter that does nothing cannot pass for one that stores
    // Null.
    TSQL_Fields f(8);
    for (const QString &name : {A, B, C})
        f.AddField(name, ftUnknown, Variant(qint32(7)));

    // A text of blanks alone is stored as Null, and the getter turns that Null back into an empty
    // text.
    f.SetStringByName(A, QStringLiteral(" \t "));
    EXPECT_TRUE(f.GetValueByName(A).IsNull());
    EXPECT_EQ(f.GetStringByName(A), QString());
    // Blanks and line ends are cut from both ends only; the blank between x and y stays.
    f.SetStringByName(A, QStringLiteral("  x y\r\n"));
    EXPECT_EQ(f.GetValueByName(A), Variant(QStringLiteral("x y")));

    f.SetIdOrZeroByName(B, 0);
    EXPECT_TRUE(f.GetValueByName(B).IsNull());
    EXPECT_EQ(f.GetIdOrZeroByName(B), 0);
    // The Try form gives its default for a Null in an existing field, where GetIdOrZeroByName
    // gives 0.
    EXPECT_EQ(f.TryIdByName(B, 99), 99);
    // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold, so an id that
    // passed through a double would come back changed.
    f.SetIdOrZeroByIndex(1, 9007199254740993);
    EXPECT_EQ(f.GetIdOrZeroByIndex(1), 9007199254740993);

    // The setters with OrZero in their names store Null for a zero, while SetIntegerByIndex and
    // SetMoneyByName store the zero itself. The index form uses 2, the position of C.
    const struct {
        std::function<void()> Set;
        bool Null;
    } setters[] = {
        {[&] { f.SetIntegerOrZeroByName(C, 0); }, true},
        {[&] { f.SetIntegerByIndex(2, 0); }, false},
        {[&] { f.SetOrdinalOrZeroByName(C, 0); }, true},
        {[&] { f.SetDoubleOrZeroByName(C, 0); }, true},
        {[&] { f.SetDateTimeOrZeroByName(C, 0); }, true},
        {[&] { f.SetMoneyByName(C, Currency {}); }, false},
        {[&] { f.SetGuidOrZeroByName(C, TGUID()); }, true},
    };
    for (const auto &s : setters) {
        // Clears the marks before each setter so that the mark seen afterwards is its own. The
        // double and date entries write Null over the Null left by the entry before, and must
        // still mark the field.
        f.ResetModified();
        s.Set();
        EXPECT_EQ(f.GetValueByName(C).IsNull(), s.Null);
        EXPECT_TRUE(f.GetField(2)->Modified);
    }
    // The sign is dropped on storing: -5 goes in and 5 is what the field holds, not just what the
    // getter shows.
    f.SetOrdinalOrZeroByName(C, -5);
    EXPECT_EQ(f.GetValueByName(C), Variant(qint32(5)));
    EXPECT_EQ(f.GetOrdinalOrZeroByName(C), 5);
}

TEST(SqlFields, TypedGettersFollowTheirNullAndConversionRules)
{
    TSQL_Fields f(4);
    const int v = f.AddField(A, ftUnknown, Variant::Null());
    // Stores a value and returns the row, so a getter can be chained to it. Later lines that use f
    // directly read the value stored by the last call of this lambda.
    const auto with = [&](const Variant &AValue) -> TSQL_Fields & {
        f.SetValueByIndex(v, AValue);
        return f;
    };
    // Null takes the default in the getter's name, so the same field reads as true here and as
    // false on the next line.
    EXPECT_TRUE(with(Variant::Null()).GetBoolOrTrueByName(A));
    EXPECT_FALSE(f.GetBoolOrFalseByName(A));
    EXPECT_EQ(f.GetYesNoByName(A), QStringLiteral("No"));
    EXPECT_EQ(f.GetMoneyByName(A), Currency {});
    EXPECT_EQ(f.GetDateAsIso8601ByName(A), QString());
    EXPECT_FALSE(with(Variant(qint32(0))).GetBoolOrTrueByName(A)) << "0 equals False";
    // Any truth test that compared with 1 or with -1 would fail for 2.
    EXPECT_TRUE(with(Variant(qint32(2))).GetBoolOrFalseByName(A));
    // The text is understood as a Boolean; it does not count as true merely for being non-empty.
    EXPECT_EQ(with(Variant(QStringLiteral("False"))).GetYesNoByIndex(v), QStringLiteral("No"));
    EXPECT_EQ(with(Variant(true)).GetYesNoByIndex(v), QStringLiteral("Yes"));

    // An integer zero passes although it is not currency, but an integer 5 raises an error; the 3
    // in the message is the type code varInteger.
    EXPECT_EQ(with(Variant(qint32(0))).GetMoneyByName(A), Currency {});
    EXPECT_EQ(MessageOf([&] { with(Variant(qint32(5))).GetMoneyByName(A); }),
        QStringLiteral("Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=3"));
    // A double is accepted by the same getter that refuses the integer 5.
    EXPECT_EQ(with(Variant(1.5)).GetMoneyByIndex(v), Currency::FromDouble(1.5));
    EXPECT_EQ(with(Variant(qint32(5))).TryMoneyByName(A, Currency {}), Currency::FromInt(5)) << "no type check";

    // 0.75 is 18:00 on day zero, 1899-12-30. GetDateStringByName treats a value without a day part
    // as no date, while the ISO form prints day zero.
    EXPECT_EQ(with(Variant::FromDateTime(0.75)).GetDateStringByName(A), QString());
    EXPECT_EQ(f.GetDateAsIso8601ByName(A), QStringLiteral("1899-12-30"));
    // Day 45351 is 2024-02-29, a leap day, and the fraction .5 is noon, which the date form drops
    // and the date-time form prints.
    EXPECT_EQ(with(Variant::FromDateTime(45351.5)).GetDateStringByIndex(v), QStringLiteral("2024-02-29"));
    EXPECT_EQ(f.GetDateTimeAsIso8601ByName(A), QStringLiteral("2024-02-29T12:00:00.000Z"));
    // Exactly zero counts as no date-time and gives an empty text.
    EXPECT_EQ(with(Variant::FromDateTime(0)).GetDateTimeAsIso8601ByName(A), QString());

    // 2^40 does not fit in 32 bits, so the getter must raise rather than cut it down. Only the
    // first 24 characters are compared, which leaves the rest of the message open.
    EXPECT_EQ(MessageOf([&] { with(Variant(qint64(1) << 40)).GetIntegerOrZeroByName(A); }).left(24),
        QStringLiteral("Could not convert varian"));
}

TEST(SqlFields, GuidsKeepTheirSixteenBytesAndNeedTheGuidType)
{
    const TGUID guid(QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
    TSQL_Fields f(2);
    f.AddField(A, ftGuid, Variant::Null());
    f.AddField(B, ftWideString, Variant::Null());
    EXPECT_TRUE(f.GetGuidOrZeroByName(A).isNull());
    f.SetGuidOrZeroByName(A, guid);
    // The value is held as the 16 raw bytes, not as the 38 characters of the braced text.
    EXPECT_EQ(f.GetValueByName(A).ToByteArray().size(), 16);
    EXPECT_EQ(f.GetGuidOrZeroByIndex(0), guid);
    // A GUID field may also hold the braced text, and the getter then has to parse it to the same
    // value.
    f.SetValueByName(A, Variant(QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")));
    EXPECT_EQ(f.GetGuidOrZeroByName(A), guid) << "as read from a query";
    // The setter accepts a field of another type; it is the getters that look at the declared type
    // and raise, each with its own name in the message.
    f.SetGuidOrZeroByName(B, guid);
    EXPECT_EQ(MessageOf([&] { f.GetGuidOrZeroByName(B); }),
        QStringLiteral("Parameter type is not GUID in TSQL_Fields.GetGuidOrZeroByName"));
    EXPECT_EQ(MessageOf([&] { f.GetGuidOrZeroByIndex(1); }),
        QStringLiteral("Parameter type is not GUID in TSQL_Fields.GetGuidOrZeroByIndex"));
}

TEST(SqlFields, AbsentNamesRaiseTheMessageOfTheirOperation)
{
    TSQL_Fields f(1);
    f.AddField(A, ftInteger, Variant::Null());
    const QString x = QStringLiteral("X");
    // The message names the operation that does the lookup, which need not be the one called:
    // GetStringByName reports GetValueByName, SetIdOrZeroByName reports SetValueByName and
    // SetGuidOrZeroByName reports SetGuidByName. Changing which method does the lookup therefore
    // changes these texts.
    const struct {
        std::function<void()> Action;
        const char *Message;
    } cases[] = {
        {[&] { f.GetValueByName(x); }, "Field name not found in TSQL_Fields.GetValueByName: \"X\""},
        {[&] { f.GetStringByName(x); }, "Field name not found in TSQL_Fields.GetValueByName: \"X\""},
        {[&] { f.SetValueByName(x, Variant()); }, "Field name not found in TSQL_Fields.SetValueByName: \"X\""},
        {[&] { f.SetIdOrZeroByName(x, 1); }, "Field name not found in TSQL_Fields.SetValueByName: \"X\""},
        {[&] { f.GetFieldTypeByName(x); }, "Field name not found in TSQL_Fields.GetFieldTypeByName: \"X\""},
        {[&] { f.GetGuidOrZeroByName(x); }, "Field name not found in TSQL_Fields.GetGuidOrZeroByName: \"X\""},
        {[&] { f.SetGuidOrZeroByName(x, TGUID()); }, "Field name not found in TSQL_Fields.SetGuidByName: \"X\""},
        {[&] { f.GetIndexByName(x); }, "Field \"X\" not found"},
        {[&] {
             // A exists, so the message must name X, the entry of the list that was not found.
             f.SetNonSelectable(QStringList {A, x});
         },
            "Field \"X\" not found"},
        {[&] { f.SetUpdateable({x}, false); }, "Field \"X\" not found"},
        {[&] { f.SetPersistent({x}, false); }, "Field \"X\" not found"},
        {[&] { f.DuplicateField(x, QStringLiteral("Y")); }, "Field \"X\" not found"},
        {[&] { f.SetColumnName(x, A); }, "Field not found: X"},
        {[&] {
             f.AsString({A, x});
         },
            "Field not found: X"},
        {[&] { f.SetIdentityValue(1); }, "Cannot set identity value because identity field name is not defined"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageOf(c.Action), QString::fromUtf8(c.Message));

    // Starts with a text of its own so that the test sees the output cleared when the name is
    // absent.
    QString text = QStringLiteral("stale");
    EXPECT_FALSE(f.TryStringByNameOrEmpty(x, text));
    EXPECT_EQ(text, QString());
    // The Try forms do not raise for an absent name but return the default; the next check shows
    // the same default for a field that exists and is Null.
    EXPECT_EQ(f.TryStringByName(x, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(f.TryIntegerByName(A, 4), 4) << "Null gives the default";
    EXPECT_TRUE(f.TryBoolByName(x, true));
    EXPECT_EQ(f.TryValueByName(x, Variant(qint32(3))), Variant(qint32(3)));
    EXPECT_FALSE(f.GetDeletedValue()) << "no deleted flag";
    f.SetDeletedValue(true); // nothing to set
    // Reading the identity of a row without an identity field gives 0, although setting it raises,
    // as the last case above shows.
    EXPECT_EQ(f.GetIdentityValue(), 0);
}

TEST(SqlFields, SyncModifiedFieldsFromLetsTheOtherRowsChangesWin)
{
    TSQL_Fields mine(3), other(3);
    // The two rows get values that differ in every field, so each result below tells which row it
    // came from.
    for (TSQL_Fields *f : {&mine, &other})
        for (const QString &name : {A, B, C})
            f->AddField(
                name, ftWideString, Variant(name + (f == &mine ? QStringLiteral("-mine") : QStringLiteral("-other"))));
    // Declaring a field marks it as modified. Without these resets every field of the other row
    // would count as changed and none of this row's values would survive.
    mine.ResetModified();
    other.ResetModified();
    other.SetStringByName(B, QStringLiteral("changed"));

    mine.SyncModifiedFieldsFrom(other);
    // Both rows end up equal: B was marked in the other row and goes to this one, while A and C
    // were not and go the opposite way.
    for (TSQL_Fields *f : {&mine, &other}) {
        EXPECT_EQ(f->GetStringByName(A), QStringLiteral("A-mine"));
        EXPECT_EQ(f->GetStringByName(B), QStringLiteral("changed"));
        EXPECT_EQ(f->GetStringByName(C), QStringLiteral("C-mine"));
    }
    // Taking a value from the other row marks the field here as well, whereas A, which kept its
    // value, stays unmarked.
    EXPECT_TRUE(mine.GetField(1)->Modified);
    EXPECT_FALSE(mine.GetField(0)->Modified);
    EXPECT_TRUE(other.GetField(0)->Modified) << "received a value";
}

TEST(SqlFields, JoinAndDuplicateAddFieldsThatNoStatementSees)
{
    TSQL_Fields row(2), joined(2);
    row.AddField(A, ftInteger, Variant(qint32(1)));
    joined.AddField(A, ftInteger, Variant(qint32(2)));
    joined.AddField(QStringLiteral("EXTRA"), ftWideString, Variant(QStringLiteral("e")));
    // Clears the mark left by the declaration, so that the mark on A below comes from the join.
    row.ResetModified();
    // A field both rows have takes the joined row's value, here 2 for 1, and is marked. EXTRA
    // exists only in the joined row, so it is added with both flags cleared, although it had them
    // set there.
    row.JoinFields(joined);
    ASSERT_EQ(row.GetFieldCount(), 2);
    EXPECT_EQ(row.GetValueByName(A), Variant(qint32(2)));
    EXPECT_TRUE(row.GetField(0)->Modified);
    const TSQL_Field *extra = row.GetField(QStringLiteral("EXTRA"));
    EXPECT_FALSE(extra->Selectable);
    EXPECT_FALSE(extra->Updateable);

    row.DuplicateField(A, QStringLiteral("A_COPY"));
    // Index 2 follows A at 0 and EXTRA at 1: the duplicate goes to the end.
    const TSQL_Field *copy = row.GetField(2);
    EXPECT_EQ(copy->Value, Variant(qint32(2)));
    EXPECT_EQ(copy->DataType, ftInteger);
    EXPECT_FALSE(copy->Selectable || copy->Updateable);
    EXPECT_TRUE(copy->Modified);
    // DuplicateField refuses a name already in use, and the message names AddField.
    EXPECT_EQ(MessageOf([&] { row.DuplicateField(A, QStringLiteral("A_COPY")); }),
        QStringLiteral("Cannot add field \"A_COPY\" in TSQL_Fields.AddField: this field already exists"));
}

TEST(SqlFields, SelectableFlagsOfTheSetOperations)
{
    TSQL_Fields f(4);
    for (const QString &name : {QStringLiteral("ID"), A, B, C})
        f.AddField(name, ftInteger, Variant::Null());
    // One digit for each field in the order ID, A, B, C, where 1 means selectable.
    const auto selectable = [&] {
        QString s;
        for (int i = 0; i < f.GetFieldCount(); ++i)
            s += f.GetField(i)->Selectable ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // Only B keeps its flag. The unknown name in the list is passed over here, unlike in
    // SetNonSelectable, which raises for one.
    f.SetOtherFieldsNonSelectable(QStringList {B, QStringLiteral("NOT_A_FIELD")});
    EXPECT_EQ(selectable(), QStringLiteral("0010")) << "identity index unknown: treated as any field";

    // Sets the flags again on the fields cleared above; the 1101 further down depends on it.
    f.SetPersistent(true);
    int idIdx = -1, delIdx = -1;
    // This row knows its identity field, so ID takes position 0 and A and B follow at 1 and 2.
    TSQL_Record rowWithIdentity(
        nullptr, QStringLiteral("T"), QStringLiteral("ID"), 0, idIdx, QString(), false, delIdx, 3);
    rowWithIdentity.AddField(A, ftInteger, Variant::Null());
    rowWithIdentity.AddField(B, ftInteger, Variant::Null());
    // Cleared beforehand to show that being named in the list below protects a flag but does not
    // set it.
    rowWithIdentity.SetNonSelectable(B);
    rowWithIdentity.SetOtherFieldsNonSelectable(QStringList {B});
    EXPECT_TRUE(rowWithIdentity.GetField(0)->Selectable) << "the identity at its known index";
    EXPECT_FALSE(rowWithIdentity.GetField(1)->Selectable);
    EXPECT_FALSE(rowWithIdentity.GetField(2)->Selectable) << "the list form leaves a cleared flag cleared";

    f.SetNonSelectable(2);
    // An index past the last field is ignored: the result shows only the change made by index 2.
    f.SetNonSelectable(99);
    EXPECT_EQ(selectable(), QStringLiteral("1101"));
    // Starting from 1101, the other three flags are cleared and the one at index 2 is set, which
    // gives 0010.
    f.SetOtherFieldsNonSelectable(2);
    EXPECT_EQ(selectable(), QStringLiteral("0010")) << "the single form selects the field it names";
    // SetPersistent clears the Updateable flag too, and SetUpdateable can then set it again on its
    // own.
    f.SetPersistent({A}, false);
    EXPECT_FALSE(f.GetField(1)->Updateable);
    f.SetUpdateable({A}, true);
    EXPECT_TRUE(f.GetField(1)->Updateable);
    // The list names the fields to leave out; the rest come back in the order of declaration.
    EXPECT_EQ(f.GetFieldNames({A, C}), (QStringList {QStringLiteral("ID"), B}));
}

TEST(SqlFields, CopyFromReplacesFieldsFlagsAndIdentityData)
{
    int idIdx = -1;
    TSQL_Fields source(2), target(2);
    source.AddField(QStringLiteral("ID"), ftLargeint, Variant(qint64(5)), idIdx);
    source.AddNonUpdateableField(A, ftWideString, Variant(QStringLiteral("a")));
    source.SetColumnName(A, QStringLiteral("COL_A"));
    // A field the source lacks, so that the test sees the target's old fields replaced, not added
    // to.
    target.AddField(QStringLiteral("OLD"), ftInteger, Variant::Null());
    target.CopyFrom(source);
    ASSERT_EQ(target.GetFieldNames(), (QStringList {QStringLiteral("ID"), A}));
    EXPECT_EQ(target.GetField(1)->ColumnName, QStringLiteral("COL_A"));
    EXPECT_FALSE(target.GetField(1)->Updateable);
    EXPECT_EQ(target.AsString(), QStringLiteral("ID=5, A=a"));
    target.ClearFields();
    EXPECT_EQ(target.GetFieldCount(), 0);
    // Clearing the fields also resets the identity index, which would otherwise point at a field
    // that is gone.
    EXPECT_EQ(target.IdentityIndex(), -1);
}

TEST(SqlFields, InitSqlParamValueAsFieldTypeConvertsAndRetypes)
{
    TSQL_Fields f(1);
    f.AddField(A, ftString, Variant::Null());
    // Clears the mark left by the declaration, so the mark checked below comes from the
    // conversion.
    f.ResetModified();
    PSQL_Field field = f.GetField(0);
    // The integer 42 becomes the text 42, and the field's type becomes ftWideString even though
    // ftString was asked for.
    TSQL_Fields::InitSqlParamValueAsFieldType(field, ftString, Variant(qint32(42)), Variant::Null());
    EXPECT_EQ(field->Value, Variant(QStringLiteral("42")));
    EXPECT_EQ(field->DataType, ftWideString);
    EXPECT_TRUE(field->Modified);
    // Works in the other direction as well: a text of digits becomes a number and the field is
    // retyped to ftLargeint.
    TSQL_Fields::InitSqlParamValueAsFieldType(field, ftLargeint, Variant(QStringLiteral("17")), Variant::Null());
    EXPECT_EQ(field->Value.ToInt64(), 17);
    EXPECT_EQ(field->DataType, ftLargeint);
    // ftCurrency is refused for its type alone; the value 1 would convert without trouble.
    EXPECT_EQ(MessageOf([&] {
        TSQL_Fields::InitSqlParamValueAsFieldType(field, ftCurrency, Variant(qint32(1)), Variant::Null());
    }),
        QStringLiteral("Unknown field type in TSQLParameter.InitSqlParamValueAsFieldType"));
    // Asks for ftInteger while the field is ftLargeint, so that a type written before the
    // conversion failed would show in the next check.
    EXPECT_ANY_THROW(
        TSQL_Fields::InitSqlParamValueAsFieldType(field, ftInteger, Variant(QStringLiteral("x")), Variant::Null()));
    EXPECT_EQ(field->DataType, ftLargeint) << "a failed conversion changes nothing";
}

TEST(SqlFields, ExternalDocumentFieldsAreFourNullFields)
{
    const std::unique_ptr<TSQL_Fields> fields = CreateExternalDocumentFields();
    ASSERT_EQ(fields->GetFieldNames(),
        (QStringList {QStringLiteral("EXTERNAL_DOC_ID"), QStringLiteral("EXTERNAL_DOC_NAME"),
            QStringLiteral("EXTERNAL_DOC_FILEMASK"), QStringLiteral("EXTERNAL_DOC_VALUE")}));
    // The expected types in the order of the names above; the loop matches them by index.
    const TFieldType types[] = {ftLargeint, ftWideString, ftWideString, ftBoolean};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fields->GetFieldTypeByIndex(i), types[i]);
        EXPECT_TRUE(fields->GetValueByIndex(i).IsNull());
    }
}

} // namespace

// Rows of one shape share their declarations: a change of flags or column names on one row must not
// reach the others, and values of every type come back with their own type code.
namespace {

// Builds rows with the same table, identity ID of value 7, deleted flag DEL and fields A and B.
// Calling it again gives another row of the same shape, which is what the tests below rely on.
std::unique_ptr<TSQL_Record> ShapedRow()
{
    auto row = std::make_unique<TSQL_Record>(
        nullptr, QStringLiteral("T"), QStringLiteral("ID"), 7, QStringLiteral("DEL"), false, 4);
    row->AddField(A, ftWideString, Variant::Null());
    row->AddField(B, ftLargeint, Variant::Null());
    return row;
}

} // namespace

TEST(SqlFields, RowsOfOneShapeKeepTheirOwnFlagsAndColumnNames)
{
    auto first = ShapedRow();
    auto second = ShapedRow();
    // Taken before any change, as the reference for rows that must not be affected.
    const QString all = first->GetSelectFields(false);
    first->SetNonSelectable(A);
    first->SetColumnName(B, QStringLiteral("B_COLUMN"));
    second->SetUpdateable({B}, false);
    EXPECT_EQ(second->GetSelectFields(false), all);
    // A is gone from the list, and B is read from its new column under its old name, so results
    // can still be matched to the field.
    EXPECT_EQ(first->GetSelectFields(false), QStringLiteral("[T].[DEL], [T].[B_COLUMN] AS [B]"));
    // A row built after the changes must also have the original flags and names, which shows that
    // the shared declaration itself was not altered.
    EXPECT_EQ(ShapedRow()->GetSelectFields(false), all);
    first->SetValueByName(B, Variant(qint64(1)));
    second->SetValueByName(B, Variant(qint64(1)));
    // A is still written, as clearing Selectable does not affect updates. The parameter keeps the
    // field name B while the column is B_COLUMN, and ID appears only in the condition. DEL is
    // included because its mark from the declaration was never reset.
    EXPECT_EQ(first->CreateUpdateSQL(),
        QStringLiteral("UPDATE [T] SET\r\n[DEL]=:DEL, \r\n[A]=:A, \r\n[B_COLUMN]=:B\r\nWHERE [ID]=7"));
    // B has a new value here too, but it is no longer updateable and is left out.
    EXPECT_EQ(second->CreateUpdateSQL(), QStringLiteral("UPDATE [T] SET\r\n[DEL]=:DEL, \r\n[A]=:A\r\nWHERE [ID]=7"));
}

TEST(SqlFields, EveryValueTypeComesBackWithItsTypeCode)
{
    // Includes values at the edges of their types: 200 is too large for a signed byte and
    // 4000000000 for a signed 32-bit integer. The byte array starts with a zero byte, so its
    // length is given, and the null text at the end must keep its text type and not turn into
    // Null.
    const Variant values[] = {Variant::Null(), Variant(), Variant(true), Variant(false), Variant(qint32(-5)),
        Variant(qint64(1) << 40), Variant::FromInteger(varSmallint, -300), Variant::FromInteger(varByte, 200),
        Variant::FromInteger(varLongWord, 4000000000LL), Variant(2.5), Variant::FromSingle(1.25f),
        Variant(Currency::FromRaw(-123456)), Variant::FromDateTime(45351.75), Variant(QStringLiteral("text")),
        Variant::FromOleStr(QStringLiteral("ole")), Variant::FromAnsiString("ansi"), Variant(QByteArray("\0\1", 2)),
        Variant(QString())};
    TSQL_Fields fields(1);
    fields.AddField(A, ftUnknown, Variant::Null());
    for (const Variant &value : values) {
        fields.SetValueByIndex(0, value);
        const Variant read = fields.GetValueByIndex(0);
        // The type code is compared on its own, so that the test does not depend on how Variant
        // equality treats values of different types.
        EXPECT_EQ(read.VarType(), value.VarType()) << Variant::TypeName(value.VarType()).toStdString();
        EXPECT_EQ(read, value) << Variant::TypeName(value.VarType()).toStdString();
    }
}

TEST(SqlFields, TextsReadBackAsStoredWhateverTheirCharactersLiveIn)
{
    QString cutAtFront = QStringLiteral("xxxcut at the front");
    cutAtFront.remove(0, 3); // the characters now start inside their block
    QString heap = QString::number(123456789);
    // A null text, an empty one, a literal whose characters are not on the heap, one that starts
    // inside its block, an ordinary heap text, and one of 70000 characters, more than a 16-bit
    // length can count.
    const QString texts[]
        = {QString(), QStringLiteral(""), QStringLiteral("literal"), cutAtFront, heap, QString(70000, QChar(0x20AC))};
    TSQL_Fields fields(1);
    fields.AddField(A, ftWideString, Variant::Null());
    for (const QString &text : texts) {
        fields.SetValueByIndex(0, Variant(text));
        // The copy goes through the same checks, so a text must survive both being stored and
        // being copied from row to row.
        TSQL_Fields copy(1);
        copy.CopyFrom(fields);
        for (const TSQL_Fields *row : {&fields, &copy}) {
            const QString read = row->GetStringByIndex(0);
            EXPECT_EQ(read, text);
            // QString compares null and empty as equal, so the check above cannot tell them apart
            // and this one must.
            EXPECT_EQ(row->GetValueByIndex(0).ToString().isNull(), text.isNull()) << text.size();
        }
    }
    // A text changed by its owner after storing leaves the stored one as it was.
    fields.SetStringByIndex(0, heap);
    // Writing to a shared QString first gives the writer its own copy; the stored text has to hold
    // a reference of its own for that to happen.
    heap[0] = QLatin1Char('X');
    EXPECT_EQ(fields.GetStringByIndex(0), QStringLiteral("123456789"));
}

TEST(SqlFields, FieldObjectsHoldTheRowOnceAskedForAndCopiesKeepWhatWasWrittenThroughThem)
{
    auto row = ShapedRow();
    // Leaves no field marked, so the UPDATE below depends only on the changes made in this test.
    row->ResetModified();
    PSQL_Field a = row->GetField(A);
    // These writes bypass the row's setters, so the row must read the values and flags from the
    // field object from now on.
    a->Value = Variant(QStringLiteral("via pointer"));
    a->Modified = true;
    a->Updateable = false;
    row->SetIdOrZeroByName(B, 9);
    EXPECT_EQ(a, row->GetField(A)) << "the pointer stays valid";
    EXPECT_EQ(row->GetStringByName(A), QStringLiteral("via pointer"));
    // The opposite direction: a value set through the row is visible in the field object.
    EXPECT_EQ(row->GetField(B)->Value, Variant(qint64(9)));
    // Adding a field may need more room, and pointers handed out earlier have to survive that.
    row->AddNonPersistentField(C, ftInteger, Variant(qint32(3)));
    EXPECT_EQ(a->Value, Variant(QStringLiteral("via pointer"))) << "adding a field keeps the pointers";

    std::unique_ptr<TSQL_Record> copy = row->GetCopy();
    EXPECT_EQ(copy->AsString(), row->AsString());
    EXPECT_TRUE(copy->GetField(A)->Modified);
    EXPECT_FALSE(copy->GetField(A)->Updateable);
    EXPECT_EQ(copy->CreateUpdateSQL(), row->CreateUpdateSQL());
    // Only B is written: A is marked but was made non-updateable through the pointer, C is not
    // persistent, and DEL has not changed since the reset.
    EXPECT_EQ(copy->CreateUpdateSQL(), QStringLiteral("UPDATE [T] SET\r\n[B]=:B\r\nWHERE [ID]=7"));
}

// Shapes are shared across threads and freed with their last row: rows made, copied and dropped on
// several threads at once, over more tables than a thread keeps at hand, each keep their own names,
// positions and flags.
TEST(SqlFields, RowsMadeAndDroppedOnManyThreadsKeepTheirOwnShape)
{
    constexpr int kThreads = 6, kRounds = 3000, kTables = 600;
    // Shared by the threads, hence atomic; it counts failed rows, and the test checks the total
    // once at the end.
    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    // Each thread gets its own copy of t, as the loop goes on changing it, while the counter is
    // captured by reference.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // 7 has no common factor with 600, so a thread passes every table once in 600
                // rounds, five times in all. The offset of 131 puts the threads at different
                // tables at any one round: thread 1 in round 2 uses (14 + 131) % 600 = 145.
                const int table = (i * 7 + t * 131) % kTables;
                const QString name = QStringLiteral("T%1").arg(table);
                // Odd tables have a deleted flag, so the shape also varies in its number of
                // fields.
                const bool withDeleted = table % 2 == 1;
                // The same table can have different flags in different threads. Table 0 comes up
                // in round 0 of thread 0, where A is not selected, and in round 67 of thread 1,
                // where it is.
                const bool selectsA = i % 3 != 0;
                // New variables for each row, because the deleted position exists only for some
                // tables and must stay -1 for the others.
                int identityIndex = -1, deletedIndex = -1;
                TSQL_Record row(nullptr, name, QStringLiteral("ID"), table + 1, identityIndex,
                    withDeleted ? QStringLiteral("DEL") : QString(), false, deletedIndex, 3);
                // The value is the table's number, so a value from another table's row would be
                // noticed.
                row.AddField(A, ftInteger, Variant(qint32(table)));
                if (!selectsA)
                    row.SetNonSelectable(A);
                const std::unique_ptr<TSQL_Record> copy = row.GetCopy();
                // The expected select list, in field order and without the identity. It is empty
                // for an even table whose A is not selected, such as table 0 in round 0.
                QStringList columns;
                if (withDeleted)
                    columns << QStringLiteral("[%1].[DEL]").arg(name);
                if (selectsA)
                    columns << QStringLiteral("[%1].[A]").arg(name);
                // The copy is held to the same expectations as the row it came from, including the
                // flag cleared after its declaration.
                for (const TSQL_Record *each : {&row, copy.get()})
                    if (each->TableName() != name || each->GetIdentityValue() != table + 1 || each->IdentityIndex() != 0
                        || each->DeletedIndex() != (withDeleted ? 1 : -1) || each->GetIntegerOrZeroByName(A) != table
                        || each->GetSelectFields(false) != columns.join(QLatin1String(", ")))
                        ++wrong;
            }
        });
    // The threads use the counter on this stack frame, so they must have ended before it is read
    // and before the test returns.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
