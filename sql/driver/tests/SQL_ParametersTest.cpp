/*
 * Checks the text and parameters that the query builders produce, then the conversions, display
 * texts and stream form of a single parameter. The builder cases add conditions and compare the
 * finished SQL with the names found in Parameters, because those names carry a running number
 * whose start is not fixed. Several parameter cases are tables run by one loop, where a row gives
 * a source value with either the expected result or the expected message. No database is opened;
 * streams are buffers in memory.
 */
#include "sql/driver/SQL_Parameters.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/files/StreamIo.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/Convert.h"

#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace bcv;

namespace {

// Drops the one-letter prefix and reads the rest, so "w12" gives 12. A rest that is no number
// gives 0.
int NumberOf(const QString &AParameterName)
{
    return AParameterName.mid(1).toInt();
}

// The expected text is put together from the names the builder handed out, since only the distance
// of one between them is certain.
TEST(SqlWhereQueryBuilder, ConditionsQualifyNamesAndNumberTheirParameters)
{
    TSQL_WhereQueryBuilder b;
    // The brackets are taken off on the way in and put back when a condition is written, so
    // TableName holds the bare name.
    b.SetTableName(QStringLiteral("[T]"));
    EXPECT_EQ(b.TableName, QStringLiteral("T"));
    b.AddCondition(QStringLiteral("Status"), Variant(qint32(2)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
    // The builder's own table replaces the "Client" qualifier, and the column of a qualified name
    // is written without brackets: "Client.Name" becomes [T].Name. The "OR" joins this condition
    // to the one before it; the first condition's "AND" has nothing to join and does not appear.
    b.AddCondition(QStringLiteral("Client.Name"), Variant(QStringLiteral("A%")), ftWideString, QStringLiteral("LIKE"),
        QStringLiteral("OR"));
    ASSERT_EQ(b.Parameters.size(), 2);
    const QString w1 = b.Parameters[0].Name, w2 = b.Parameters[1].Name;
    EXPECT_EQ(NumberOf(w2), NumberOf(w1) + 1);
    EXPECT_EQ(b.WhereSQL, QStringLiteral("([T].[Status] = :%1) OR ([T].Name LIKE :%2)").arg(w1, w2));
    EXPECT_EQ(b.Parameters[1].DataType, ftWideString);
    EXPECT_TRUE(b.Parameters[1].ColumnName.isEmpty());

    TSQL_WhereQueryBuilder plain;
    // With no table name set, a qualified name goes into the text as it was given.
    plain.AddCondition(QStringLiteral("[Client].[Name]"), Variant(QStringLiteral("x")), ftWideString,
        QStringLiteral("="), QStringLiteral("AND"));
    EXPECT_TRUE(plain.WhereSQL.startsWith(QStringLiteral("([Client].[Name] = :w")));

    // Names are formatted into the text, so only plain identifiers pass.
    for (const char *bad : {"Name]; DROP TABLE T; --", "A B", "", "[X].[Y]]", "T.", "Ñame"}) {
        try {
            // The list holds text after a closing bracket, a space, an empty name, a doubled
            // bracket, a missing column after the dot and a letter outside ASCII.
            plain.AddCondition(
                QString::fromUtf8(bad), Variant(qint32(1)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
            // Records the failure and goes on, so the remaining names are still tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid identifier in SQL: "))) << bad;
        }
    }
    // The one parameter left belongs to the accepted [Client].[Name] condition, so names have to
    // be checked before the parameter is added.
    EXPECT_EQ(plain.Parameters.size(), 1) << "a refused condition adds nothing";
    // Assigned directly, going round SetTableName, to show that AddCondition checks the table name
    // as well.
    plain.TableName = QStringLiteral("T; --");
    EXPECT_THROW(plain.AddCondition(
                     QStringLiteral("A"), Variant(qint32(1)), ftInteger, QStringLiteral("="), QStringLiteral("AND")),
        Exception);
}

TEST(SqlWhereQueryBuilder, IdListsAndCombinations)
{
    TStdUniqueIdList ids(4, true);
    ids.Add(5);
    ids.Add(0);
    ids.Add(7);
    TSQL_WhereQueryBuilder a;
    // IDs are written as literals, which is why no parameter appears. A zero ID is written twice,
    // as 0 and as Null, so the three IDs 5, 0 and 7 give four entries.
    a.AddIdListCondition(QStringLiteral("ID"), ids);
    EXPECT_EQ(a.WhereSQL, QStringLiteral("([ID] IN (5,0,Null,7))"));
    EXPECT_TRUE(a.Parameters.isEmpty());

    TSQL_WhereQueryBuilder empty;
    empty.AddCondition(QStringLiteral("A"), Variant(qint32(1)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
    // An empty list cannot become "IN ()", which is not valid SQL, so it turns into a condition
    // that no row meets. Without a given operator it is joined with AND.
    empty.AddIdListCondition(QStringLiteral("ID"), TStdUniqueIdList(1, true));
    EXPECT_TRUE(empty.WhereSQL.endsWith(QStringLiteral(" AND (1=0)"))) << empty.WhereSQL.toStdString();

    // Works on a copy because the expected text below is built from the unchanged WhereSQL of a.
    TSQL_WhereQueryBuilder both = a;
    both.Combine(empty, QStringLiteral("OR"));
    EXPECT_EQ(both.WhereSQL,
        QStringLiteral("((") + a.WhereSQL + QStringLiteral(") OR (") + empty.WhereSQL + QStringLiteral("))"));
    // The parameter comes from the condition on A in the second builder; the ID list brought none.
    EXPECT_EQ(both.Parameters.size(), 1);

    TSQL_WhereQueryBuilder none;
    // Combining into a builder without conditions takes over the other text without extra
    // brackets, and combining with an empty one changes nothing. Otherwise an empty pair of
    // brackets would end up in the statement.
    none.Combine(a, QStringLiteral("AND"));
    EXPECT_EQ(none.WhereSQL, a.WhereSQL);
    none.Combine(TSQL_WhereQueryBuilder(), QStringLiteral("AND"));
    EXPECT_EQ(none.WhereSQL, a.WhereSQL);
}

TEST(SqlSelectQueryBuilder, StatementPartsComeInTheirOrderEachOnItsLine)
{
    TSQL_SelectQueryBuilder b;
    b.SelectSQL = QStringLiteral("SELECT *");
    b.FromSQL = QStringLiteral("FROM [T]");
    TSQL_Parameters p;
    // The same p is filled twice in this case. The second expected text shows that the first
    // statement is replaced and not added to.
    b.GetParameters(p);
    // Parts that are not set leave no blank line, and the last part ends with a line break too.
    EXPECT_EQ(p.SQLString, QStringLiteral("SELECT *\r\nFROM [T]\r\n"));
    EXPECT_TRUE(p.ParamArray.isEmpty());

    // SelectSQL and FromSQL carry their own keyword, but the ordering is given without it and the
    // builder writes ORDER BY itself.
    b.OrderBySQL = QStringLiteral("[A]");
    // An empty group is dropped; kept, it would leave a stray comma in the list.
    b.AddGroupBy(QString());
    b.AddGroupBy(QStringLiteral("[A]"));
    b.AddGroupBy(QStringLiteral("[B]"));
    // Added after the grouping and ordering, yet written before them: the order of the parts does
    // not depend on the order of the calls.
    b.AddCondition(QStringLiteral("A"), Variant(qint32(1)), ftInteger, QStringLiteral(">"), QStringLiteral("AND"));
    b.GetParameters(p);
    const QString w = b.Parameters[0].Name;
    EXPECT_EQ(p.SQLString,
        QStringLiteral("SELECT *\r\nFROM [T]\r\nWHERE ([A] > :%1)\r\nGROUP BY [A], [B]\r\nORDER BY [A]\r\n").arg(w));
    ASSERT_EQ(p.ParamArray.size(), 1);
    EXPECT_EQ(p.ParamArray[0].Name, w);
}

// Each builder is used by one thread, so the numbering of the names is what the threads share. A
// number given out twice would collapse in the set and leave fewer than 4 * 2000 = 8000 names.
TEST(SqlWhereQueryBuilder, ParameterNamesNeverRepeatAcrossThreads)
{
    constexpr int kPerThread = 2000;
    std::vector<TSQL_WhereQueryBuilder> builders(4);
    std::vector<std::thread> threads;
    // Each thread holds a reference to its element, so the vector must keep its size until the
    // threads have been joined.
    for (TSQL_WhereQueryBuilder &b : builders)
        threads.emplace_back([&b] {
            for (int i = 0; i < kPerThread; ++i)
                b.AddCondition(
                    QStringLiteral("A"), Variant(qint32(i)), ftInteger, QStringLiteral("="), QStringLiteral("OR"));
        });
    // Joining first makes the threads' writes visible and lets Parameters be read without a lock.
    for (std::thread &t : threads)
        t.join();
    std::set<QString> names;
    for (const TSQL_WhereQueryBuilder &b : builders)
        for (const TSQL_Parameter &p : b.Parameters)
            names.insert(p.Name);
    EXPECT_EQ(names.size(), builders.size() * kPerThread);
}

TEST(SqlParameter, DisplayTexts)
{
    // The declared type decides the form: the same moment shows as "2024-03-05" for ftDate and as
    // "2024-03-05 13:04:05" for ftDateTime. Null shows as an empty text, not as "No".
    struct Case {
        TFieldType type;
        Variant value;
        const char *text;
    } cases[] = {
        {ftBoolean, Variant(true), "Yes"},
        {ftBoolean, Variant(qint32(0)), "No"},
        {ftBoolean, Variant::Null(), ""},
        {ftDate, Variant::FromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(13, 4, 5, 0)), "2024-03-05"},
        {ftDateTime, Variant::FromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(13, 4, 5, 0)), "2024-03-05 13:04:05"},
        {ftInteger, Variant(qint32(42)), "42"},
        {ftWideString, Variant(QStringLiteral("Ærø")), "Ærø"},
        {ftGuid, Variant(QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")),
            "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"},
    };
    for (const Case &c : cases) {
        TSQL_Parameter p;
        p.DataType = c.type;
        p.Value = c.value;
        EXPECT_EQ(p.GetValueText(), QString::fromUtf8(c.text)) << c.text;
    }
    // The table holds a GUID given as text; here the value has the form that GuidToVariant makes,
    // and both must show alike.
    TGUID guid;
    TextToGuid(QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}"), guid);
    TSQL_Parameter p;
    p.DataType = ftGuid;
    GuidToVariant(guid, p.Value);
    EXPECT_EQ(p.GetValueText(), QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
}

TEST(SqlParameter, InitialisersConvertBySourceType)
{
    enum Target { String, Boolean, Integer, Int64, DateTime, Date };
    // No conversion in the table yields -1, so a row expecting it proves that the default was
    // used. Null text and empty dates stay Null in spite of this default.
    const Variant def(qint32(-1));
    // This is day 41771 counted from 1899-12-30, the number that the day-number rows use.
    const TDateTime day = EncodeDate(2014, 5, 12);
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The long 64-bit text is
    // 2^53 + 1, which a double cannot hold: a detour through one would end in 992 instead of 993.
    struct Case {
        const char *name;
        Target target;
        Variant source;
        Variant expected; ///< Empty: the conversion raises this message
        const char *error = "";
    } cases[] = {
        {"int to text", String, Variant(qint32(12)), Variant(QStringLiteral("12"))},
        {"double to text rounds half to even", String, Variant(2.5), Variant(QStringLiteral("2"))},
        {"bool to text", String, Variant(true), Variant(QStringLiteral("True"))},
        {"null text", String, Variant::Null(), Variant::Null()},
        {"currency is no text source", String, Variant(Currency::FromInt(1)), {}, "Invalid String value format"},
        {"null bool gives the default", Boolean, Variant::Null(), def},
        {"empty text gives the default", Boolean, Variant(QString()), def},
        {"yes", Boolean, Variant(QStringLiteral(" yes ")), Variant(true)},
        {"tinyint column", Boolean, Variant::FromInteger(varShortInt, 1), Variant(true)},
        {"zero double", Boolean, Variant(0.0), Variant(false)},
        {"date is no boolean", Boolean, Variant::FromDateTime(day), {}, "Invalid Boolean value format"},
        {"text integer", Integer, Variant(QStringLiteral(" 42 ")), Variant(qint32(42))},
        {"bad text integer", Integer, Variant(QStringLiteral("12a")), {}, "'12a' is not a valid integer value"},
        {"double rounds to even", Integer, Variant(3.5), Variant(qint64(4))},
        {"bool to integer", Integer, Variant(true), Variant(qint32(1))},
        {"null integer gives the default", Integer, Variant::Null(), def},
        {"64-bit text", Int64, Variant(QStringLiteral("9007199254740993")), Variant(qint64(9007199254740993))},
        {"bool to 64-bit", Int64, Variant(false), Variant(qint64(0))},
        {"huge double", Int64, Variant(1e30), {}, "Invalid Int64 value format"},
        {"text date", DateTime, Variant(QStringLiteral("2014-05-12")), Variant::FromDateTime(day)},
        {"empty text date", DateTime, Variant(QString()), Variant::Null()},
        {"unassigned date", DateTime, Variant(), Variant::Null()},
        {"32-bit day number kept", DateTime, Variant(qint32(41771)), Variant(qint32(41771))},
        {"64-bit day number refused", DateTime, Variant(qint64(41771)), {}, "Invalid DateTime value format"},
        {"single refused", DateTime, Variant::FromSingle(1.5f), {}, "Invalid DateTime value format"},
        {"bool refused", Date, Variant(true), {}, "Invalid DateTime value format"},
        {"text to whole days", Date, Variant(QStringLiteral("2014-05-12 18:00")), Variant(qint32(day))},
    };
    for (const Case &c : cases) {
        TSQL_Parameter p;
        // Marker values that a failed conversion must leave in place; without them a half-done
        // change would go unnoticed.
        p.Value = Variant(QStringLiteral("before"));
        p.DataType = ftUnknown;
        auto run = [&] {
            switch (c.target) {
            case String:
                return p.InitValueAsString(c.source, def);
            case Boolean:
                return p.InitValueAsBoolean(c.source, def);
            case Integer:
                return p.InitValueAsInteger(c.source, def);
            case Int64:
                return p.InitValueAsInt64(c.source, def);
            case DateTime:
                return p.InitValueAsDateTime(c.source, def);
            case Date:
                return p.InitValueAsDate(c.source, def);
            }
        };
        // Unassigned is not the same as Null: rows that expect Null take the succeeding path
        // below.
        if (c.expected.IsEmpty()) {
            try {
                run();
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.error)) << c.name;
            }
            EXPECT_EQ(p.Value, Variant(QStringLiteral("before"))) << c.name << ": changed by a failure";
            EXPECT_EQ(p.DataType, ftUnknown) << c.name;
            continue;
        }
        // Nothing catches an exception here, so an unexpected one fails the whole case.
        run();
        EXPECT_EQ(p.Value, c.expected) << c.name;
    }
}

TEST(SqlParameter, ConvertersReplaceTheTextConversionOrFinishTheStringOne)
{
    int calls = 0;
    // Counts its calls, so that a converter applied twice would show even though upper-casing
    // twice gives the same text.
    const TSQL_Parameter::TValueConverter upper = [&](const Variant &AValue, const Variant &) {
        ++calls;
        return Variant(AValue.ToString().toUpper());
    };
    TSQL_Parameter p;
    // For a text target the converter gets the finished text "7", not the number.
    p.InitValueAsString(Variant(qint32(7)), Variant::Null(), upper);
    EXPECT_EQ(calls, 1) << "applied last to the converted text";
    p.InitValueAsString(Variant(QStringLiteral("abc")), Variant::Null(), upper);
    EXPECT_EQ(p.Value, Variant(QStringLiteral("ABC")));
    EXPECT_EQ(p.DataType, ftWideString);

    const TSQL_Parameter::TValueConverter yes = [](const Variant &, const Variant &) { return Variant(true); };
    // Read normally, "no" gives False, so True proves that the converter took the place of the
    // text conversion.
    p.InitValueAsBoolean(Variant(QStringLiteral("no")), Variant::Null(), yes);
    EXPECT_EQ(p.Value, Variant(true));
    p.InitValueAsBoolean(Variant(qint32(0)), Variant::Null(), yes);
    EXPECT_EQ(p.Value, Variant(false)) << "numbers do not reach the converter";
    EXPECT_EQ(p.DataType, ftBoolean);
}

TEST(SqlParameter, StreamsRoundTripAndCheckTheirFrame)
{
    TSQL_Parameter p;
    p.Name = QStringLiteral("Ünïcode");
    // The explicit length keeps the leading zero byte; taken as a C string, the array would be
    // empty.
    p.Value = Variant(QByteArray("\0\1\2", 3));
    p.DataType = ftBlob;
    p.ColumnName = QStringLiteral("not stored");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    p.SaveToStream(buffer);
    // Four label bytes come first, then version 1 as two bytes with the low one first. The length
    // 6 is needed because the last byte is zero.
    EXPECT_TRUE(buffer.data().startsWith(QByteArray("\x01\xFC\xFB\xFA\x01\x00", 6)));

    // Saving left the position at the end, so reading has to start from the beginning again.
    buffer.seek(0);
    TSQL_Parameter q;
    q.LoadFromStream(buffer);
    EXPECT_EQ(q.Name, p.Name);
    EXPECT_EQ(q.Value, p.Value);
    EXPECT_EQ(q.DataType, ftBlob);
    EXPECT_TRUE(q.ColumnName.isEmpty());

    struct Case {
        int offset;
        char byte;
        const char *message;
    } cases[] = {
        {0, '\x02', "Failed to read parameter from stream: invalid parameter label"},
        {4, '\x02', "Failed to read parameter from stream: invalid parameter version"},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that one damaged byte does not carry over into the next
        // case.
        QByteArray bytes = buffer.data();
        bytes[c.offset] = c.byte;
        QBuffer bad(&bytes);
        bad.open(QIODevice::ReadOnly);
        try {
            q.LoadFromStream(bad);
            ADD_FAILURE() << c.message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
    // The label and version stay whole, so the loss shows only while the content is being read.
    QByteArray cut = buffer.data().left(buffer.data().size() - 2);
    QBuffer shortStream(&cut);
    shortStream.open(QIODevice::ReadOnly);
    EXPECT_THROW(q.LoadFromStream(shortStream), EStreamError);
}

TEST(SqlParameters, HoldTheStatementWithItsParameters)
{
    TSQL_Parameter a;
    a.Name = QStringLiteral("A");
    TSQL_Parameters p;
    p.SetSqlAndParameters(QStringLiteral("SELECT :A"), {a});
    EXPECT_EQ(p.ParamArray.size(), 1);
    // A new statement drops the old parameters; otherwise A would stay with a text that no longer
    // names it.
    p.SetSqlQuery(QStringLiteral("SELECT 1"));
    EXPECT_TRUE(p.ParamArray.isEmpty());
    p.Clear();
    EXPECT_TRUE(p.SQLString.isEmpty());
}

} // namespace
