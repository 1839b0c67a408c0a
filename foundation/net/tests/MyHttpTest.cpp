#include "foundation/net/MyHttp.h"

#include "foundation/core/Exception.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/TestHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace bcv {
namespace {

using test::TestCertificate;
using test::TestHttpRequest;
using test::TestHttpResponse;
using test::TestHttpServer;

// Tests speak only to their own loopback servers, never through a proxy of the environment.
class MyHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }
};

TestHttpResponse Ok(const QByteArray &body, test::TestHttpHeaders headers = {})
{
    return TestHttpResponse {200, "OK", std::move(headers), body};
}

QByteArray Pattern(qsizetype size)
{
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

TEST_F(MyHttp, CrackURLSplitsAbsoluteAndRelativeUrls)
{
    TUrlParts parts;
    CrackURL(QStringLiteral("  https://user:secret@Example.COM/a%20b/c?x=%26&y=2#frag "), parts);
    EXPECT_EQ(parts.Scheme, QStringLiteral("https"));
    EXPECT_EQ(parts.HostName, QStringLiteral("example.com"));
    EXPECT_EQ(parts.Port, 443);
    EXPECT_EQ(parts.UrlPath, QStringLiteral("/a%20b/c"));
    EXPECT_EQ(parts.ExtraInfo, QStringLiteral("?x=%26&y=2"));
    EXPECT_EQ(parts.Url(), QStringLiteral("https://example.com/a%20b/c?x=%26&y=2")) << "credentials leaked";

    CrackURL(QStringLiteral("http://[::1]:8080"), parts);
    EXPECT_EQ(parts.Url(), QStringLiteral("http://[::1]:8080/"));
    CrackURL(QStringLiteral("/next/page?id=7"), parts);
    EXPECT_EQ(parts.Url(), QStringLiteral("http://[::1]:8080/next/page?id=7"));

    const struct {
        QString url, message;
    } errors[] = {
        {QStringLiteral("   "), QStringLiteral("Empty URL in CrackURL")},
        {QStringLiteral("ftp://example.com/file"), QStringLiteral("WinInet Error #12006: \"Unrecognized Scheme\"")},
        {QStringLiteral("example.com/no-scheme"), QStringLiteral("WinInet Error #12005: \"Invalid URL\"")},
        {QStringLiteral("/") + QString(2047, QLatin1Char('p')), QStringLiteral("URL too long in CrackURL")},
        {QStringLiteral("http://h/") + QString(2047, QLatin1Char('p')), QStringLiteral("URL too long in CrackURL")},
    };
    for (const auto &e : errors)
        EXPECT_EQ(test::MessageOf([&] { CrackURL(e.url, parts); }), e.message) << qPrintable(e.url);
    EXPECT_EQ(parts.Url(), QStringLiteral("http://[::1]:8080/next/page?id=7")) << "a failed split changed the parts";
}

TEST_F(MyHttp, GetSendsTheClientHeadersAndKeepsTheWholeResponse)
{
    TestHttpServer server([](const TestHttpRequest &) {
        return Ok("caf\xE9 body", {{"X-Twice", "first"}, {"X-Twice", "second"}, {"x-lower", "case"}});
    });
    TMyHttp http;
    EXPECT_EQ(http.GetResponseCode(), 0);
    http.SetURL(server.Url(QStringLiteral("/file.txt?v=1")));
    http.SetPostContent(QStringLiteral("dropped by GET"));
    http.DoGet();

    EXPECT_EQ(http.GetResponseCode(), 200);
    EXPECT_EQ(http.GetResponseText(), QStringLiteral("HTTP/1.1 200 OK"));
    EXPECT_EQ(http.GetHtmlContent(), QStringLiteral("café body"));
    EXPECT_EQ(http.GetContentSize(), 9);
    EXPECT_EQ(http.GetResponseHeaderValue(QStringLiteral("X-Twice")), QStringLiteral("second"));
    EXPECT_EQ(http.GetResponseHeaderValue(QStringLiteral("X-Lower")), QString()) << "names compare case-sensitively";
    EXPECT_EQ(http.ResponseHeaders().first(), QStringLiteral("HTTP/1.1 200 OK"));

    const TestHttpRequest request = server.Requests().value(0);
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Target, "/file.txt?v=1");
    EXPECT_EQ(request.Version, "HTTP/1.0");
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2)");
    EXPECT_TRUE(request.Header("Accept").startsWith("image/gif, image/x-xbitmap"));
    EXPECT_EQ(request.Header("Accept-Language"), "en-us");
    EXPECT_FALSE(request.HasHeader("Content-Type"));
    EXPECT_TRUE(request.Body.isEmpty());
    EXPECT_TRUE(http.PostContent().isEmpty());
}

TEST_F(MyHttp, PostSendsContentAndTheCallersHeaders)
{
    TestHttpServer server([](const TestHttpRequest &) { return Ok("posted"); });
    TMyHttp http;
    http.SetURL(server.Url(QStringLiteral("/form")));
    http.SetPostContent(QStringLiteral("name=J%C3%BCrgen&n=1"));
    http.SetReferer(QStringLiteral("http://referrer.test/page"));
    http.AddRequestHeader(QStringLiteral("User-Agent"), QStringLiteral("Brindlecove updater"));
    http.AddRequestHeader(QStringLiteral("Accept:"), QStringLiteral("text/plain"));
    http.AddRequestHeader(QStringLiteral("X-Gone"), QStringLiteral("soon"));
    http.AddRequestHeader(QStringLiteral("x-gone"), QString());
    http.DoPost();
    http.SetContentType(QStringLiteral("application/json"));
    http.SetPostContent(QStringLiteral("{\"a\":1}"));
    http.DoPost();

    const QList<TestHttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Body, "name=J%C3%BCrgen&n=1");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("Referer"), "http://referrer.test/page");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Brindlecove updater");
    EXPECT_EQ(requests[0].Header("Accept"), "text/plain");
    EXPECT_FALSE(requests[0].HasHeader("X-Gone"));
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].Body, "{\"a\":1}");

    http.CopyRequestHeadersFrom({QStringLiteral(" X-One: 1 "), QString(), QStringLiteral("cookie: stolen=1")});
    EXPECT_EQ(http.RequestHeaders(), QStringList {QStringLiteral("X-One: 1")});
}

TEST_F(MyHttp, OtherMethodsSendTheirNameAndBytesAndOddNamesAreRefused)
{
    TestHttpServer server([](const TestHttpRequest &) { return Ok("answered"); });
    TMyHttp http;
    http.SetURL(server.Url(QStringLiteral("/dav/")));
    http.SetContentType(QStringLiteral("text/xml; charset=utf-8"));
    const QByteArray body("<propfind>\xC3\xBC\0</propfind>", 22);
    http.DoCustomRequest(QStringLiteral("PROPFIND"), body);
    EXPECT_EQ(http.GetHtmlContent(), QStringLiteral("answered"));
    http.SetContentType(QString());
    http.DoCustomRequest(QStringLiteral("DELETE"), QByteArray());

    const QList<TestHttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Method, "PROPFIND");
    EXPECT_EQ(requests[0].Body, body);
    EXPECT_EQ(requests[0].Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(requests[1].Method, "DELETE");
    EXPECT_TRUE(requests[1].Body.isEmpty());
    for (const char *method : {"", "GET /x HTTP/1.1\r\nX:", "put me"})
        EXPECT_THROW(http.DoCustomRequest(QString::fromLatin1(method), QByteArray()), Exception) << method;
    EXPECT_EQ(server.Requests().size(), 2);
}

TEST_F(MyHttp, RedirectsAreReturnedNotFollowedAndRelativeUrlsKeepTheHost)
{
    TestHttpServer server([](const TestHttpRequest &request) {
        if (request.Target == "/old")
            return TestHttpResponse {302, "Found", {{"Location", "/new?page=2"}}, {}};
        return Ok("target " + request.Target);
    });
    TMyHttp http;
    http.SetURL(server.Url(QStringLiteral("/old")));
    http.DoGet();
    EXPECT_EQ(http.GetResponseCode(), 302);
    EXPECT_EQ(server.Requests().size(), 1);

    http.SetURL(http.GetResponseHeaderValue(QStringLiteral("Location")));
    http.DoGet();
    EXPECT_EQ(http.GetResponseCode(), 200);
    EXPECT_EQ(http.GetHtmlContent(), QStringLiteral("target /new?page=2"));
}

TEST_F(MyHttp, FollowedRedirectsMayMoveUpToHttpsButNeverBackAndStopAtTheLimit)
{
    const TestCertificate certificate = TestCertificate::SelfSigned({}, {QStringLiteral("127.0.0.1")});
    QString plainBase; // set once the plain server listens
    TestHttpServer secure(
        [&](const TestHttpRequest &request) {
            if (request.Target == "/down")
                return TestHttpResponse {302, "Found", {{"Location", (plainBase + "/a").toUtf8()}}, {}};
            if (request.Target == "/loop")
                return TestHttpResponse {301, "Moved", {{"location", "loop"}}, {}};
            return Ok("secure " + request.Target);
        },
        &certificate);
    TestHttpServer plain([&](const TestHttpRequest &request) {
        if (request.Target == "/a")
            return TestHttpResponse {301, "Moved", {{"Location", "/b?x=1"}}, {}};
        if (request.Target == "/b?x=1")
            return TestHttpResponse {307, "Temporary", {{"Location", secure.Url(QStringLiteral("/c")).toUtf8()}}, {}};
        if (request.Target == "/up-down")
            return TestHttpResponse {
                303, "See Other", {{"Location", secure.Url(QStringLiteral("/down")).toUtf8()}}, {}};
        return Ok("plain " + request.Target);
    });
    plainBase = plain.Url(QString());

    TMyHttp http;
    http.SetTrustedCertificates(certificate.CertificatePem);
    http.SetMaxRedirects(5);
    http.SetURL(plain.Url(QStringLiteral("/a")));
    http.DoGet();
    EXPECT_EQ(http.GetResponseCode(), 200);
    EXPECT_EQ(http.GetHtmlContent(), QStringLiteral("secure /c"));
    EXPECT_EQ(http.GetURL(), secure.Url(QStringLiteral("/c")));
    EXPECT_EQ(plain.Requests().size(), 2);

    const struct {
        const char *Name;
        QString Start;
    } refused[] = {
        {"https start", secure.Url(QStringLiteral("/down"))},
        {"http start that went to https", plain.Url(QStringLiteral("/up-down"))},
    };
    for (const auto &c : refused) {
        const qsizetype before = plain.Requests().size();
        http.SetURL(c.Start);
        EXPECT_TRUE(test::MessageOf([&] { http.DoGet(); }).startsWith(QStringLiteral("Redirect refused from \"")))
            << c.Name;
        EXPECT_EQ(http.GetResponseCode(), 302) << c.Name;
        EXPECT_EQ(plain.Requests().size(), before + (c.Start.startsWith(QLatin1String("http:")) ? 1 : 0)) << c.Name;
    }

    http.SetMaxRedirects(3);
    http.SetURL(secure.Url(QStringLiteral("/loop")));
    const qsizetype before = secure.Requests().size();
    EXPECT_EQ(test::MessageOf([&] { http.DoGet(); }),
        QStringLiteral("Too many redirects (more than 3) from \"%1\"").arg(secure.Url(QStringLiteral("/loop"))));
    EXPECT_EQ(secure.Requests().size(), before + 4);
}

TEST_F(MyHttp, HostRequestHeaderChoosesTheHost)
{
    TestHttpServer server([](const TestHttpRequest &request) { return Ok(request.Header("Host")); });
    TMyHttp http;
    http.SetURL(server.Url(QStringLiteral("/a")));
    http.RequestHeaders().append(QStringLiteral("Host:localhost")); // no blank after the colon
    http.DoGet();
    EXPECT_EQ(http.GetURL(), server.Url(QStringLiteral("/a"), QStringLiteral("localhost")));
    EXPECT_EQ(http.GetHtmlContent(), QStringLiteral("localhost"));
}

TEST_F(MyHttp, ARedirectGoesToTheHostItNamesWithoutTheCallersHostHeader)
{
    QString target; // set once the server listens
    TestHttpServer server([&](const TestHttpRequest &request) {
        if (request.Target == "/r")
            return TestHttpResponse {302, "Found", {{"Location", target.toUtf8()}}, {}};
        return Ok(request.Header("Host"));
    });
    target = server.Url(QStringLiteral("/a"));
    TMyHttp http;
    http.SetMaxRedirects(1);
    http.AddRequestHeader(QStringLiteral("Host"), QStringLiteral("localhost"));
    http.SetURL(server.Url(QStringLiteral("/r")));
    http.DoGet();
    EXPECT_EQ(http.GetURL(), target);
    EXPECT_EQ(http.GetHtmlContent(), QUrl(target).authority());
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(server.Requests().first().Header("Host"), QByteArray("localhost"));
}

TEST_F(MyHttp, AResponseLargerThanTheLimitIsRefusedAndLeavesNoBody)
{
    const struct {
        const char *Name;
        QByteArray Body;
        QByteArray StatedLength; ///< empty: no Content-Length
        qint64 Limit;
        QString Message; ///< empty: accepted
    } cases[] = {
        {"a stated 5 GB", "short", "5368709120", TMyHttp::kDefaultMaxResponseSize,
            QStringLiteral("Download refused: the response of 5368709120 bytes is larger than the 1073741824 bytes "
                           "allowed")},
        {"no length, past the limit", Pattern(300 * 1024), {}, 1000,
            QStringLiteral("Download stopped: the response is larger than the 1000 bytes allowed")},
        {"no length, at the limit", Pattern(1000), {}, 1000, {}},
    };
    for (const auto &c : cases) {
        TestHttpServer server([&](const TestHttpRequest &) {
            TestHttpResponse response = Ok(c.Body);
            response.SendContentLength = false;
            if (!c.StatedLength.isEmpty())
                response.Headers.append(qMakePair(QByteArray("Content-Length"), c.StatedLength));
            return response;
        });
        TMyHttp http;
        http.SetMaxResponseSize(c.Limit);
        http.SetURL(server.Url(QStringLiteral("/big")));
        if (c.Message.isEmpty()) {
            http.DoGet();
            EXPECT_EQ(http.GetContentSize(), c.Body.size()) << c.Name;
        } else {
            EXPECT_EQ(test::MessageOf([&] { http.DoGet(); }), c.Message) << c.Name;
            EXPECT_EQ(http.GetContentSize(), 0) << c.Name;
        }
    }
}

TEST_F(MyHttp, CookiesGoBackOnlyToMatchingHostsAndPaths)
{
    TestHttpServer server([](const TestHttpRequest &request) {
        if (request.Target == "/login")
            return Ok("in",
                {{"Set-Cookie", "session=abc; Path=/; HttpOnly; SameSite=Lax"},
                    {"Set-Cookie", "secure=1; Secure; Max-Age=3600"}, {"Set-Cookie", "area=2; Path=/area"},
                    {"Set-Cookie", "foreign=3; Domain=example.com"}});
        if (request.Target == "/logout")
            return Ok("out", {{"Set-Cookie", "session=; Max-Age=0; Path=/"}});
        return Ok("page");
    });
    TMyHttp http;
    http.SetURL(server.Url(QStringLiteral("/login")));
    http.DoGet();
    EXPECT_EQ(http.GetResponseCode(), 200) << "unknown cookie attributes failed the request";
    EXPECT_EQ(http.Cookies().Count(), 3);

    const struct {
        QString url;
        QByteArray cookie;
    } visits[] = {
        {server.Url(QStringLiteral("/page")), "session=abc"},
        {server.Url(QStringLiteral("/area/x")), "session=abc; area=2"},
        {server.Url(QStringLiteral("/areas")), "session=abc"},
        {server.Url(QStringLiteral("/page"), QStringLiteral("localhost")), ""}, // another host
        {server.Url(QStringLiteral("/logout")), "session=abc"},
        {server.Url(QStringLiteral("/page")), ""},
    };
    for (const auto &visit : visits) {
        http.SetURL(visit.url);
        http.DoGet();
        EXPECT_EQ(server.Requests().last().Header("Cookie"), visit.cookie) << qPrintable(visit.url);
    }
    EXPECT_EQ(http.Cookies().Count(), 2);
}

TEST_F(MyHttp, CookieStoreHonoursDomainExpiryAndSecure)
{
    TUrlParts shop;
    CrackURL(QStringLiteral("https://www.shop.example/cart/view"), shop);
    TMyHttpCookies cookies;
    cookies.UpdateCookiesFromResponseHeader(
        {QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("Set-Cookie: wide=1; Domain=.shop.example; Secure; Path=/"),
            QStringLiteral("set-cookie: here=2; Expires=Wed, 09 Jun 2100 10:18:14 GMT"),
            QStringLiteral("Set-Cookie: gone=3; Expires=Thu, 01 Jan 1970 00:00:01 GMT"),
            QStringLiteral("Set-Cookie: other=4; Domain=elsewhere.example"),
            QStringLiteral("Set-Cookie: no-equals-sign"), QStringLiteral("Set-Cookie: id=5; Max-Age=60; Path=/cart")},
        shop);
    ASSERT_EQ(cookies.Count(), 3);
    EXPECT_EQ(cookies.Cookie(0).Domain, QStringLiteral("shop.example"));
    EXPECT_FALSE(cookies.Cookie(0).HostOnly);
    EXPECT_GT(cookies.Cookie(1).Expires, 0.0);
    EXPECT_EQ(cookies.Cookie(1).Path, QStringLiteral("/cart")) << "default path is the request's folder";

    const struct {
        QString url, header;
    } requests[] = {
        {QStringLiteral("https://www.shop.example/cart/pay"), QStringLiteral("Cookie: wide=1; here=2; id=5")},
        {QStringLiteral("https://shop.example/cart"), QStringLiteral("Cookie: wide=1")},
        {QStringLiteral("http://www.shop.example/cart"), QStringLiteral("Cookie: here=2; id=5")},
        {QStringLiteral("https://www.shop.example/"), QStringLiteral("Cookie: wide=1")},
        {QStringLiteral("https://notshop.example/cart"), QString()},
    };
    for (const auto &r : requests) {
        TUrlParts parts;
        CrackURL(r.url, parts);
        EXPECT_EQ(cookies.GetCookieHeader(parts), r.header) << qPrintable(r.url);
    }

    cookies.UpdateCookiesFromResponseHeader({QStringLiteral("Set-Cookie: ID=6; Max-Age=60; Path=/cart")}, shop);
    EXPECT_EQ(cookies.Count(), 3) << "a cookie of the same name, domain and path replaces the stored one";
    EXPECT_EQ(cookies.ReplaceNamesByValues(QStringLiteral("%wide%-%ID%-%id%")), QStringLiteral("1-6-%id%"));
    cookies.Clear();
    EXPECT_EQ(cookies.Count(), 0);
}

TEST_F(MyHttp, ProgressEventsCountTheBodyWithAndWithoutItsLength)
{
    const QByteArray body = Pattern(300 * 1024);
    for (const bool withLength : {true, false}) {
        TestHttpServer server([&](const TestHttpRequest &) {
            TestHttpResponse response = Ok(body);
            response.SendContentLength = withLength;
            return response;
        });
        TMyHttp http;
        QStringList messages;
        QList<QPair<qint64, qint64>> progress;
        http.SetOnLogEvent([&](const QString &message) { messages.append(message); });
        http.SetOnDownloadProgressEvent([&](qint64 value, qint64 total) { progress.append({value, total}); });
        http.SetURL(server.Url(QStringLiteral("/big")));
        http.DoGet();

        EXPECT_EQ(http.GetContentSize(), body.size());
        ASSERT_GT(progress.size(), 1) << withLength;
        EXPECT_EQ(progress.last().first, body.size());
        for (qsizetype i = 0; i < progress.size(); ++i) {
            EXPECT_EQ(progress[i].second, withLength ? body.size() : progress[i].first);
            if (i > 0) {
                EXPECT_GT(progress[i].first, progress[i - 1].first);
            }
        }
        QStringList expected;
        if (withLength)
            expected.append(QStringLiteral("Downloading 307200 bytes..."));
        expected.append(QStringLiteral("Downloaded 307200 bytes."));
        EXPECT_EQ(messages, expected);
    }
}

TEST_F(MyHttp, AbortKeepsWhatArrivedAndRaises)
{
    const QByteArray body = Pattern(4 * 1024 * 1024);
    TestHttpServer server([&](const TestHttpRequest &) { return Ok(body); });
    TMyHttp http;
    int asked = 0;
    http.SetOnAbortCheckEvent([&] { return ++asked == 2; });
    http.SetURL(server.Url(QStringLiteral("/large")));
    EXPECT_EQ(test::MessageOf([&] { http.DoGet(); }), QStringLiteral("Downloading aborted by user."));
    EXPECT_EQ(asked, 2);
    EXPECT_GT(http.GetContentSize(), 0);
    EXPECT_LT(http.GetContentSize(), body.size());
    EXPECT_EQ(http.GetHtmlContent().toLatin1(), body.left(http.GetContentSize()));
}

TEST_F(MyHttp, DownloadSavesTheBodyToAFileInANewFolderOrAStream)
{
    const QByteArray body = Pattern(100000);
    TestHttpServer server([&](const TestHttpRequest &) { return Ok(body); });
    TMyHttp http;
    http.SetURL(server.Url(QStringLiteral("/setup.bin")));
    http.DoGet();

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("new/folder/setup.bin"));
    for (int round = 0; round < 2; ++round) { // the second replaces the first
        http.SaveResponseToFile(target);
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body);
    }
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    http.SaveResponseToStream(&stream);
    EXPECT_EQ(stream.data(), body);
    EXPECT_NO_THROW(http.SaveResponseToFile(QString()));
}

TEST_F(MyHttp, RequestLogKeepsCredentialsOut)
{
    TestHttpServer server([](const TestHttpRequest &) {
        return Ok("ok", {{"Set-Cookie", "session=cookie-secret-1; Path=/"}});
    });
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("logs/http.log"));
    TMyHttp http;
    http.SetLogFile(logFile);
    http.AddRequestHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer token-secret-2"));
    http.SetURL(server.Url(QStringLiteral("/login")));
    http.SetPostContent(QStringLiteral("user=anna&password=body-secret-3"));
    http.DoPost();
    http.SetURL(QStringLiteral("/after"));
    http.DoGet();
    EXPECT_EQ(server.Requests().last().Header("Cookie"), "session=cookie-secret-1");
    EXPECT_EQ(server.Requests().last().Header("Authorization"), "Bearer token-secret-2");

    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    for (const char *secret : {"cookie-secret-1", "token-secret-2", "body-secret-3"})
        EXPECT_FALSE(log.contains(secret)) << secret << " in the log";
    for (const char *line : {"Starting new request\r\n", "POST /login\r\n", "Authorization: [redacted]\r\n",
             "Set-Cookie: [redacted]\r\n", "Cookie: [redacted]\r\n", "Receiving response\r\n", "Content Size: 2\r\n",
             "*** Request / Response Finished ***\r\n"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(log.count("Starting new request"), 2);
}

TEST_F(MyHttp, HttpsVerifiesTheCertificateAndTheHostName)
{
    const TestCertificate certificate
        = TestCertificate::SelfSigned({QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
    TestHttpServer server([](const TestHttpRequest &) { return Ok("secure"); }, &certificate);
    TMyHttp http;
    http.SetURL(server.Url(QStringLiteral("/")));
    EXPECT_TRUE(
        test::MessageOf([&] { http.DoGet(); }).startsWith(QStringLiteral("WinInet Error #12045: \"Invalid CA Cert\"")));
    EXPECT_EQ(http.GetResponseCode(), 0);
    EXPECT_TRUE(server.Requests().isEmpty());

    http.SetTrustedCertificates(certificate.CertificatePem);
    http.DoGet(); // TLS on a port other than 443: the scheme decides
    EXPECT_EQ(http.GetHtmlContent(), QStringLiteral("secure"));

    const TestCertificate otherName = TestCertificate::SelfSigned({QStringLiteral("localhost")}, {});
    TestHttpServer misnamed([](const TestHttpRequest &) { return Ok("wrong"); }, &otherName);
    http.SetTrustedCertificates(otherName.CertificatePem);
    http.SetURL(misnamed.Url(QStringLiteral("/")));
    EXPECT_TRUE(test::MessageOf([&] {
        http.DoGet();
    }).startsWith(QStringLiteral("WinInet Error #12038: \"Sec Cert CN Invalid\"")));
    EXPECT_EQ(http.GetResponseCode(), 0) << "a failed request kept the status of the one before";
}

TEST_F(MyHttp, TransportFailuresRaiseAndNameTheHost)
{
    quint16 closedPort;
    {
        TestHttpServer gone([](const TestHttpRequest &) { return Ok({}); });
        closedPort = gone.Port();
    }
    TMyHttp http;
    http.SetURL(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    const QString refused = test::MessageOf([&] { http.DoGet(); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("WinInet Error #12029: \"Cannot connect\" (127.0.0.1")))
        << qPrintable(refused);

    TestHttpServer truncating([](const TestHttpRequest &) {
        TestHttpResponse response = Ok("only part");
        response.Headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("1000")));
        response.SendContentLength = false;
        return response;
    });
    http.SetURL(truncating.Url(QStringLiteral("/")));
    EXPECT_EQ(test::MessageOf([&] { http.DoGet(); }), QStringLiteral("Failed to download file"));

    TMyHttp unset;
    EXPECT_TRUE(test::MessageOf([&] { unset.DoGet(); }).startsWith(QStringLiteral("WinInet Error #12005")));
    unset.AddRequestHeader(QStringLiteral("User-Agent"), QString(2048, QLatin1Char('u')));
    unset.SetURL(truncating.Url(QStringLiteral("/")));
    EXPECT_TRUE(
        test::MessageOf([&] { unset.DoGet(); }).startsWith(QStringLiteral("\"User-Agent\" header is too long: \"uuu")));
}

} // namespace
} // namespace bcv
