/*
 * Tests the loopback receiver over real sockets, with a scripted browser in place of the system
 * one. OpenUrl takes the redirect address and state out of the authorisation URL and sends the
 * scripted requests from a second thread, while the test's own thread sits in WaitForRedirect and
 * serves them. The pages are collected on that second thread, so a test joins it before it looks
 * at them.
 */
#include "screens/calendar/OAuthLoopbackReceiver.h"

#include "testsupport/PrintQt.h"

#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <thread>

using namespace bcv;

namespace {

/// Follows the authorisation URL the way the provider would: a GET to the redirect URI for each of
/// the scripted targets, from its own thread, keeping the pages it got.
class ScriptedBrowser : public TBrowserLauncher
{
public:
    QStringList Targets; ///< "%redirect%" stands for the redirect URI's path, "%state%" for the state
    QStringList Pages;
    QUrl Opened;

    bool OpenUrl(const QUrl &AUrl) override
    {
        Opened = AUrl;
        const QUrlQuery query(AUrl);
        const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        QStringList targets;
        // Targets are filled in on the calling thread and copied into the lambda, so the new
        // thread does not read the Targets member. With state "st-9", "/?state=%state%" becomes
        // "/?state=st-9".
        for (QString target : Targets)
            targets.append(target.replace(QLatin1String("%state%"), state));
        // OpenUrl must return at once: the receiver starts its event loop only afterwards, and a
        // request made here would wait for an answer nobody serves.
        FThread = std::thread([this, redirect, targets] {
            for (const QString &target : targets) {
                QTcpSocket socket;
                socket.connectToHost(redirect.host(), quint16(redirect.port()));
                // A failed connection ends the script and leaves fewer pages than targets, which
                // the size check in the test reports.
                if (!socket.waitForConnected(5000))
                    return;
                socket.write("GET " + target.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                socket.waitForBytesWritten(5000);
                QByteArray page;
                // The receiver closes the connection after its answer, which makes
                // waitForReadyRead return false and ends the loop.
                while (socket.waitForReadyRead(5000))
                    page += socket.readAll();
                page += socket.readAll();
                Pages.append(QString::fromUtf8(page));
            }
        });
        return true;
    }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }
    // Destroying a std::thread that is still joinable terminates the program, so a test that
    // leaves early must join here too.
    ~ScriptedBrowser() override { Join(); }

private:
    std::thread FThread;
};

QUrl AuthUrl(const QString &ARedirect, const QString &AState)
{
    QUrl url(QStringLiteral("https://login.example/auth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("redirect_uri"), ARedirect);
    query.addQueryItem(QStringLiteral("state"), AState);
    url.setQuery(query);
    return url;
}

} // namespace

TEST(OAuthLoopbackReceiverTest, OneRedirectWithTheExpectedStateBringsTheCode)
{
    // In the first case the icon request gets a 404 and must not end the wait, so that the second
    // request still delivers the code.
    const struct Case {
        QStringList Targets;
        bool Received;
        const char *Error;
        const char *LastPage;
    } cases[] = {
        {{QStringLiteral("/favicon.ico"), QStringLiteral("/?state=%state%&code=c-1")}, true, "", "Signed in."},
        {{QStringLiteral("/?state=other&code=c-1")}, false, "did not belong to this sign-in", "Sign-in failed."},
        {{QStringLiteral("/?state=%state%&error=access_denied")}, false, "(access_denied)", "Sign-in refused."},
        {{QStringLiteral("/?state=%state%")}, false, "(no code)", "Sign-in refused."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Targets.join(QLatin1Char(' ')).toStdString());
        ScriptedBrowser browser;
        browser.Targets = c.Targets;
        TOAuthLoopbackReceiver receiver(browser, 10000);
        const QString redirect = receiver.Start();
        EXPECT_TRUE(redirect.startsWith(QLatin1String("http://127.0.0.1:")));
        const TOAuthRedirectResult result
            = receiver.WaitForRedirect(AuthUrl(redirect, QStringLiteral("st-9")).toString(), QStringLiteral("st-9"));
        browser.Join();
        EXPECT_EQ(result.Received, c.Received);
        EXPECT_EQ(result.Code, c.Received ? QStringLiteral("c-1") : QString());
        EXPECT_TRUE(result.Error.contains(QLatin1String(c.Error))) << result.Error.toStdString();
        // The code must not leak into the error text, not even when the state was wrong.
        EXPECT_FALSE(result.Error.contains(QLatin1String("c-1")));
        // Stops the test on a missing page, as first and last below need a list that is not empty.
        ASSERT_EQ(browser.Pages.size(), c.Targets.size());
        EXPECT_TRUE(browser.Pages.last().contains(QLatin1String(c.LastPage))) << browser.Pages.last().toStdString();
        if (c.Targets.size() > 1)
            EXPECT_TRUE(browser.Pages.first().startsWith(QLatin1String("HTTP/1.1 404")));
    }
}

// With no targets the browser thread ends without connecting, so only the 200 ms timer can end the
// wait. The late connection then has to fail, which shows that the port was given up.
TEST(OAuthLoopbackReceiverTest, NoAnswerTimesOutAndTheListenerCloses)
{
    ScriptedBrowser browser;
    TOAuthLoopbackReceiver receiver(browser, 200);
    const QUrl redirect(receiver.Start());
    const TOAuthRedirectResult result
        = receiver.WaitForRedirect(AuthUrl(redirect.toString(), QStringLiteral("s")).toString(), QStringLiteral("s"));
    EXPECT_FALSE(result.Received);
    EXPECT_EQ(result.Error, QStringLiteral("The sign-in timed out. Sign in again."));
    QTcpSocket late;
    late.connectToHost(redirect.host(), quint16(redirect.port()));
    EXPECT_FALSE(late.waitForConnected(1000));
}
