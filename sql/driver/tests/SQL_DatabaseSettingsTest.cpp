// The settings table through the driver: typed values, saving only what changed, reading one value,
// and the upgrade marks.
#include "foundation/text/Convert.h"
#include "sql/driver/ValueTexts.h"
#include "sql/driver/tests/DriverTestSupport.h"

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs TSQL_DatabaseSettings against a real Settings table. Set-up creates the table and connects
// one TSQL_Core; the tests then add rows with plain SQL, work through the settings object of that
// core, and check its getters or the raw VALUE column. Changes gather in the object and reach the
// table on a save, so the raw checks follow SaveDatabaseSettings or SaveChanges. A second settings
// object loaded from the same core proves that a value came from the table and not from memory.
class SqlDatabaseSettings : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // A fatal failure or a skip in the base set-up merely returns from that function, so it
        // must be tested here or the next lines would run without a prepared database.
        if (HasFatalFailure() || IsSkipped())
            return;
        CreateSettingsTable(205);
        FCore.Connect();
    }

    // Reads the rows of one name past the settings object. The result is a list, so comparing it
    // with a one-element list also proves that the name has no second row. AName is pasted into
    // the SQL and must not contain a quote.
    QStringList Stored(const char *AName)
    {
        return QueryColumn(QStringLiteral("SELECT VALUE FROM Settings WHERE Name = '%1'").arg(QLatin1String(AName)));
    }

    // The number matches the one given to CreateSettingsTable; a later test sets 'Tables' to the
    // text 205 and expects no change from it.
    TSQL_Core FCore {&FSettings, 205};
};

TEST_F(SqlDatabaseSettings, StoredTextsReadAsTheKeysTypesAndUnknownRowsAreKept)
{
    Exec(QStringLiteral("INSERT INTO Settings VALUES ('EnableClientPortal', 'True'), ('EnableDocuSign', 'False'),"
                        " ('ClientPortalUploadCategoryID', '5000000000'), ('UserAuthenticationMode', '7'),"
                        " ('ClientPortalUploadNotification', '2'), ('Custom', ' kept ')"));
    TSQL_DatabaseSettings &s = FCore.DatabaseSettings();
    // The rows were inserted after SetUp had connected, so they have to be loaded explicitly.
    s.Load(FCore);
    EXPECT_TRUE(s.GetClientPortalEnabled());
    EXPECT_FALSE(s.GetDocuSignEnabled());
    EXPECT_FALSE(s.ShowClientEmailsOnly());
    EXPECT_FALSE(s.GetAllowEmptyUserPassword());
    // 5000000000 is above 4294967295, so this fails if the ID passes through 32 bits on its way.
    EXPECT_EQ(s.GetClientPortalUploadCategoryID(), 5000000000);
    EXPECT_EQ(s.GetUserAuthenticationMode(), uamSaveLoginAndPassword) << "out of range";
    EXPECT_EQ(s.GetClientPortalUploadNotification(), ntBoth);
    // Blanks at both ends survive here, while ReadValueFromDatabase trims the value it reads.
    EXPECT_EQ(s.GetValue(QStringLiteral("Custom")), Variant(QStringLiteral(" kept ")));
    EXPECT_EQ(s.GetValue(QStringLiteral("Build")), Variant(QStringLiteral("0.0.0.0"))) << "a default";
    EXPECT_TRUE(s.GetValue(QStringLiteral("Unknown")).IsNull());
    EXPECT_TRUE(s.ChangedNames().isEmpty()) << "a freshly loaded table has no changes";

    // Setting accepts any text; the typed getter is what rejects it. A bad Boolean throws, unlike
    // the out-of-range number above, which falls back to a default.
    s.SetValue(QStringLiteral("AllowEmptyUserPassword"), Variant(QStringLiteral("maybe")), false);
    try {
        s.GetAllowEmptyUserPassword();
        FAIL() << "read a non-Boolean";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid empty user password enabled/disabled setting: maybe"));
    }
}

TEST_F(SqlDatabaseSettings, OnlyChangedNamesAreWrittenAndNewOnesInserted)
{
    TSQL_DatabaseSettings &s = FCore.DatabaseSettings();
    s.SetClientPortalEnabled(true);
    // The quotes would end the literal early if the value were pasted unescaped into the
    // statement.
    s.SetClientPortalUrl(QStringLiteral("https://portal.example/x?a='1'"));
    s.SetClientPortalEnabled(true);
    s.SetValue(QStringLiteral("Tables"), Variant(QStringLiteral("205")), true);
    // Names are listed in the order of their first change, and setting EnableClientPortal twice
    // lists it once.
    EXPECT_EQ(s.ChangedNames(), (QStringList {"EnableClientPortal", "ClientPortalURL"}))
        << "an unchanged value is no change";
    FCore.SaveDatabaseSettings();
    EXPECT_EQ(Stored("EnableClientPortal"), QStringList {"True"});
    EXPECT_EQ(Stored("ClientPortalURL"), QStringList {"https://portal.example/x?a='1'"});

    TSQL_QueryPtr q = FCore.CreateQuery();
    EXPECT_FALSE(s.SaveChanges(*q)) << "nothing left to write";

    // A value changed here that another workstation already stored updates its row, never adds one.
    Exec(QStringLiteral("UPDATE Settings SET VALUE = 'False' WHERE Name = 'EnableClientPortal'"));
    // The row already holds 'False', so the update alters nothing and MySQL by default reports
    // zero affected rows. Taking that zero for a missing row would insert a second one, which the
    // one-element list below would show.
    s.SetClientPortalEnabled(false);
    EXPECT_TRUE(s.SaveChanges(*q));
    EXPECT_EQ(Stored("EnableClientPortal"), QStringList {"False"});

    TSQL_DatabaseSettings fresh;
    fresh.Load(FCore);
    EXPECT_EQ(fresh.GetClientPortalUrl(), QStringLiteral("https://portal.example/x?a='1'"));
}

TEST_F(SqlDatabaseSettings, OneValueIsReadStraightFromTheTable)
{
    Exec(QStringLiteral("INSERT INTO Settings VALUES ('Build', ' 1.2.3.4 '), ('Twice', 'a'), ('Twice', 'b')"));
    TSQL_QueryPtr q = FCore.CreateQuery();
    EXPECT_EQ(TSQL_DatabaseSettings::ReadValueFromDatabase(*q, QStringLiteral("Build")), QStringLiteral("1.2.3.4"));
    // Pasted into the SQL, the last name would give the condition Name = 'Build' OR '1'='1', which
    // matches every row and would fail with the multiple-rows message instead of the empty-result
    // one.
    struct Case {
        const char *name;
        const char *message;
    } cases[] = {
        {"Missing", "Query returned an empty result set"}, {"Twice", "Query returned multiple rows as result"},
        {"Build' OR '1'='1", "Query returned an empty result set"}, // a name is a value, never SQL
    };
    for (const Case &c : cases) {
        try {
            TSQL_DatabaseSettings::ReadValueFromDatabase(*q, QString::fromUtf8(c.name));
            ADD_FAILURE() << c.name;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.name;
        }
        // The same query serves the next case, so it has to be closed after a failure as well.
        EXPECT_FALSE(q->Active());
    }
}

TEST_F(SqlDatabaseSettings, UpgradeMarksRoundTripThroughTheTable)
{
    TSQL_DatabaseSettings &s = FCore.DatabaseSettings();
    // Both variables start with other values, so the checks show that the getter overwrites them
    // when no mark is set.
    TDateTime when = 1;
    QString machine = QStringLiteral("x");
    s.GetUpgradeValues(when, machine);
    EXPECT_EQ(when, 0);
    EXPECT_TRUE(machine.isEmpty());

    const TDateTime started = EncodeDate(2024, 3, 5) + EncodeTime(10, 11, 12, 345);
    s.SetUpgradeValues(started, QStringLiteral("WS-07"));
    FCore.SaveDatabaseSettings();
    EXPECT_EQ(Stored("UpgradeInProgress"), QStringList {"2024-03-05T10:11:12.345Z"});
    TSQL_DatabaseSettings other;
    other.Load(FCore);
    other.GetUpgradeValues(when, machine);
    // A TDateTime counts days, so 1e-9 is about 0.09 ms: the milliseconds must survive the trip
    // through text.
    EXPECT_NEAR(when, started, 1e-9);
    EXPECT_EQ(machine, QStringLiteral("WS-07"));

    // An unreadable mark reads as now, so a stale or damaged mark still warns.
    for (const char *bad : {"yesterday", "2024-03-05T10:11:12Zjunk"}) {
        other.SetValue(QStringLiteral("UpgradeInProgress"), Variant(QString::fromUtf8(bad)), false);
        other.GetUpgradeValues(when, machine);
        // The tolerance is one hour. The second text begins with a valid 2024 time, so reading
        // just that part and ignoring the junk would miss by far.
        EXPECT_NEAR(when, QDateTimeToDateTime(QDateTime::currentDateTimeUtc()), 1.0 / 24) << bad;
    }

    s.ClearUpgradeValues();
    FCore.SaveDatabaseSettings();
    // Clearing blanks the value and keeps the row: the list still has one element.
    EXPECT_EQ(Stored("UpgradeInProgress"), QStringList {""});
}

} // namespace
