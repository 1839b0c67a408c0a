/*
 * Maps the text of a connection error to advice for the user. GetRecommendationFromError
 * lower-cases the message and walks the rule table from the top; the first text it finds selects a
 * TAdvice value, and AdviceText turns that into sentences with the installation's service name,
 * support contact or versions filled in. Nothing here keeps state between calls. A new kind of
 * advice needs an enumerator, a rule and a case in AdviceText.
 */
#include "app/ConnectionAdvice.h"

#include <initializer_list>

namespace bcv {

namespace {

// Several rules may share a value: the Windows socket numbers and the texts of this system lead to
// the same advice.
enum TAdvice {
    aFirewallA,
    aFirewallB,
    aHostDown,
    aNoInternet,
    aSettings,
    aReinstall,
    aReconnect,
    aOutdated,
    aServerDown
};

// The initializer_list does not own its strings. Their array lives as long as kRules because the
// table is initialised directly at namespace scope; a rule put together inside a function and
// returned from it would point to an array that is gone.
struct TAdviceRule {
    // Must be lower case, since the message is lower-cased before the search. The parentheses
    // belong to the match: "(111)" is not found in "(1113)". A message with both "(2002)" and
    // "(111)" gets aServerDown, because that rule stands before the one for "(111)".
    std::initializer_list<const char *> Texts;
    TAdvice Advice;
};

// The order decides when a message holds texts of several rules. The numbers in parentheses are the
// socket error numbers that the drivers put into their messages: Windows ones first, then those of
// this system (110 timed out, 104 reset, 101 network unreachable, 113 no route, 111 refused).
const TAdviceRule kRules[] = {
    {{"(10060)", "(10063)", "(10013)"}, aFirewallA},
    {{"(10054)", "(10051)", "(10053)", "(10057)"}, aFirewallA},
    {{"(10064)", "(10065)"}, aHostDown},
    {{"(10050)"}, aNoInternet},
    {{"sql server does not exist", "unknown mysql server host", "(10061)"}, aFirewallB},
    {{"login failed for user", "no database selected", "cannot open database", "access denied for user",
         "invalid authorization", "invalid connection"},
        aSettings},
    {{"no default driver specified"}, aReinstall},
    {{"user authentication failed"}, aReconnect},
    {{"application version is outdated"}, aOutdated},
    // The database client library (2002 local socket, 2003 server, 2005 host, 1045 log-in, 1049
    // database) and the system's texts.
    {{"(110)", "connection timed out", "(104)", "connection reset by peer", "(101)", "network is unreachable"},
        aFirewallA},
    {{"(113)", "no route to host"}, aHostDown},
    {{"can't connect to local server through socket", "can't connect to local mysql server", "(2002)"}, aServerDown},
    {{"(111)", "connection refused", "unknown server host", "name or service not known",
         "temporary failure in name resolution", "(2003)", "(2005)"},
        aFirewallB},
    {{"unknown database", "(1045)", "(1049)"}, aSettings},
};

// Shifts A to Z by 32, so 65 becomes 97, and leaves other characters alone. That is enough here
// because the rule texts are plain ASCII.
QString AsciiLower(const QString &AText)
{
    QString result = AText;
    for (QChar &c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return result;
}

// Gives the host name followed by " (IP=address)", or the bare host name when no address is set,
// so the advice shows no empty parentheses.
QString ServiceName(const TConnectionAdviceSettings &ASettings)
{
    if (ASettings.ServiceAddress.isEmpty())
        return ASettings.ServiceHostName;
    return ASettings.ServiceHostName + QStringLiteral(" (IP=") + ASettings.ServiceAddress + QLatin1Char(')');
}

QString AdviceText(
    TAdvice AAdvice, const TConnectionAdviceVersions &AVersions, const TConnectionAdviceSettings &ASettings)
{
    // There is no default branch: an enumerator without a case falls through to the empty text at
    // the end, which callers cannot tell from "no rule applies".
    switch (AAdvice) {
    case aFirewallA:
        return QStringLiteral(
                   "Most likely, the connection is blocked by your firewall or your computer has no internet "
                   "connection. Please check your internet connection and have your firewall allow all "
                   "connections to ")
            + ServiceName(ASettings) + QLatin1Char('.');
    // Unlike aFirewallA, this also names wrong connection settings as a cause: its rules cover
    // refused connections and unknown hosts, which a wrong server name or port can produce as
    // well.
    case aFirewallB:
        return QStringLiteral("Most likely, the connection is blocked by your firewall, your computer has no internet "
                              "connection or your database connection settings are invalid.\r\nPlease \r\n  a) check "
                              "your internet connection\r\n  b) have your firewall allow all connections to ")
            + ServiceName(ASettings)
            + QStringLiteral(
                "\r\n  c) try to recreate connection by selecting menu File / Accept invitation if you have "
                "invitation to Brindlecove\r\n  d) contact your Brindlecove account administrator if the "
                "issue persists");
    case aHostDown:
        return QStringLiteral("Most likely, database address is invalid or remote host is down. Please contact "
                              "Brindlecove support (")
            + ASettings.SupportContact + QStringLiteral(").");
    case aNoInternet:
        return QStringLiteral(
            "Most likely, your computer has no internet connection. Please check your internet connection settings.");
    case aSettings:
        return QStringLiteral(
            "Most likely, your database connection settings are invalid. Please try to recreate connection by "
            "selecting menu File / Accept invitation if you have invitation to Brindlecove and contact your account "
            "administrator if the issue persists");
    case aReinstall:
        return QStringLiteral("Most likely, the installation failed to complete. Please reinstall application using "
                              "the latest setup executable or contact support if the issue persists");
    case aReconnect:
        return QStringLiteral(
            "Please reconnect by selecting menu File / Select connection and enter your login and password.");
    // The one case that uses AVersions. Each arg call fills the lowest marker left, so the calls
    // must stay in the order database version, program version text, highest usable database
    // version.
    case aOutdated:
        return QStringLiteral("The current database version %1 was created by a newer version of Brindlecove.\r\n"
                              "Your current application build %2 can work with database version up to %3.\r\n"
                              "Please upgrade application by selecting menu \"File / Update application\".")
            .arg(AVersions.DatabaseVersion)
            .arg(AVersions.ApplicationVersionText)
            .arg(AVersions.ApplicationSchemaVersion);
    case aServerDown:
        return QStringLiteral("Most likely, the database server is not running on this computer. Please start the "
                              "database server or check the data source of the connection and contact your account "
                              "administrator if the issue persists");
    }
    return QString();
}

} // namespace

QString GetRecommendationFromError(const QString &AErrorMessage, const TConnectionAdviceVersions &AVersions,
    const TConnectionAdviceSettings &ASettings)
{
    // Rules are tried in table order, so a more specific rule must stand above a general one.
    // Within one rule the order of the texts has no effect, as they share their advice. An empty
    // message contains none of the texts and gives an empty result.
    const QString message = AsciiLower(AErrorMessage);
    for (const TAdviceRule &rule : kRules)
        for (const char *text : rule.Texts)
            if (message.contains(QLatin1String(text)))
                return AdviceText(rule.Advice, AVersions, ASettings);
    return QString();
}

} // namespace bcv
