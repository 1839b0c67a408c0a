/*
 * Checks how connection parameters travel between their stored text form, the structure and the
 * ODBC connection string, and how errors are classed as connection-level or not. The tests work on
 * strings and values alone and open no connection. Expected strings are mostly compared in full,
 * so the order of the options and their quoting are part of what is fixed here. Several checks
 * make sure that a password neither breaks out of its value nor shows up in a message or a masked
 * string.
 */
#include "platform/dataaccess/DbConnectParams.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(DbConnectParams, ReadsTheStoredTextForm)
{
    const TDbConnectParams p = TDbConnectParams::FromConnectionString(
        QStringLiteral("Provider Name=SQL Server;Login Prompt=False;Server=DBHOST\\OFFICE;Port=1433;Database=Practice;"
                       "User ID=sa;Password=s3cret"));
    EXPECT_EQ(p.Provider, TDbProvider::SqlServer);
    EXPECT_EQ(p.Server, QStringLiteral("DBHOST\\OFFICE"));
    EXPECT_EQ(p.Port, 1433);
    EXPECT_EQ(p.Database, QStringLiteral("Practice"));
    EXPECT_EQ(p.User, QStringLiteral("sa"));
    EXPECT_EQ(p.Password, QStringLiteral("s3cret"));
    // Keys and provider names are read without regard to case, and an empty port counts as 0,
    // meaning none given.
    EXPECT_EQ(TDbConnectParams::FromConnectionString(QStringLiteral("provider name=mysql;port=")).Port, 0);
}

// Writes the parameters as text and reads them back; each field must return unchanged, whatever
// characters it holds.
TEST(DbConnectParams, QuotesValuesSoThatAPasswordCannotAddOptions)
{
    TDbConnectParams p;
    p.Provider = TDbProvider::MySql;
    p.Server = QStringLiteral("db.example");
    p.Port = 3307;
    p.Database = QStringLiteral("office");
    p.User = QStringLiteral("o'brien");
    // Combines a leading and a trailing blank, a separator, a quote and braces. Read without
    // quoting, the part after the semicolon would replace the server.
    p.Password = QStringLiteral(" a;Server=evil\"{x} ");
    p.Socket = QStringLiteral("/run/my sql.sock");
    const QString text = p.ConnectionString();
    // Values are quoted when they need it: the apostrophe puts the user in quotes, while the plain
    // server and database stay bare.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Provider Name=MySQL;Login Prompt=False;Server=db.example;Port=3307;"
                                               "Database=office;User ID=\"o'brien\";Password=\"")))
        << qPrintable(text);
    const TDbConnectParams back = TDbConnectParams::FromConnectionString(text);
    EXPECT_EQ(back.Server, p.Server);
    EXPECT_EQ(back.User, p.User);
    EXPECT_EQ(back.Password, p.Password);
    EXPECT_EQ(back.Socket, p.Socket);
    EXPECT_EQ(back.Port, 3307);
}

TEST(DbConnectParams, RefusesWhatItCannotRead)
{
    // In turn: an unknown provider, a port above 65535, an unknown key, no provider at all, and a
    // quote that is never closed.
    const QString bad[] = {
        QStringLiteral("Provider Name=Oracle;Server=x"),
        QStringLiteral("Provider Name=MySQL;Port=99999"),
        QStringLiteral("Provider Name=MySQL;Colour=blue"),
        QStringLiteral("Server=x;Database=y"),
        QStringLiteral("Provider Name=MySQL;Password=\"unterminated"),
    };
    for (const QString &text : bad) {
        try {
            TDbConnectParams::FromConnectionString(text);
            ADD_FAILURE() << "accepted: " << qPrintable(text);
        } catch (const EDbError &e) {
            // The word occurs in the last text alone, as its password; the message must not repeat
            // it.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("unterminated"))) << qPrintable(e.Message());
        }
    }
}

// One structure is changed step by step, so each expectation builds on the values set before it.
TEST(DbConnectParams, BuildsTheOdbcStringOfEachDriver)
{
    TDbConnectParams p;
    p.Provider = TDbProvider::SqlServer;
    p.Server = QStringLiteral("DBHOST");
    p.Port = 1433;
    p.Database = QStringLiteral("Practice");
    p.User = QStringLiteral("sa");
    // Inside braces a closing brace is doubled and the semicolon needs nothing: p}w;d is written
    // as {p}}w;d}.
    p.Password = QStringLiteral("p}w;d");
    p.SslKey = QStringLiteral("/ignored/for/sql/server.pem");
    EXPECT_EQ(p.OdbcConnectionString(),
        QStringLiteral("DRIVER={FreeTDS};SERVER={DBHOST};PORT=1433;DATABASE={Practice};"
                       "UID={sa};PWD={p}}w;d};ClientCharset=UTF-8;"));

    p.Provider = TDbProvider::MySql;
    // A port of 0 leaves the PORT option out, as the expected string shows.
    p.Port = 0;
    p.SslKey = QStringLiteral("/etc/k.pem");
    p.SslCert = QStringLiteral("/etc/c.pem");
    EXPECT_EQ(p.OdbcConnectionString(),
        QStringLiteral("DRIVER={MariaDB Unicode};SERVER={DBHOST};DATABASE={Practice};"
                       "UID={sa};PWD={p}}w;d};CHARSET=utf8mb4;OPTION=2;SSLKEY={/etc/k.pem};"
                       "SSLCERT={/etc/c.pem};"));
    // With a CA the server's certificate is verified; no cipher list narrows the library's secure default.
    p.SslCaCert = QStringLiteral("/etc/ca.pem");
    EXPECT_TRUE(p.OdbcConnectionString().endsWith(QStringLiteral("SSLCA={/etc/ca.pem};SSLVERIFY=1;")));
    EXPECT_FALSE(p.OdbcConnectionString().contains(QStringLiteral("CIPHER"), Qt::CaseInsensitive));

    // With a socket the server is written as localhost, although the structure still names DBHOST.
    p.Socket = QStringLiteral("/tmp/db.sock");
    EXPECT_TRUE(p.OdbcConnectionString().startsWith(
        QStringLiteral("DRIVER={MariaDB Unicode};SERVER={localhost};SOCKET={/tmp/db.sock};DATABASE=")));

    // A NUL character in a value is refused with an error instead of being written into the
    // string.
    p.Password = QStringLiteral("a") + QChar(0);
    EXPECT_THROW(p.OdbcConnectionString(), EDbError);
    // The MariaDB driver trims values: refused with a clear message instead of a failed login.
    p.Password = QStringLiteral("secret ");
    EXPECT_THROW(p.OdbcConnectionString(), EDbError);
}

TEST(DbConnectParams, MasksPasswordsInBothForms)
{
    // The doubled brace does not end the value: masking stops at the single one after d, and X=1
    // survives.
    EXPECT_EQ(TDbConnectParams::MaskPasswords(QStringLiteral("DRIVER={FreeTDS};UID={sa};PWD={p}}w;d};X=1")),
        QStringLiteral("DRIVER={FreeTDS};UID={sa};PWD=***;X=1"));
    EXPECT_EQ(TDbConnectParams::MaskPasswords(QStringLiteral("User ID=u;Password=\"a;\"\"b\";Port=1")),
        QStringLiteral("User ID=u;Password=***;Port=1"));
    // Without a closing quote the end of the password is unknown, so everything from its key
    // onward is masked.
    EXPECT_EQ(
        TDbConnectParams::MaskPasswords(QStringLiteral("User ID=u;Password=\"open")), QStringLiteral("User ID=u;***"));
}

// Classes errors by SQLSTATE and by native number together with the provider. The row with 1927
// shows that a number can decide although its state is not of class 08.
TEST(DbError, TellsConnectionLevelFailuresFromStatementFailures)
{
    struct Case {
        TDbProvider provider;
        const char *state;
        int native;
        bool connectionLevel;
    } cases[] = {
        {TDbProvider::MySql, "08S01", 0, true},
        {TDbProvider::SqlServer, "08001", 0, true},
        {TDbProvider::MySql, "HY000", 2006, true}, // gone away
        {TDbProvider::MySql, "HY000", 2013, true}, // lost connection
        {TDbProvider::MySql, "HY000", 5014, true}, // write error after KILL
        {TDbProvider::MySql, "70100", 1927, true}, // connection killed
        {TDbProvider::MySql, "HY000", 1205, false}, // lock wait time-out
        {TDbProvider::MySql, "40001", 1213, false}, // deadlock
        {TDbProvider::MySql, "HY018", 1969, false}, // statement time limit
        {TDbProvider::MySql, "23000", 1062, false},
        {TDbProvider::SqlServer, "HY000", 5014, false}, // numbers belong to their server
        {TDbProvider::SqlServer, "40001", 1205, false},
        {TDbProvider::SqlServer, "HYT01", 0, true},
    };
    // The state and number are added to the message, since a failing row is not otherwise
    // identified in a table loop.
    for (const Case &c : cases)
        EXPECT_EQ(EDbError::IsConnectionLevel(c.provider, QLatin1String(c.state), c.native), c.connectionLevel)
            << c.state << " " << c.native;
}

} // namespace
} // namespace bcv
