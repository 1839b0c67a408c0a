// The advice chosen for a connection error.
#include "app/ConnectionAdvice.h"

#include <gtest/gtest.h>

using namespace bcv;

// Each sample error text goes through GetRecommendationFromError with the same versions and
// settings, and the start of the advice shows which rule decided. The second row holds both a
// socket code and a failed login, and the socket code wins: the advice is about the firewall.
TEST(ConnectionAdviceTest, TheFirstMatchingRuleDecides)
{
    TConnectionAdviceSettings settings;
    settings.ServiceHostName = QStringLiteral("db.example.test");
    settings.ServiceAddress = QStringLiteral("192.0.2.7");
    settings.SupportContact = QStringLiteral("help@example.test");
    // In order: the database version, the application build and the highest database version that
    // build can work with, as the last check spells them out.
    const TConnectionAdviceVersions versions {206, QStringLiteral("0.01.00.00"), 205};
    // The starts must run past the word firewall, because refused connections (10061, 111) go on
    // with a comma and timeouts (10060, 110) with "or".
    const struct {
        const char *Message;
        const char *AdviceStart; // empty: no advice
    } cases[] = {
        {"TCP Provider: (10061) refused", "Most likely, the connection is blocked by your firewall, your computer"},
        {"socket (10060) and Login failed for user 'x'", "Most likely, the connection is blocked by your firewall or"},
        {"(10065) no route",
            "Most likely, database address is invalid or remote host is down. Please contact "
            "Brindlecove support (help@example.test)."},
        {"(10050)", "Most likely, your computer has no internet connection."},
        {"Access denied for user 'bcv'@'localhost' (using password: YES)",
            "Most likely, your database connection settings"},
        {"Unknown database 'nothere'", "Most likely, your database connection settings"},
        {"Can't connect to server on '127.0.0.1' (111)",
            "Most likely, the connection is blocked by your firewall, your"},
        {"Can't connect to server on '10.1.1.1' (110)", "Most likely, the connection is blocked by your firewall or"},
        {"Unknown server host 'nohost' (-2)", "Most likely, the connection is blocked by your firewall, your"},
        {"Can't connect to local server through socket '/run/x.sock' (2)",
            "Most likely, the database server is not running"},
        {"User authentication failed.", "Please reconnect by selecting menu File / Select connection"},
        {"Data source name not found and no default driver specified", "Most likely, the installation failed"},
        {"Something else", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        const QString advice = GetRecommendationFromError(QLatin1String(c.Message), versions, settings);
        // An empty start needs a branch of its own: every string starts with the empty string, so
        // startsWith would accept any advice at all.
        if (*c.AdviceStart == 0)
            EXPECT_TRUE(advice.isEmpty()) << advice.toStdString();
        else
            EXPECT_TRUE(advice.startsWith(QLatin1String(c.AdviceStart))) << advice.toStdString();
    }
    // The service host and address from the settings are filled in at the end of the timeout
    // advice, which the starts in the table do not reach.
    EXPECT_TRUE(GetRecommendationFromError(QStringLiteral("(10060)"), versions, settings)
                    .endsWith(QLatin1String("allow all connections to db.example.test (IP=192.0.2.7).")));
    EXPECT_EQ(GetRecommendationFromError(QStringLiteral("This application version is outdated."), versions, settings),
        QStringLiteral(
            "The current database version 206 was created by a newer version of Brindlecove.\r\nYour current "
            "application build 0.01.00.00 can work with database version up to 205.\r\nPlease upgrade "
            "application by selecting menu \"File / Update application\"."));
}
