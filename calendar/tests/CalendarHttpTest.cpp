/*
 * Exercises the static helpers and the credential handling of TCalendarHttp without opening a
 * connection: URL building and merging, the authorization value, date conversions and the check of
 * JSON answers. Rejected input surfaces as an Exception, which ErrorOf turns into its message text
 * so that a test can compare the exact wording. The tests share no state.
 */
#include "calendar/ClassCalendarHttp.h"
#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {
// An empty result means the action threw nothing. Only Exception is caught, so a throw of an
// unrelated type still fails the test.
QString ErrorOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}
} // namespace

TEST(CalendarHttpTest, UrlHelpers)
{
    EXPECT_EQ(
        ErrorOf([] { TCalendarHttp::BuildActionUrl(QStringLiteral("api.example"), QStringLiteral("calendars"), {}); }),
        QStringLiteral("Action URL does not start with \"/\" for TCalendarHttp"));
    EXPECT_EQ(ErrorOf([] { TCalendarHttp::BuildActionUrl({}, QStringLiteral("/x"), {}); }),
        QStringLiteral("API Server Name is not initialized for TCalendarHttp"));
    EXPECT_EQ(
        TCalendarHttp::BuildActionUrl(QStringLiteral("api.example"), QStringLiteral("/v1"), QStringLiteral("?a=1")),
        QStringLiteral("https://api.example/v1?a=1"));
    // An empty path stays empty instead of turning into "/".
    EXPECT_TRUE(TCalendarHttp::IncludeTrailingForwardSlash(QString()).isEmpty());
    EXPECT_EQ(TCalendarHttp::IncludeTrailingForwardSlash(QStringLiteral("/a")), QStringLiteral("/a/"));

    const QString base = QStringLiteral("https://dav.example:8443/dav/user/");
    // An absolute path replaces the whole path of the base but keeps its host and port; the
    // relative form below climbs from /dav/user/ to /dav/.
    EXPECT_EQ(TCalendarHttp::MergeUrl(base, QStringLiteral("/dav/user/cal1/")),
        QStringLiteral("https://dav.example:8443/dav/user/cal1/"));
    EXPECT_EQ(TCalendarHttp::MergeUrl(base, QStringLiteral("../cal2/")),
        QStringLiteral("https://dav.example:8443/dav/cal2/"));
}

TEST(CalendarHttpTest, AuthorisationAndDates)
{
    TCalendarHttp http;
    EXPECT_TRUE(http.AuthorizationValue().isEmpty());
    // User, colon and password make 60 + 1 + 9 = 70 bytes in UTF-8, or 96 Base64 characters,
    // enough for an encoder that wraps at 76 to insert a line break, which a header value must not
    // contain.
    const QString longUser(60, QLatin1Char('u'));
    http.SetBasicAuth(longUser, QStringLiteral("pässword"));
    EXPECT_FALSE(http.AuthorizationValue().contains(QLatin1Char('\n')));
    // Skips the six characters of "Basic ".
    EXPECT_EQ(QByteArray::fromBase64(http.AuthorizationValue().mid(6).toLatin1()),
        (longUser + QStringLiteral(":pässword")).toUtf8());
    http.SetTokenAuth(QStringLiteral("tok"));
    EXPECT_EQ(http.AuthorizationValue(), QStringLiteral("Bearer tok"));
    TCalendarHttp copy(&http);
    EXPECT_EQ(copy.AuthMethod(), TAuthMethod::amToken);

    // Month 00 counts as January, while a month that is no number gives 0 without an exception.
    EXPECT_EQ(TCalendarHttp::IsoToDate(QStringLiteral("2021-00-15")), QDateToDateTime(QDate(2021, 1, 15)));
    EXPECT_EQ(TCalendarHttp::IsoToDate(QStringLiteral("2021-xx-15")), 0);
    EXPECT_EQ(TCalendarHttp::DateToWL(QDateToDateTime(QDate(2021, 3, 5))), QStringLiteral("2021-03-05T00:00:00Z"));
    EXPECT_EQ(TCalendarHttp::ConvertTimeZone(QStringLiteral("Europe/Berlin"), QStringLiteral("UTC"), 0), 0);
    TDateTime value = 0;
    // 10:00 at offset +02:00 is kept as 08:00 UTC.
    EXPECT_TRUE(TCalendarHttp::IsoToDateTime(QStringLiteral("2021-03-05T10:00:00+02:00"), value));
    EXPECT_EQ(TCalendarHttp::DateTimeToWDTime(value), QStringLiteral("20210305T080000Z"));
    EXPECT_FALSE(
        ErrorOf([&] { TCalendarHttp::IsoToDateTime(QStringLiteral("2021-03-05 trailing"), value); }).isEmpty());
}

TEST(CalendarHttpTest, JsonAnswersAndTheirErrors)
{
    // An empty Error means the answer must be accepted. Line breaks in a server message become ".
    // ", so "Bad\ncredentials" reads "Bad. credentials." in the error.
    struct Case {
        int Status;
        const char *Body;
        const char *Error;
    } cases[] = {
        {200, R"({"id":"1"})", ""},
        {400, R"({"error":{"code":400}})", "Server returned an error: code=400"},
        {401, R"({"error":{"message":"Bad\ncredentials"}})", "Server returned an error; message=Bad. credentials."},
        {400, R"({"error":"invalid_grant","error_description":"expired"})",
            "Server returned an error: code=invalid_grant; message=expired"},
        {400, R"({"error":[1]})", "Server returned a JSON error: [1]"},
        {500, R"({})", "Server returned an invalid HTTP response code (500): \"Server Error\""},
        // A refusal without an error member is still a failure.
        {403, R"({"id":"1"})", "Server returned an invalid HTTP response code (403): \"Server Error\""},
        {400, "", "Server returned an invalid HTTP response code (400): \"Server Error\""},
        {200, "", "Server returned an invalid empty JSON object as a response"},
        {200, "[1]", "Server failed to return a valid JSON object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body);
        const QString error = ErrorOf(
            [&] { TCalendarHttp::ParseJsonResponse(c.Status, QStringLiteral("Server Error"), QByteArray(c.Body)); });
        EXPECT_EQ(error, QString::fromUtf8(c.Error));
    }
    // Only the start of the message is fixed; the text after the colon is left open.
    EXPECT_TRUE(ErrorOf([] {
        TCalendarHttp::ParseJsonResponse(200, {}, "{nope");
    }).startsWith(QStringLiteral("Server returned an invalid JSON object: ")));
}
