// The driver without a server: the dialect rewrite, connection strings and options, parameter binding
// for both kinds, and the pool's bookkeeping (queries are made but never connected).
#include "foundation/text/CommonRoutines.h"
#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "sql/driver/tests/DriverTestSupport.h"

#include <gmock/gmock.h>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

// Checks what the driver computes without opening a connection. The first tests feed tables of
// input and expected output to the static text functions of TSQL_Driver, then inspect the
// parameters of connections it creates and the way TSQL_Core converts a parameter for each driver
// kind. The pool tests share a fixture whose clock moves only when a test advances it. They
// compare queries by address, and the pool's count covers idle queries, not those in use.
TEST(SqlDialect, StatementsAreRewrittenForMySqlOnlyAsWritten)
{
    // TOP is recognised only as the first word of the text, with nothing before it. Its number
    // moves to a LIMIT at the end, after trailing white space is cut: "select top  10 [A] ...
    // ORDER BY [A]\r\n" loses the line break and gains " LIMIT 10". getdate() needs a blank before
    // it, so "[D]=getdate()" stays as it is.
    struct Case {
        const char *name;
        const char *sql;
        const char *mysql;
    } cases[] = {
        {"names in brackets", "SELECT [ID] FROM [Clients]", "SELECT `ID` FROM `Clients`"},
        {"brackets inside literals too", "SELECT '[x]' AS [A]", "SELECT '`x`' AS `A`"},
        {"TOP becomes LIMIT", "SELECT TOP 5 * FROM [T]", "SELECT * FROM `T` LIMIT 5"},
        {"TOP in any case, rest trimmed", "select top  10 [A] FROM [T] ORDER BY [A]\r\n",
            "SELECT `A` FROM `T` ORDER BY `A` LIMIT 10"},
        {"TOP only at the very start", " SELECT TOP 5 * FROM [T]", " SELECT TOP 5 * FROM `T`"},
        {"getdate after a blank", "WHERE [D] < getdate()", "WHERE `D` < NOW()"},
        {"getdate in any case", "SET [D] = GetDate()", "SET `D` = NOW()"},
        {"getdate without blank stays", "WHERE [D]=getdate()", "WHERE `D`=getdate()"},
        {"getutcdate", "SELECT getdate() AS [v_tz], getutcdate() AS [v_utc]",
            "SELECT NOW() AS `v_tz`, UTC_TIMESTAMP() AS `v_utc`"},
        {"nothing else changes", "UPDATE T SET X = ISNULL(Y, 0) WHERE Z = :Z",
            "UPDATE T SET X = ISNULL(Y, 0) WHERE Z = :Z"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TSQL_Driver::AdjustSqlString(sdtMySql, QString::fromUtf8(c.sql)), QString::fromUtf8(c.mysql))
            << c.name;
        // SQL Server gets the text back untouched, which is why statements are written in its
        // dialect.
        EXPECT_EQ(TSQL_Driver::AdjustSqlString(sdtSqlServer, QString::fromUtf8(c.sql)), QString::fromUtf8(c.sql))
            << c.name;
    }
    try {
        // The cast makes a value outside the known kinds; the failure must name the number and not
        // fall back to one of the dialects.
        TSQL_Driver::AdjustSqlString(TSqlDriverType(5), QStringLiteral("SELECT 1"));
        FAIL() << "no failure for an unknown driver kind";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid SQL driver code: 5"));
    }
}

TEST(SqlDialect, VariableNamesFollowTheDriverKind)
{
    // The "@" marks a variable: it is dropped for SQL Server and becomes "v_" for MySQL, while a
    // name without it stays as it is. An empty name comes back empty even for sdtInvalid, whereas
    // "@X" with that kind throws.
    struct Case {
        TSqlDriverType driver;
        const char *name;
        const char *adjusted;
    } cases[] = {
        {sdtSqlServer, "@Count", "Count"},
        {sdtSqlServer, "@ Count ", "Count"},
        {sdtSqlServer, "Count", "Count"},
        {sdtMySql, "@Count", "v_Count"},
        {sdtMySql, "Count", "Count"},
        {sdtMySql, "", ""},
        {sdtInvalid, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSQL_Driver::AdjustSqlParameter(c.driver, QString::fromUtf8(c.name)), QString::fromUtf8(c.adjusted))
            << c.driver << " " << c.name;
    EXPECT_THROW(TSQL_Driver::AdjustSqlParameter(sdtInvalid, QStringLiteral("@X")), Exception);
}

TEST(SqlConnectionString, IsBuiltFromTheDecipheredSettings)
{
    TSQL_DatabaseConnectionSettings s = StoredSettings(QStringLiteral("sa"), QStringLiteral("pw"),
        QStringLiteral("dbhost,1433"), QStringLiteral("Office"), sdtSqlServer);
    // The data source is split at the comma into server and port, and the server is put in upper
    // case. The database name keeps its case.
    EXPECT_EQ(TSQL_Driver::CreateConnectionString(s),
        QStringLiteral("Provider Name=SQL Server;Login Prompt=False;Server=DBHOST;Port=1433;Database=Office;User "
                       "ID=sa;Password=pw"));

    // For MySQL the port follows a colon. The password holds a semicolon, a quote and the text of
    // another option, which unquoted would end the password early and name a second provider.
    s = StoredSettings(QStringLiteral("u"), QStringLiteral("a;Provider Name=x\"y"), QStringLiteral("db.example:3307"),
        QStringLiteral("office"), sdtMySql);
    const QString text = TSQL_Driver::CreateConnectionString(s);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Provider Name=MySQL;Login Prompt=False;Server=DB.EXAMPLE;Port=3307;")))
        << text.toStdString();
    // A password cannot add options: it reads back whole.
    const TDbConnectParams params = TDbConnectParams::FromConnectionString(text);
    EXPECT_EQ(params.Provider, TDbProvider::MySql);
    EXPECT_EQ(params.Password, QStringLiteral("a;Provider Name=x\"y"));
    EXPECT_EQ(params.Database, QStringLiteral("office"));

    // The settings hold the data source enciphered, so a new value has to be enciphered too. With
    // no port in it, the name keeps its case and the port is written as 0.
    s.DBDataSource = EncryptSettingsString(QStringLiteral("host"));
    EXPECT_THAT(TSQL_Driver::CreateConnectionString(s).toStdString(), testing::HasSubstr("Server=host;Port=0;"));

    s.DBDriver = sdtInvalid;
    try {
        TSQL_Driver::CreateConnectionString(s);
        FAIL() << "no failure for an invalid driver kind";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid SQL driver code: -1"));
    }
}

TEST(SqlConnectionString, ConnectionsGetTheirOptionsAndTlsOnlyOnMySqlWithKeyAndCertificate)
{
    TSQL_DatabaseConnectionSettings s = StoredSettings(
        QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("h:1"), QStringLiteral("d"), sdtMySql);
    s.SslKey = QStringLiteral("/k.pem");
    s.SslCaCert = QStringLiteral("/ca.pem");
    // The driver keeps the pointer, not a copy: the changes made to s below show up in the next
    // connection it creates. The settings must therefore outlive the driver.
    TSQL_Driver driver(&s);
    EXPECT_TRUE(driver.CreateConnection()->Params().SslKey.isEmpty()) << "no certificate: no TLS";

    s.SslCert = QStringLiteral("/c.pem");
    std::unique_ptr<TDbConnection> mysql = driver.CreateConnection();
    EXPECT_EQ(mysql->Params().SslKey, QStringLiteral("/k.pem"));
    EXPECT_EQ(mysql->Params().SslCert, QStringLiteral("/c.pem"));
    EXPECT_EQ(mysql->Params().SslCaCert, QStringLiteral("/ca.pem"));
    EXPECT_EQ(mysql->Params().LoginTimeout, 5);
    EXPECT_EQ(mysql->IsolationLevel(), ilRepeatableRead);
    EXPECT_TRUE(mysql->AutoCommit());

    // The key and certificate are still set, so an empty SslKey now comes from the driver kind
    // alone.
    s.DBDriver = sdtSqlServer;
    EXPECT_TRUE(driver.CreateConnection()->Params().SslKey.isEmpty());
    EXPECT_EQ(driver.CreateStoredProc()->CommandTimeout(), 300);
    EXPECT_EQ(driver.CreateQuery()->CommandTimeout(), 300);
}

TEST(SqlConnectionString, DatabaseGuidReferenceNamesTheDatabase)
{
    // A driver may exist without settings. It then reports no kind and an empty reference, and
    // fails only when a query is asked for.
    TSQL_Driver none(nullptr);
    EXPECT_EQ(none.DBGUIDReference(), QString());
    EXPECT_EQ(none.GetSqlDriverType(), sdtInvalid);
    TSQL_DatabaseConnectionSettings s;
    TSQL_Driver driver(&s);
    EXPECT_EQ(driver.DBGUIDReference(), QString());
    s.DBGUID = QStringLiteral("{A}");
    EXPECT_EQ(driver.DBGUIDReference(), QStringLiteral("|DatabaseGUID={A}"));
    try {
        none.CreateQuery();
        FAIL() << "a query without settings";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), ConnectionSettingsNotDefinedMessage());
    }
}

TEST(SqlParameterBinding, EachKindGetsItsTypes)
{
    TSQL_DatabaseConnectionSettings s;
    TSQL_Core core(&s, 205);
    // Switches the kind in the shared settings, which the core reads through its pointer, and
    // converts into a new TDbParam, so no case sees what an earlier one left behind.
    auto bind = [&](TSqlDriverType driver, TFieldType type, const Variant &value) {
        s.DBDriver = driver;
        TSQL_Parameter p;
        p.Name = QStringLiteral("P");
        p.DataType = type;
        p.Value = value;
        TDbParam param;
        core.SqlParameterToAdoParameter(p, param);
        return param;
    };
    TDbParam p = bind(sdtSqlServer, ftString, Variant(QStringLiteral("abcd")));
    EXPECT_EQ(p.DataType, ftWideString);
    // The size of a text is its length in characters: 4 for "abcd".
    EXPECT_EQ(p.Size, 4);
    p = bind(sdtMySql, ftFixedWideChar, Variant(QStringLiteral("abcd")));
    EXPECT_EQ(p.DataType, ftWideString);
    EXPECT_EQ(p.Value, Variant(QStringLiteral("abcd")));
    EXPECT_THROW(bind(sdtInvalid, ftWideString, Variant(QStringLiteral("x"))), Exception);

    const QString guidText = QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
    // The GUID goes in as bytes and comes out as text in braces for both kinds. SQL Server keeps
    // the GUID type, while MySQL receives a plain string.
    TGUID guid;
    TextToGuid(guidText, guid);
    Variant guidBytes;
    GuidToVariant(guid, guidBytes);
    p = bind(sdtSqlServer, ftGuid, guidBytes);
    EXPECT_EQ(p.DataType, ftGuid);
    EXPECT_EQ(p.Value, Variant(guidText));
    p = bind(sdtMySql, ftGuid, guidBytes);
    EXPECT_EQ(p.DataType, ftString);
    EXPECT_EQ(p.Value, Variant(guidText));

    // Any non-zero number counts as true, so 7 is sent as true. Null must stay null and not turn
    // into false.
    p = bind(sdtMySql, ftBoolean, Variant(qint32(7)));
    EXPECT_EQ(p.Value, Variant(true));
    EXPECT_TRUE(bind(sdtMySql, ftBoolean, Variant::Null()).Value.IsNull());
    // A plain date is sent with the date-and-time type.
    EXPECT_EQ(bind(sdtMySql, ftDate, Variant(qint32(40000))).DataType, ftDateTime);
    // Before a database is read its schema version is 0: money goes out as currency.
    p = bind(sdtMySql, ftCurrency, Variant(Currency::FromRaw(123400)));
    EXPECT_EQ(p.DataType, ftCurrency);
    EXPECT_EQ(p.Value, Variant(Currency::FromRaw(123400)));
    EXPECT_EQ(bind(sdtMySql, ftLargeint, Variant(qint64(1) << 40)).DataType, ftLargeint);
}

// ---- The pool's bookkeeping ---------------------------------------------------------------------

class SqlQueryPool : public ::testing::Test
{
protected:
    SqlQueryPool()
        : FSettings(StoredSettings(
            QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("127.0.0.1:1"), QStringLiteral("d"), sdtMySql)),
          FDriver(&FSettings, &FClock)
    { }

    // Returns the address of a query that has already been given back on the other thread. It may
    // have been destroyed, so callers may compare the pointer but must not use it. The join
    // guarantees that both results are written before they are read.
    TSQL_Query *MakeOnOtherThread(bool &APooled)
    {
        TSQL_Query *raw = nullptr;
        std::thread([&] {
            TSQL_QueryPtr q = FDriver.CreateQuery();
            APooled = q->IsPooled();
            raw = q.get();
        }).join();
        return raw;
    }

    // The order of these three members matters: the driver is given the addresses of the clock and
    // the settings, so both are built before it and destroyed after it.
    TStdManualClock FClock;
    TSQL_DatabaseConnectionSettings FSettings;
    TSQL_Driver FDriver;
};

TEST_F(SqlQueryPool, QueriesMadeWithoutAModeAreDestroyedEvenAfterTheModeChanged)
{
    TSQL_QueryPtr q = FDriver.CreateQuery();
    EXPECT_FALSE(q->IsPooled());
    // The query was made before the pool had a mode, and giving it back must follow the state at
    // its making, not the present one.
    FDriver.Pool().Init(sdtMySql);
    q.reset();
    EXPECT_EQ(FDriver.Pool().GetCount(), 0);
}

TEST_F(SqlQueryPool, PerThreadModeReusesQueriesOnlyOnTheirManagedThread)
{
    FDriver.Pool().Init(sdtSqlServer);
    ASSERT_EQ(FDriver.Pool().PoolMode(), TSQL_QueryPool::pmPerThread);
    TSQL_Query *mine = nullptr;
    {
        TSQL_QueryPtr q = FDriver.CreateQuery();
        EXPECT_EQ(q->ThreadUID(), 1u) << "the main thread is UID 1";
        // The query stays alive in the pool after the block, so no other query can get this
        // address while it is compared below.
        mine = q.get();
    }
    EXPECT_EQ(FDriver.Pool().GetCount(), 1);

    // A thread the manager does not know gets a fresh, unpooled query.
    bool pooled = true;
    MakeOnOtherThread(pooled);
    EXPECT_FALSE(pooled);
    EXPECT_EQ(FDriver.Pool().GetCount(), 1);

    // A managed worker keeps its own queries and never takes the main thread's.
    TStdWinSynchronizer sync;
    TStdThreadPool workers(&sync);
    TSQL_Query *first = nullptr, *second = nullptr;
    quint32 workerUID = 0;
    workers.Fork([&](TStdPooledThread *AThread) {
        workerUID = AThread->GetThreadUID();
        {
            // The temporary TSQL_QueryPtr ends with this statement, so the query is idle again
            // before the next CreateQuery and can be reused.
            first = FDriver.CreateQuery().get();
        }
        second = FDriver.CreateQuery().get();
    });
    // The lambda writes to local variables by reference, so they may be read only after the worker
    // is done.
    workers.WaitForThreads();
    EXPECT_NE(first, mine);
    EXPECT_EQ(first, second) << "the worker reused its own idle query";
    // One idle query belongs to the main thread and one to the worker.
    EXPECT_EQ(FDriver.Pool().GetCount(), 2);

    TSQL_QueryPtr again = FDriver.CreateQuery();
    EXPECT_EQ(again.get(), mine);
    // Taking the main thread's query out leaves the worker's.
    EXPECT_EQ(FDriver.Pool().GetCount(), 1);
    // release() takes the query from the smart pointer, which would otherwise give it back to the
    // pool. Free(true) then destroys it, so the count stays at 1 and does not rise to 2.
    again.release()->Free(true);
    EXPECT_EQ(FDriver.Pool().GetCount(), 1) << "a detached query is destroyed, not pooled";
}

TEST_F(SqlQueryPool, SharedModeHandsAnyThreadsIdleQueryToAnyThread)
{
    FDriver.Pool().Init(sdtMySql);
    bool pooled = false;
    TSQL_Query *made = MakeOnOtherThread(pooled);
    EXPECT_TRUE(pooled);
    EXPECT_EQ(FDriver.Pool().GetCount(), 1);
    TSQL_QueryPtr q = FDriver.CreateQuery();
    EXPECT_EQ(q.get(), made);
    // In shared mode a query is bound to no thread, which shows as UID 0.
    EXPECT_EQ(q->ThreadUID(), 0u);
    // Two users at once never share one query.
    TSQL_QueryPtr other = FDriver.CreateQuery();
    EXPECT_NE(other.get(), q.get());
}

TEST_F(SqlQueryPool, IdleQueriesExpireAfterThirtySeconds)
{
    FDriver.Pool().Init(sdtMySql);
    TSQL_Query *made = FDriver.CreateQuery().get();
    // One millisecond short of the limit, so the query must still be there.
    FClock.Advance(TSQL_QueryPool::ExpirationMsecs - 1);
    EXPECT_EQ(FDriver.Pool().GetCount(), 1);
    TSQL_QueryPtr reused = FDriver.CreateQuery();
    EXPECT_EQ(reused.get(), made) << "taking it again restarts its time";
    // The query goes back at 29,999 ms, counted from Init. The timer run at 30,000 finds it 1 ms
    // old and leaves it; the one at 60,000 finds it 30,001 ms old and frees it.
    reused.reset();
    // The expiry timer runs every 30 s: it frees the query on its first run after the query aged 30 s.
    FClock.Advance(TSQL_QueryPool::ExpirationMsecs + 1);
    EXPECT_EQ(FDriver.Pool().GetCount(), 0) << "the expiry timer freed it";

    // Taking a query retires the expired ones it meets.
    FClock.Advance(1); // off the timer's beat, so that the timer runs while the query is still young
    FDriver.CreateQuery().reset();
    // The query went back at 60,001 ms. The timer run at 90,000 finds it 29,999 ms old and keeps
    // it, so it is CreateQuery at 90,001 that meets it at exactly 30,000 ms, which already counts
    // as expired.
    FClock.Advance(TSQL_QueryPool::ExpirationMsecs);
    TSQL_QueryPtr fresh = FDriver.CreateQuery();
    // The one reuse is the query taken again before its time ran out. The two expired ones are
    // that query, freed later by the timer, and the one just retired by CreateQuery.
    EXPECT_TRUE(FDriver.Pool().GetUsageStatistics().startsWith(QStringLiteral("Reused = 1, Expired = 2")))
        << FDriver.Pool().GetUsageStatistics().toStdString();
}

TEST_F(SqlQueryPool, QueriesInUseWhenThePoolIsEmptiedDoNotComeBack)
{
    FDriver.Pool().Init(sdtMySql);
    TSQL_QueryPtr q = FDriver.CreateQuery();
    TSQL_QueryPtr idle = FDriver.CreateQuery();
    idle.reset();
    // Done frees the idle query at once but cannot reach q, which is still in use.
    FDriver.Pool().Done();
    EXPECT_EQ(FDriver.Pool().GetCount(), 0);
    // Connected again (possibly elsewhere): the old connection's query is destroyed, not pooled.
    FDriver.Pool().Init(sdtMySql);
    // The pool accepts queries again, yet q was made before Done and must not enter it: a later
    // caller could otherwise get a connection to the earlier database.
    q.reset();
    EXPECT_EQ(FDriver.Pool().GetCount(), 0);
}

TEST_F(SqlQueryPool, QueriesWithABorrowedConnectionOrAnOpenTransactionAreNotPooled)
{
    FDriver.Pool().Init(sdtMySql);
    // Declared before q, so it is destroyed after it and the query never points to a connection
    // that is gone.
    TDbConnection borrowed(TDbConnectParams {});
    TSQL_QueryPtr q = FDriver.CreateQuery();
    // Replacing the connection ends the query's ownership of it. Pooled, the query would keep a
    // pointer whose lifetime the pool does not control.
    q->SetConnection(&borrowed);
    EXPECT_FALSE(q->AutoFreeConnection());
    q.reset();
    EXPECT_EQ(FDriver.Pool().GetCount(), 0);

    q = FDriver.CreateQuery();
    q->Connection()->SetAutoCommit(false); // statements would pile up in a transaction
    // A pooled query is handed on together with its connection, so the next caller would work with
    // auto-commit off without knowing it.
    q.reset();
    EXPECT_EQ(FDriver.Pool().GetCount(), 0);
}

} // namespace
