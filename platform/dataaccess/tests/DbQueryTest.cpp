/*
 * Exercises TDbQuery and TDbStoredProc against a live MariaDB server. The tests build their tables
 * with Exec or ExecScript, or select plain constants, then drive the query objects through one
 * connection that the fixture opens per test. Data mostly makes a full circle: values are assigned
 * to named parameters, executed, selected again and compared with what went in, or recomputed from
 * the row's id. Queries are locals of the test bodies, so they are gone before TearDown closes the
 * connection they point to.
 */
#include "platform/dataaccess/DbQuery.h"
#include "platform/dataaccess/tests/DbTestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <limits>

namespace bcv::test {
namespace {

// Adds an open connection to the base fixture, which supplies the socket parameters. FConnection
// stays null when the base SetUp skipped or failed, so Connection() may only be called once SetUp
// has gone through.
class DbQueryTest : public DataAccessDatabase
{
protected:
    void SetUp() override
    {
        // The base must run first: the skip and failure checks below read the outcome it leaves,
        // and without them a skipped test would still try to connect.
        DataAccessDatabase::SetUp();
        if (!IsSkipped() && !HasFailure())
            FConnection = std::make_unique<TDbConnection>(SocketParams());
    }
    void TearDown() override
    {
        // Closed before the base tears down, so no session of this test is still open during its
        // cleanup. TearDown also runs after a skipped SetUp, where resetting the null pointer does
        // nothing.
        FConnection.reset();
        DataAccessDatabase::TearDown();
    }
    TDbConnection &Connection() { return *FConnection; }

    std::unique_ptr<TDbConnection> FConnection;
};

// Seeding the generator with the size makes the bytes repeatable: the same size gives the same
// content on each run, so a failed comparison can be reproduced.
QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(size);
    for (char &b : bytes)
        b = char(generator.generate() & 0xFF);
    return bytes;
}

// Shared by two tests. The INSERT in the round-trip test names no columns, so its parameters must
// follow this column order, and the type test lists an expected type for each column. Adding or
// moving a column here means changing those as well.
const char *ValueTable
    = "CREATE TABLE V (ID BIGINT PRIMARY KEY, TXT VARCHAR(200), MEMO LONGTEXT, I INT, BIG BIGINT, "
      "MONEY DECIMAL(19,4), AMOUNT BIGINT, DT DATETIME(3), D DATE, GID VARCHAR(38), FLAG TINYINT(1), "
      "DBL DOUBLE, BIN VARBINARY(100), BLOBV LONGBLOB)";

// Writes three rows: ID 1 with a value in each column, then ID 2 and the smallest qint64 with Null
// in the rest. Both the Null and non-Null paths thus run through the same statement object, and
// the ID column also covers a negative extreme.
TEST_F(DbQueryTest, ParametersOfEveryTypeRoundTrip)
{
    Exec(QLatin1String(ValueTable));
    // "Ø", "Ù" and "י" end in a byte from 0xD8 to 0xDB, which the driver's UTF-16 conversion takes for a surrogate.
    const QString nonLatin = QStringLiteral(
        "Grüße · Østergård Ù · Ελληνικά · Кириллица · 日本語 · עברית · 😀🧾");
    // Appends whole copies until at least 10000 UTF-16 units are reached, so no emoji is cut
    // between its two surrogates.
    QString longText;
    while (longText.size() < 10000)
        longText += nonLatin;
    const QByteArray bigBlob = RandomBytes(6 * 1024 * 1024 + 17); // sent and read in pieces
    const QByteArray smallBlob = RandomBytes(100);
    // The bytes 1 to 16 are all different, so any swap within the GUID shows up in the text that
    // is read back.
    QByteArray guidBytes(16, '\0');
    for (int i = 0; i < 16; ++i)
        guidBytes[i] = char(i + 1);
    // A leap day, one second short of the last second, with milliseconds. It goes into DT whole
    // and into D as well, where only the date may survive.
    const TDateTime moment = QDateTimeToDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC));

    TDbQuery insert(&Connection());
    insert.SetSql(QStringLiteral("INSERT INTO V VALUES (:ID, :TXT, :MEMO, :I, :BIG, :MONEY, :AMOUNT, :DT, :D, :GID, "
                                 ":FLAG, :DBL, :BIN, :BLOBV)"));
    // Sets type and value together. ParamByName returns a reference, so the changes land in the
    // query's own parameter and stay there for later executions until they are overwritten.
    const auto set = [&](const char *name, TFieldType type, const Variant &value) {
        TDbParam &p = insert.ParamByName(QLatin1String(name));
        p.DataType = type;
        p.Value = value;
    };
    set("ID", ftLargeint, Variant(qint64(1)));
    set("TXT", ftWideString, Variant(nonLatin));
    set("MEMO", ftWideString, Variant(longText));
    set("I", ftInteger, Variant(qint32(-2147483647 - 1)));
    set("BIG", ftLargeint, Variant(std::numeric_limits<qint64>::max()));
    set("MONEY", ftCurrency, Variant(Currency::FromRaw(-123456789012345678)));
    set("AMOUNT", ftLargeint, Variant(Currency::FromRaw(123400).Raw));
    set("DT", ftDateTime, Variant::FromDateTime(moment));
    set("D", ftDate, Variant::FromDateTime(moment));
    set("GID", ftGuid, Variant(guidBytes));
    set("FLAG", ftBoolean, Variant(true));
    set("DBL", ftFloat, Variant(-1.5e-300));
    set("BIN", ftBlob, Variant(smallBlob));
    set("BLOBV", ftBlob, Variant(bigBlob));
    EXPECT_EQ(insert.Execute(), 1);

    // The same statement with every value Null, typed as a row would type it.
    set("ID", ftLargeint, Variant(qint64(2)));
    // Only the values are replaced. The data types set for the first row remain, so each Null is
    // sent with a declared type.
    for (const char *name :
        {"TXT", "MEMO", "I", "BIG", "MONEY", "AMOUNT", "DT", "D", "GID", "FLAG", "DBL", "BIN", "BLOBV"})
        insert.ParamByName(QLatin1String(name)).Value = Variant::Null();
    EXPECT_EQ(insert.Execute(), 1);
    set("ID", ftLargeint, Variant(std::numeric_limits<qint64>::min()));
    EXPECT_EQ(insert.Execute(), 1);

    TDbQuery select(&Connection());
    // TXT occurs twice but is one parameter. With a text, the comparison must match on the server,
    // which shows that the text arrived intact. With Null, TXT = NULL is unknown and only the IS
    // NULL half lets the row through, so the same statement also finds the Null rows.
    select.SetSql(QStringLiteral("SELECT * FROM V WHERE ID = :ID AND (TXT = :TXT OR :TXT IS NULL)"));
    select.ParamByName(QStringLiteral("ID")).Value = qint64(1);
    select.ParamByName(QStringLiteral("TXT")).Value = nonLatin;
    select.Open();
    ASSERT_FALSE(select.Eof());
    // Reads from the current row, so these checks have to come before the call to Next.
    const auto value = [&](const char *name) { return select.FieldByName(QLatin1String(name)).Value(); };
    EXPECT_EQ(value("TXT"), Variant(nonLatin));
    EXPECT_EQ(value("MEMO"), Variant(longText));
    EXPECT_EQ(value("I"), Variant(qint32(-2147483647 - 1)));
    EXPECT_EQ(value("BIG"), Variant(std::numeric_limits<qint64>::max()));
    // The raw number has 18 significant digits, more than a double can hold, so a detour through
    // floating point would change the last ones.
    EXPECT_EQ(value("MONEY"), Variant(Currency::FromRaw(-123456789012345678)));
    EXPECT_EQ(value("AMOUNT").ToInt64(), 123400);
    EXPECT_DOUBLE_EQ(value("DT").ToDateTime(), moment);
    // The time of day is gone: the parameter held 23:59:58.123, the DATE column gives back
    // midnight of 2024-02-29.
    EXPECT_EQ(value("D"), Variant::FromDateTime(QDateToDateTime(QDate(2024, 2, 29))));
    // A GUID sent as bytes reads back as text. The first three groups are little-endian, so bytes
    // 01 02 03 04 become 04030201 and 05 06 become 0605, while the last eight bytes keep their
    // order.
    EXPECT_EQ(value("GID"), Variant(QStringLiteral("{04030201-0605-0807-090A-0B0C0D0E0F10}")));
    // Compared as a number because TINYINT(1) reads as a small integer, not as a boolean, even
    // though the parameter was ftBoolean.
    EXPECT_EQ(value("FLAG").ToInt64(), 1);
    EXPECT_EQ(value("DBL"), Variant(-1.5e-300));
    EXPECT_EQ(value("BIN"), Variant(smallBlob));
    EXPECT_TRUE(value("BLOBV").ToByteArray() == bigBlob);
    select.Next();
    EXPECT_TRUE(select.Eof());

    // The query is opened again for each id without resetting its SQL. New parameter values take
    // effect with the next Open.
    select.ParamByName(QStringLiteral("TXT")).Value = Variant::Null();
    for (qint64 id : {qint64(2), std::numeric_limits<qint64>::min()}) {
        select.ParamByName(QStringLiteral("ID")).Value = id;
        select.Open();
        ASSERT_FALSE(select.Eof());
        EXPECT_EQ(select.FieldByName(QStringLiteral("ID")).Value().ToInt64(), id);
        // Starts at 1 because ID, in column 0, is the one column that is not Null in these rows.
        for (int i = 1; i < select.FieldCount(); ++i)
            EXPECT_TRUE(select.Field(i).IsNull()) << qPrintable(select.Field(i).Name());
    }
}

// The table stays empty, so the types must come from the result's metadata and not from values.
// Near relatives are told apart: DECIMAL(19,4) gives ftBCD but DECIMAL(30,10) gives ftFMTBcd, and
// TINYINT(1) gives ftShortint but BIT(1) gives ftBoolean.
TEST_F(DbQueryTest, FieldsCarryTheTypesRowsExpect)
{
    Exec(QLatin1String(ValueTable));
    Exec(QStringLiteral("ALTER TABLE V ADD COLUMN CH CHAR(38), ADD COLUMN SI SMALLINT, ADD COLUMN R FLOAT, "
                        "ADD COLUMN WIDE DECIMAL(30,10), ADD COLUMN T TIME, ADD COLUMN B BIT(1)"));
    TDbQuery q(&Connection());
    q.SetSql(QStringLiteral("SELECT * FROM V"));
    q.Open();
    EXPECT_TRUE(q.Eof());
    // Columns are known without a row, but asking for a value at the end of the result must throw.
    EXPECT_THROW(q.Field(0).Value(), EDbError);
    const std::pair<const char *, TFieldType> expected[]
        = {{"ID", ftLargeint}, {"TXT", ftWideString}, {"MEMO", ftWideMemo}, {"I", ftInteger}, {"BIG", ftLargeint},
            {"MONEY", ftBCD}, {"AMOUNT", ftLargeint}, {"DT", ftDateTime}, {"D", ftDate}, {"GID", ftWideString},
            {"FLAG", ftShortint}, {"DBL", ftFloat}, {"BIN", ftVarBytes}, {"BLOBV", ftBlob}, {"CH", ftFixedWideChar},
            {"SI", ftSmallint}, {"R", ftSingle}, {"WIDE", ftFMTBcd}, {"T", ftTime}, {"B", ftBoolean}};
    // Guards the list itself: 14 columns from ValueTable plus the 6 added make 20, so a new column
    // cannot go unchecked.
    ASSERT_EQ(q.FieldCount(), int(std::size(expected)));
    for (const auto &[name, type] : expected)
        EXPECT_EQ(FieldTypeName(q.FieldByName(QLatin1String(name)).DataType()), FieldTypeName(type)) << name;
    // The lower-case name shows that lookup ignores case. FindField answers an unknown name with
    // nullptr, FieldByName with an exception.
    EXPECT_EQ(q.FieldByName(QStringLiteral("txt")).Size(), 200);
    EXPECT_EQ(q.FindField(QStringLiteral("Nothing")), nullptr);
    EXPECT_THROW(q.FieldByName(QStringLiteral("Nothing")), EDbError);
}

// The three column lists leave the long column out, put it in the middle and put it first, so that
// short columns are read both before and after it. NOTE is as long as the row's number, up to 2500
// characters, and Null in each seventh row.
TEST_F(DbQueryTest, ReadsEveryRowAcrossFetchBlocksAndLongColumns)
{
    // seq_1_to_2500 is a virtual table of MariaDB's Sequence engine, which yields the numbers 1 to
    // 2500 without a table being created.
    Exec(QStringLiteral("CREATE TABLE R (ID BIGINT PRIMARY KEY, NAME VARCHAR(40), NOTE TEXT); "
                        "INSERT INTO R SELECT seq, CONCAT('row ', seq), IF(seq % 7 = 0, NULL, REPEAT('x', seq)) "
                        "FROM seq_1_to_2500"));
    for (const char *columns : {"ID, NAME", "ID, NOTE, NAME", "NOTE, ID, NAME"}) {
        TDbQuery q(&Connection());
        q.SetSql(QStringLiteral("SELECT %1 FROM R ORDER BY ID").arg(QLatin1String(columns)));
        q.Open();
        qint64 expected = 0;
        // The field references are taken once and used for the whole loop: a field has to give the
        // value of whichever row the query stands on after Next. NOTE is looked up with FindField
        // because the first column list lacks it.
        const TDbField &id = q.FieldByName(QStringLiteral("ID"));
        const TDbField &name = q.FieldByName(QStringLiteral("NAME"));
        const TDbField *note = q.FindField(QStringLiteral("NOTE"));
        for (; !q.Eof(); q.Next()) {
            ++expected;
            ASSERT_EQ(id.Value().ToInt64(), expected) << columns;
            ASSERT_EQ(name.Value().ToString(), QStringLiteral("row %1").arg(expected)) << columns;
            if (note) {
                ASSERT_EQ(note->Value(),
                    expected % 7 == 0 ? Variant::Null() : Variant(QString(qsizetype(expected), QLatin1Char('x'))))
                    << columns;
            }
        }
        // Without this count, a result that ended early would pass, since the loop only checks the
        // rows it gets.
        EXPECT_EQ(expected, 2500) << columns;
    }
}

// Text of exactly `bytes` UTF-8 bytes; `seed` shifts which multi-byte character meets a given offset.
QString TextOfBytes(qsizetype bytes, int seed)
{
    static const QString pieces[]
        = {QStringLiteral("a"), QStringLiteral("ß"), QStringLiteral("€"), QStringLiteral("😀")};
    QString text;
    qsizetype used = 0;
    for (int k = seed;; ++k) {
        const QString &piece = pieces[k % 4];
        // Measured in UTF-8, since QString counts UTF-16 units: the emoji is 2 units but 4 bytes.
        const qsizetype size = piece.toUtf8().size();
        if (used + size > bytes)
            break;
        text += piece;
        used += size;
    }
    return text + QString(bytes - used, QLatin1Char('a'));
}

// Puts a zero at least at each seventh position, at 0, 7 and 14 for seed 0, so code that treats a
// blob as a terminated string would cut it short. The other bytes depend on position and seed,
// which exposes shifted pieces and swapped rows.
QByteArray BlobOfBytes(qsizetype bytes, int seed)
{
    QByteArray blob(bytes, '\0');
    for (qsizetype i = 0; i < bytes; ++i)
        blob[i] = char((i * 31 + seed) % 7 == 0 ? 0 : (i * 131 + seed) & 0xFF); // zero bytes throughout
    return blob;
}

// Contents are never stored on the test's side. Lengths, texts and blobs are functions of the id,
// used once to insert and again to check, so the expected value of a row can be rebuilt in
// whatever order or selection it is read.
TEST_F(DbQueryTest, LongTextsAndBlobsReadExactlyAcrossBlocksAndBufferSizes)
{
    // Lengths in bytes around the bound buffers' sizes (512 at first, then multiples of 256 as they grow),
    // -1 for NULL. Texts keep a NUL in their buffer, so a text of 511 bytes fills one of 512.
    std::vector<qsizetype> lengths = {-1, 0, 1, 38, 510, 511, 512, 513, 1023, 1024, 1025, 4095, 4096, 4097, 16383,
        16384, 16385, 65535, 65536, 65537, 200000};
    for (qsizetype n = 255; n <= 257; ++n)
        lengths.push_back(n);
    Exec(QStringLiteral("CREATE TABLE L (ID BIGINT PRIMARY KEY, NAME VARCHAR(40), NOTE LONGTEXT, N INT, "
                        "DATA LONGBLOB, SHORT_BIN VARBINARY(16))"));
    constexpr int Rows = 1500;
    // Ids below 300 stay short, at most 39 bytes. From 300 on the list is walked in steps of 7,
    // which shares no factor with its 24 entries, so 24 consecutive ids meet each length once. Id
    // 300 gives 2100 % 24 = 12, hence 4096 bytes; id 301 gives index 19, hence 65537. Id 700 alone
    // gets a full mebibyte.
    const auto noteLength = [&](int id) {
        if (id == 700)
            return qsizetype(1 << 20);
        return id < 300 ? qsizetype(id % 40) : lengths[size_t(id * 7) % lengths.size()];
    };
    // The step of 11 pairs the lengths differently from the notes: id 301 has a note of 65537
    // bytes but data of 257. Among the short rows each third is NULL, and id 100 has an empty
    // blob, which must not be read as NULL.
    const auto dataLength = [&](int id) {
        if (id == 1200)
            return qsizetype(1 << 20) + 3;
        return id < 300 ? qsizetype(id % 3 == 0 ? -1 : id % 50) : lengths[size_t(id * 11) % lengths.size()];
    };
    const auto note = [&](int id) {
        const qsizetype n = noteLength(id);
        return n < 0 ? Variant::Null() : Variant(TextOfBytes(n, id));
    };
    const auto data = [&](int id) {
        const qsizetype n = dataLength(id);
        return n < 0 ? Variant::Null() : Variant(BlobOfBytes(n, id));
    };
    {
        // The rows go in as one transaction, committed only after the last insert. The block also
        // ends the insert query before the reading starts.
        Connection().StartTransaction();
        TDbQuery insert(&Connection());
        insert.SetSql(QStringLiteral("INSERT INTO L VALUES (:ID, :NAME, :NOTE, :N, :DATA, :SHORT_BIN)"));
        // Types are set once, before the loop, and hold for all rows; only the values change from
        // one Execute to the next.
        insert.ParamByName(QStringLiteral("NOTE")).DataType = ftWideMemo;
        insert.ParamByName(QStringLiteral("DATA")).DataType = ftBlob;
        insert.ParamByName(QStringLiteral("SHORT_BIN")).DataType = ftVarBytes;
        for (int id = 1; id <= Rows; ++id) {
            insert.ParamByName(QStringLiteral("ID")).Value = qint64(id);
            insert.ParamByName(QStringLiteral("NAME")).Value = QStringLiteral("row %1").arg(id);
            insert.ParamByName(QStringLiteral("NOTE")).Value = note(id);
            insert.ParamByName(QStringLiteral("N")).Value = id % 5 == 0 ? Variant::Null() : Variant(qint32(-id));
            insert.ParamByName(QStringLiteral("DATA")).Value = data(id);
            // id % 17 runs from 0 to 16, so the values range from empty to exactly the column's
            // VARBINARY(16) limit.
            insert.ParamByName(QStringLiteral("SHORT_BIN")).Value = BlobOfBytes(id % 17, id);
            insert.Execute();
        }
        Connection().Commit();
    }
    // The id in row n is expected to be first + n * step. A step of 0 marks a selection with gaps,
    // where that check is skipped. The last case counts 420 rows: 299 ids below 300, plus the 121
    // multiples of 10 from 300 to 1500.
    struct Case {
        const char *sql;
        int first, count, step;
    } cases[] = {
        {"SELECT ID, NAME, NOTE, N, DATA, SHORT_BIN FROM L ORDER BY ID", 1, Rows, 1},
        {"SELECT NOTE, DATA, ID, SHORT_BIN, N, NAME FROM L ORDER BY ID", 1, Rows, 1},
        // every long value fits the first buffers
        {"SELECT ID, NOTE, NAME, DATA, N, SHORT_BIN FROM L WHERE ID < 300 ORDER BY ID", 1, 299, 1},
        // long values first come late, after blocks of short ones
        {"SELECT ID, NOTE, DATA, NAME, N, SHORT_BIN FROM L WHERE ID < 300 OR ID % 10 = 0 ORDER BY ID", 1, 420, 0},
    };
    for (const Case &c : cases) {
        TDbQuery q(&Connection());
        q.SetSql(QLatin1String(c.sql));
        q.Open();
        int rows = 0;
        for (; !q.Eof(); q.Next(), ++rows) {
            const int id = int(q.FieldByName(QStringLiteral("ID")).Value().ToInt64());
            if (c.step) {
                ASSERT_EQ(id, c.first + rows * c.step) << c.sql;
            }
            ASSERT_EQ(q.FieldByName(QStringLiteral("NAME")).Value().ToString(), QStringLiteral("row %1").arg(id));
            ASSERT_EQ(q.FieldByName(QStringLiteral("N")).Value(), id % 5 == 0 ? Variant::Null() : Variant(qint32(-id)));
            const Variant text = q.FieldByName(QStringLiteral("NOTE")).Value();
            // Null is checked apart from the content, so an empty text that came back as Null, or
            // the reverse, fails here.
            ASSERT_EQ(text.IsNull(), noteLength(id) < 0) << c.sql << " id " << id;
            ASSERT_TRUE(text.IsNull() || text.ToString() == note(id).ToString())
                << c.sql << " id " << id << " length " << noteLength(id);
            const Variant blob = q.FieldByName(QStringLiteral("DATA")).Value();
            ASSERT_EQ(blob.IsNull(), dataLength(id) < 0) << c.sql << " id " << id;
            ASSERT_TRUE(blob.IsNull() || blob.ToByteArray() == data(id).ToByteArray())
                << c.sql << " id " << id << " length " << dataLength(id);
            ASSERT_EQ(q.FieldByName(QStringLiteral("SHORT_BIN")).Value().ToByteArray(), BlobOfBytes(id % 17, id));
        }
        EXPECT_EQ(rows, c.count) << c.sql;
    }
}

// Row i holds values[i], so reading in ID order lets the row counter pick the expected text. D
// receives the same string as T and must keep only its date.
TEST_F(DbQueryTest, DatesAndTimestampsReadAsTheirDateTimes)
{
    // Before 1899-12-30 the time of day counts away from zero, as in QDateTimeToDateTime.
    const char *values[] = {"1899-12-29 06:00:00", "1899-12-30 00:00:00", "1753-01-01 12:34:56.789",
        "2024-02-29 23:59:58.123", "9999-12-31 23:59:59.999"};
    Exec(QStringLiteral("CREATE TABLE DT (ID INT PRIMARY KEY, T DATETIME(3), D DATE)"));
    for (int i = 0; i < int(std::size(values)); ++i)
        Exec(QStringLiteral("INSERT INTO DT VALUES (%1, '%2', '%2')").arg(i).arg(QLatin1String(values[i])));
    TDbQuery q(&Connection());
    q.SetSql(QStringLiteral("SELECT ID, T, D FROM DT ORDER BY ID"));
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next(), ++rows) {
        const QDateTime expected
            = QDateTime::fromString(QLatin1String(values[rows]), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // The first pattern demands milliseconds and fails for "1899-12-29 06:00:00", so such
        // values are parsed again without them.
        const QDateTime moment = expected.isValid()
            ? expected
            : QDateTime::fromString(QLatin1String(values[rows]), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Only date and time are carried over and labelled UTC, so the expected number does not
        // depend on the machine's time zone.
        const QDateTime utc(moment.date(), moment.time(), Qt::UTC);
        EXPECT_EQ(q.Field(1).Value().ToDateTime(), QDateTimeToDateTime(utc)) << values[rows];
        EXPECT_EQ(q.Field(2).Value().ToDateTime(), QDateToDateTime(utc.date())) << values[rows];
    }
    EXPECT_EQ(rows, int(std::size(values)));
    // Pins the conversion the loop relies on: day -1 with a quarter of a day counted away from
    // zero is -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)), -1.25);
}

// The cases build on each other, so their order matters. V starts as 0, 0, 1. Changing 0 to 5 hits
// two rows, then no 0 is left for the second case, and the third changes the single 1. Each
// matched row really gets a new value, so counting matched or changed rows gives the same number.
TEST_F(DbQueryTest, ExecuteReportsRowsAffectedAndOpenNeedsAResult)
{
    Exec(QStringLiteral("CREATE TABLE T (ID BIGINT PRIMARY KEY, V INT); INSERT INTO T VALUES (1, 0), (2, 0), (3, 1)"));
    TDbQuery q(&Connection());
    q.SetSql(QStringLiteral("UPDATE T SET V = :NEW WHERE V = :OLD"));
    struct Case {
        int from, to;
        qint64 rows;
    } cases[] = {{0, 5, 2}, {0, 6, 0}, {1, 5, 1}};
    for (const Case &c : cases) {
        q.ParamByName(QStringLiteral("OLD")).Value = qint32(c.from);
        q.ParamByName(QStringLiteral("NEW")).Value = qint32(c.to);
        EXPECT_EQ(q.Execute(), c.rows);
        EXPECT_EQ(q.RowsAffected(), c.rows);
    }
    // An UPDATE yields no result set, so Open must throw. By now no row has V = 1, so the
    // statement could not alter anything even if it reached the server.
    EXPECT_THROW(q.Open(), EDbError);
    q.SetSql(QStringLiteral("DELETE FROM T WHERE ID = 99"));
    EXPECT_EQ(q.Execute(), 0);
}

TEST_F(DbQueryTest, ParameterNamesFollowTheParamCheckSwitch)
{
    TDbQuery q(&Connection());
    // Off: the text goes as written, colons and all.
    q.SetParamCheck(false);
    q.SetSql(QStringLiteral("SELECT ':x', 'a:b:c' AS `c:d`"));
    EXPECT_EQ(q.Params().Count(), 0);
    q.Open();
    EXPECT_EQ(q.Field(0).Value().ToString(), QStringLiteral(":x"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("c:d")).Value().ToString(), QStringLiteral("a:b:c"));

    // On: one parameter per name, case-insensitive, values kept for names that remain.
    q.SetParamCheck(true);
    // :a and :A share one parameter, so with 1 and 10 the sum is 1 + 10 + 1 = 12.
    q.SetSql(QStringLiteral("SELECT :a + :B + :A"));
    ASSERT_EQ(q.Params().Count(), 2);
    q.ParamByName(QStringLiteral("A")).Value = qint32(1);
    q.ParamByName(QStringLiteral("b")).Value = qint32(10);
    q.Open();
    EXPECT_EQ(q.Field(0).Value().ToInt64(), 12);
    // A keeps its 1 from the previous statement and gives 2 without being assigned again. The :B
    // inside quotes is plain text, so parameter B disappears and asking for it throws.
    q.SetSql(QStringLiteral("SELECT :A * 2, ':B'"));
    ASSERT_EQ(q.Params().Count(), 1);
    q.Open();
    EXPECT_EQ(q.Field(0).Value().ToInt64(), 2);

    EXPECT_THROW(q.ParamByName(QStringLiteral("B")), EDbError);
    q.SetSql(QStringLiteral("SELECT :Forgotten"));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too, including
    // the parameter's name as written in the SQL.
    try {
        q.Open();
        FAIL() << "an unassigned parameter ran";
    } catch (const EDbError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No value for parameter \"Forgotten\""));
    }
    q.ParamByName(QStringLiteral("Forgotten")).DataType = ftInteger;
    // The value must be converted to the declared integer type as a whole; taking the leading 12
    // and dropping the "a" would be wrong.
    q.ParamByName(QStringLiteral("Forgotten")).Value = QStringLiteral("12a");
    EXPECT_THROW(q.Open(), EDbError);
}

// Prepare is called once and five executions follow with new values. The statement must still
// count as prepared afterwards, until Unprepare is called.
TEST_F(DbQueryTest, PreparedStatementsRunRepeatedlyWithNewValues)
{
    Exec(QStringLiteral("CREATE TABLE T (ID BIGINT PRIMARY KEY, NAME VARCHAR(20))"));
    TDbQuery q(&Connection());
    q.SetSql(QStringLiteral("INSERT INTO T VALUES (:ID, :NAME)"));
    q.Prepare();
    EXPECT_TRUE(q.Prepared());
    for (qint64 id = 1; id <= 5; ++id) {
        q.ParamByName(QStringLiteral("ID")).Value = id;
        q.ParamByName(QStringLiteral("NAME")).Value = QStringLiteral("n%1").arg(id);
        EXPECT_EQ(q.Execute(), 1);
    }
    EXPECT_TRUE(q.Prepared());
    q.Unprepare();
    EXPECT_FALSE(q.Prepared());
    // GROUP_CONCAT folds the five names into one row, so the expected list has a single element.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT GROUP_CONCAT(NAME ORDER BY ID) FROM T")), QStringList {"n1,n2,n3,n4,n5"});
}

TEST_F(DbQueryTest, StoredProceduresReturnTheirOutputParameters)
{
    // The procedure body contains semicolons, so the script switches the delimiter to keep them
    // from ending the CREATE statement early.
    Connection().ExecScript(QStringLiteral(
        "DELIMITER $$\n"
        "CREATE PROCEDURE TT_Probe(IN v_TicketID BIGINT, OUT v_OpenTasks INT, OUT v_Name VARCHAR(50), OUT v_Closed "
        "BOOLEAN, INOUT v_Count INT)\n"
        "BEGIN\n  SET v_OpenTasks = v_TicketID * 2;\n  SET v_Name = CONCAT('Projekt Ø ✓ ', v_TicketID);\n"
        "  SET v_Closed = NULL;\n  SET v_Count = v_Count + 1;\nEND $$\n"
        "DELIMITER ;"));
    TDbStoredProc proc(&Connection());
    // A name that carries further SQL must be refused when it is set, before any call is built
    // from it.
    EXPECT_THROW(proc.SetStoredProcName(QStringLiteral("TT_Probe; DROP TABLE X")), EDbError);
    proc.SetStoredProcName(QStringLiteral("TT_Probe"));
    // Fills the parameter list from the procedure's declaration, in declared order, so it has to
    // come before the first ParamByName.
    proc.PrepareParams();
    ASSERT_EQ(proc.Params().Count(), 5);
    EXPECT_EQ(proc.Params()[0].Direction, pdInput);
    EXPECT_EQ(proc.Params()[1].Direction, pdOutput);
    EXPECT_EQ(proc.Params()[2].Name, QStringLiteral("v_Name"));
    EXPECT_EQ(proc.Params()[4].Direction, pdInputOutput);
    // Set only once, before the loop. Each call writes the INOUT result back into the parameter,
    // which is then the next call's input: 40 becomes 41, then 42, as checked at the end.
    proc.ParamByName(QStringLiteral("v_Count")).Value = qint32(40);
    // The second ticket gives a shorter name than the first, so a character left over from the
    // earlier output would show.
    for (qint64 ticket : {21, 5}) {
        proc.ParamByName(QStringLiteral("v_TicketID")).Value = ticket;
        // A Null output must read as Null, not as what the buffer held before.
        proc.ParamByName(QStringLiteral("v_Closed")).Value = true;
        proc.ExecProc();
        EXPECT_EQ(proc.ParamByName(QStringLiteral("v_OpenTasks")).Value.ToInt64(), ticket * 2);
        EXPECT_EQ(
            proc.ParamByName(QStringLiteral("v_Name")).Value.ToString(), QStringLiteral("Projekt Ø ✓ %1").arg(ticket));
        EXPECT_TRUE(proc.ParamByName(QStringLiteral("v_Closed")).Value.IsNull());
    }
    EXPECT_EQ(proc.ParamByName(QStringLiteral("v_Count")).Value, Variant(qint32(42)));
}

} // namespace
} // namespace bcv::test
