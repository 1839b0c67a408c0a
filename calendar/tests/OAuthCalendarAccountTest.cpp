/*
 * Tests the OAuth sign-in, token refresh and token storage with no browser and no real provider.
 * RequestTokens hands the authorisation URL to ScriptedReceiver, which records its query and
 * returns a scripted result; a code is then exchanged over HTTPS at TokenEndpoint, which checks it
 * against the recorded challenge. Prepare has to run before a sign-in, because it sets the
 * addresses, the certificate and the receiver. The outcome is seen through the account's
 * callbacks, its token members and the messages it logs. The endpoint's fields are shared between
 * test and request handler and are guarded by its mutex.
 */
#include "calendar/ClassOAuthCalendarAccount.h"

#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHttpServer.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <mutex>

using namespace bcv;
using namespace bcv::test;

namespace {

// The smallest account that can be created: the empty overrides keep calendar requests out, so
// what runs is the token handling of the base class.
class TestOAuthAccount : public TOAuthCalendarAccount
{
public:
    TestOAuthAccount() : TOAuthCalendarAccount(TCalendarAccountType::catGoogle) { }
    void SetAppInfo() override
    {
        // "client-1" has to match the client_id that the fake token endpoint compares against.
        StoreAppInfo(QStringLiteral("client-1"), QStringLiteral("Brindlecove"), QStringLiteral("s3"));
    }
    void Authenticate() override { }
    void Connect() override { }
    void RequestCalendars() override { }
    void RequestColors() override { }
    TCalendar *AddCalendar() override { return nullptr; }
    bool SupportsSync() const override { return true; }
};

/// Stands in for browser and listener: reads the authorisation URL the way the provider would and
/// answers with the scripted redirect.
class ScriptedReceiver : public TOAuthRedirectReceiver
{
public:
    enum class Answer { Code, WrongState, Error, TimeOut };
    Answer Mode = Answer::Code;
    // Filled in all modes before the result is chosen, so the tests can inspect the authorisation
    // URL even of a sign-in that fails. It is empty until the first sign-in.
    QUrlQuery Seen;

    // Nothing listens at this address. It only has to turn up unchanged as redirect_uri in the
    // authorisation URL.
    QString Start() override { return QStringLiteral("http://127.0.0.1:4711/"); }
    TOAuthRedirectResult WaitForRedirect(const QString &AUrl, const QString &AState) override
    {
        Seen = QUrlQuery(QUrl(AUrl));
        TOAuthRedirectResult result;
        switch (Mode) {
        case Answer::Code:
            // The state is taken from the URL itself and compared with the one passed beside it,
            // so a URL with a missing or different state counts as not received. The error modes
            // leave Received and Code as they were created.
            result.Received = Seen.queryItemValue(QStringLiteral("state")) == AState;
            result.Code = QStringLiteral("code-XYZ");
            break;
        case Answer::WrongState:
            result.Error = QStringLiteral("The sign-in answer did not belong to this sign-in. Sign in again.");
            break;
        case Answer::Error:
            result.Error = QStringLiteral("The calendar service refused the sign-in (access_denied).");
            break;
        case Answer::TimeOut:
            result.Error = QStringLiteral("The sign-in timed out. Sign in again.");
            break;
        }
        return result;
    }
};

/// The token endpoint: checks the verifier against the challenge the authorisation URL carried.
struct TokenEndpoint {
    std::mutex Mutex;
    QString Challenge;
    int Refreshes = 0;
    bool RefuseCode = false;
    // Certificate has to be declared before Server, which is given its address. Members are built
    // in this order and destroyed in reverse, so the certificate exists for as long as the server
    // does.
    TestCertificate Certificate = TestCertificate::SelfSigned({}, {QStringLiteral("127.0.0.1")});
    TestHttpServer Server {[this](const TestHttpRequest &ARequest) { return Handle(ARequest); }, &Certificate};

    TestHttpResponse Handle(const TestHttpRequest &ARequest)
    {
        std::lock_guard lock(Mutex);
        const QUrlQuery form(QString::fromUtf8(ARequest.Body));
        const QString grant = form.queryItemValue(QStringLiteral("grant_type"));
        TestHttpResponse response;
        response.Headers = {{"Content-Type", "application/json"}};
        // The client has to identify itself in the form body. A request that is not a POST, or
        // that brings an Authorization header, is turned down before the grant is looked at.
        if (ARequest.Method != "POST" || ARequest.HasHeader("Authorization")) {
            response.Status = 400;
            return response;
        }
        if (grant == QLatin1String("authorization_code")) {
            const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"));
            // This is the S256 rule of PKCE: the SHA-256 hash of the verifier in base64url without
            // padding. Ordinary base64 or trailing equals signs would not match the challenge in
            // the URL.
            const QString expected
                = QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            // A wrong verifier, code or client gets the same answer as RefuseCode, so a mistake in
            // the exchange shows up as a denied sign-in.
            if (RefuseCode || expected != Challenge || form.queryItemValue(QStringLiteral("code")) != "code-XYZ"
                || form.queryItemValue(QStringLiteral("client_id")) != "client-1") {
                response.Status = 400;
                response.Reason = "Bad Request";
                response.Body = R"({"error":"invalid_grant","error_description":"Bad code"})";
                return response;
            }
            response.Body = R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600})";
        } else if (grant == QLatin1String("refresh_token")
            && form.queryItemValue(QStringLiteral("refresh_token")) == "rt-1") {
            // Counted before the answer is built, so the first refresh gives at-2 and cannot be
            // confused with the at-1 of the sign-in. The answer has no refresh token.
            ++Refreshes;
            response.Body = QStringLiteral(R"({"access_token":"at-%1","expires_in":3600})").arg(Refreshes + 1).toUtf8();
        } else {
            // Refused without an error member: must still fail.
            response.Status = 401;
            response.Reason = "Unauthorized";
            response.Body = "{}";
        }
        return response;
    }
};

// The callbacks keep the address of this object, so it must stay in place for as long as the
// account may call them. Attach also replaces any OnAuthFormClose set earlier.
struct Events {
    int Closed = 0, Granted = 0, Denied = 0;
    void Attach(TOAuthCalendarAccount &AAccount)
    {
        AAccount.OnAuthFormClose = [this](TOAuthCalendarAccount &) { ++Closed; };
        AAccount.OnAuthFormAccessGranted = [this](TOAuthCalendarAccount &) { ++Granted; };
        AAccount.OnAuthFormAccessDenied = [this](TOAuthCalendarAccount &) { ++Denied; };
    }
};

// Global because a Qt message handler is a plain function pointer and cannot carry captured state.
// It keeps its content between sign-ins until it is cleared.
QStringList GMessages;
void Capture(QtMsgType, const QMessageLogContext &, const QString &AText)
{
    GMessages.append(AText);
}

void Prepare(TestOAuthAccount &AAccount, TokenEndpoint &AEndpoint, ScriptedReceiver &AReceiver)
{
    AAccount.SetAppInfo();
    // The address already has a query, so the sign-in parameters must be added to it without
    // losing x=1 and without a second question mark.
    AAccount.AuthorizationEndpoint = QStringLiteral("https://login.example/auth?x=1");
    AAccount.TokenEndpoint = AEndpoint.Server.Url(QStringLiteral("/token"));
    // The space and the plus sign both need care: a plus sent unescaped in a query is commonly
    // read as a space.
    AAccount.Scope = QStringLiteral("calendar read+write");
    // The server's certificate is self-signed, so the TLS connection would fail unless the account
    // is told to accept it.
    AAccount.SetTrustedCertificates(AEndpoint.Certificate.CertificatePem);
    // The account is given a plain pointer. The tests declare the receiver before the account, so
    // it outlives it.
    AAccount.SetRedirectReceiver(&AReceiver);
}

} // namespace

TEST(OAuthCalendarAccountTest, SignInExchangesTheCodeStoresAndRefreshes)
{
    TokenEndpoint endpoint;
    ScriptedReceiver receiver;
    TestOAuthAccount account;
    Prepare(account, endpoint, receiver);
    TDateTime now = 46000.5;
    // The clock reads the local variable by reference, so adding to now later in the test moves
    // the account's time without waiting.
    account.Clock = [&] { return now; };
    // The endpoint learns the challenge from the authorisation URL, as the provider would.
    account.OnAuthFormClose = [&](TOAuthCalendarAccount &) {
        std::lock_guard lock(endpoint.Mutex);
        endpoint.Challenge = receiver.Seen.queryItemValue(QStringLiteral("code_challenge"));
    };
    int granted = 0;
    account.OnAuthFormAccessGranted = [&](TOAuthCalendarAccount &) { ++granted; };
    // The close callback has to run after the redirect and before the exchange. If it came later,
    // the endpoint would compare the verifier with an empty challenge and refuse the code.
    account.RequestTokens();

    EXPECT_EQ(receiver.Seen.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(receiver.Seen.queryItemValue(QStringLiteral("client_id")), QStringLiteral("client-1"));
    EXPECT_EQ(receiver.Seen.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(receiver.Seen.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
        QStringLiteral("calendar read+write"));
    EXPECT_EQ(receiver.Seen.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
        QStringLiteral("http://127.0.0.1:4711/"));
    EXPECT_GE(receiver.Seen.queryItemValue(QStringLiteral("state")).size(), 20);
    ASSERT_EQ(granted, 1);
    EXPECT_EQ(account.Token_Access(), QStringLiteral("at-1"));
    EXPECT_EQ(account.Token_Refresh, QStringLiteral("rt-1"));
    EXPECT_EQ(account.AuthorizationValue(), QStringLiteral("Bearer at-1"));

    // Stored enciphered; a second object restores it.
    const QString stored = account.GetSecurityTokens();
    EXPECT_FALSE(stored.contains(QStringLiteral("rt-1")));
    EXPECT_NE(stored, account.GetSecurityTokens()) << "each text has its own nonce";
    TestOAuthAccount restored;
    Prepare(restored, endpoint, receiver);
    restored.SetSecurityTokens(stored);
    EXPECT_EQ(restored.Token_Access(), QStringLiteral("at-1"));
    EXPECT_EQ(restored.Token_Auth(), QStringLiteral("code-XYZ"));
    EXPECT_EQ(restored.Token_Refresh, QStringLiteral("rt-1"));

    // The access token lasts an hour: used as is after 30 minutes, refreshed after 58.
    now += 30.0 / (24 * 60);
    account.EnsureAccessToken();
    EXPECT_EQ(endpoint.Refreshes, 0);
    // Time is counted in days, so 28.0 / (24 * 60) is 28 minutes, 58 in all. The token has two
    // minutes left at that point, so it must be renewed ahead of its expiry and not only after it.
    now += 28.0 / (24 * 60);
    account.EnsureAccessToken();
    EXPECT_EQ(endpoint.Refreshes, 1);
    EXPECT_EQ(account.AuthorizationValue(), QStringLiteral("Bearer at-2"));
    EXPECT_EQ(account.Token_Refresh, QStringLiteral("rt-1")) << "an answer without a refresh token keeps the old one";
}

TEST(OAuthCalendarAccountTest, FailedSignInsLeaveNoTokensAndNoSecretsInMessages)
{
    const struct Case {
        ScriptedReceiver::Answer Mode;
        bool RefuseCode;
        // A fragment that the log has to contain, so each failure must be logged with its own
        // cause and not with a general message.
        const char *Logged;
    } cases[] = {
        {ScriptedReceiver::Answer::WrongState, false, "did not belong to this sign-in"},
        {ScriptedReceiver::Answer::Error, false, "access_denied"},
        {ScriptedReceiver::Answer::TimeOut, false, "timed out"},
        {ScriptedReceiver::Answer::Code, true, "invalid_grant"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Logged);
        TokenEndpoint endpoint;
        endpoint.RefuseCode = c.RefuseCode;
        ScriptedReceiver receiver;
        receiver.Mode = c.Mode;
        TestOAuthAccount account;
        Prepare(account, endpoint, receiver);
        // Loads the stored form of an account that has no tokens, so each case starts from a text
        // that was really written by GetSecurityTokens.
        account.SetSecurityTokens(TestOAuthAccount().GetSecurityTokens());
        Events events;
        events.Attach(account);
        GMessages.clear();
        // The handler is put back directly after the sign-in, before any check runs, so output
        // from the checks themselves is not captured.
        const QtMessageHandler previous = qInstallMessageHandler(Capture);
        account.RequestTokens();
        qInstallMessageHandler(previous);
        // The form is closed once for failures too, and exactly one of granted and denied follows.
        EXPECT_EQ(events.Closed, 1);
        EXPECT_EQ(events.Denied, 1);
        EXPECT_EQ(events.Granted, 0);
        EXPECT_TRUE(account.Token_Access().isEmpty());
        // In the refused case a code did arrive from the redirect. It must be dropped along with
        // the tokens when the exchange fails.
        EXPECT_TRUE(account.Token_Auth().isEmpty());
        EXPECT_TRUE(account.Token_Refresh.isEmpty());
        const QString logged = GMessages.join(QLatin1Char('\n'));
        EXPECT_TRUE(logged.contains(QLatin1String(c.Logged))) << logged.toStdString();
        EXPECT_FALSE(logged.contains(QLatin1String("code-XYZ")));
        EXPECT_FALSE(logged.contains(QLatin1String("code_verifier")));
    }
}

TEST(OAuthCalendarAccountTest, StoredTokensOpenOnlyUnderTheirKey)
{
    TestOAuthAccount account;
    // The ampersands and the é check that neither punctuation nor characters beyond ASCII change
    // on the way through the stored text.
    account.Token_Refresh = QStringLiteral("refresh&with&amps");
    account.Token_Access_Secret = QStringLiteral("é");
    const QString stored = account.GetSecurityTokens();

    TestOAuthAccount other;
    other.SetSecurityTokens(stored);
    EXPECT_EQ(other.Token_Refresh, QStringLiteral("refresh&with&amps"));
    EXPECT_EQ(other.Token_Access_Secret, QStringLiteral("é"));

    QString tampered = stored;
    // Picks B where the character is A and A otherwise, so the text is certain to differ from the
    // original in exactly one place.
    tampered[tampered.size() - 3]
        = tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString &text : {tampered, QStringLiteral("G1:"), QStringLiteral("plain&text"), stored.left(20)}) {
        SCOPED_TRACE(text.toStdString());
        // The good text is loaded first so that the account holds tokens. The empty values
        // afterwards then prove that a failed load clears them and does not leave the old ones.
        other.SetSecurityTokens(stored);
        other.SetSecurityTokens(text);
        EXPECT_TRUE(other.Token_Refresh.isEmpty());
        EXPECT_TRUE(other.Token_Access_Secret.isEmpty());
    }

    // The key is set by a free function and not on the account, so it applies beyond this object.
    // It is set again before the check, so that later tests do not run under this one.
    SetSettingsCipherKey(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    other.SetSecurityTokens(stored);
    SetSettingsCipherKey(QString());
    EXPECT_TRUE(other.Token_Refresh.isEmpty()) << "another installation's key opens nothing";
}

TEST(OAuthCalendarAccountTest, RefreshWithoutAStoredSignInAsksToSignIn)
{
    TestOAuthAccount account;
    try {
        account.EnsureAccessToken();
        // FAIL leaves the test at once, so the checks on TOAuthPkce below run only when the
        // expected exception came.
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("The calendar account has no stored sign-in. Sign in to the account again."));
    }
    const TOAuthPkce a = TOAuthPkce::Create();
    const TOAuthPkce b = TOAuthPkce::Create();
    // 43 characters is what 32 bytes give in base64url without padding, and also the shortest
    // verifier PKCE permits.
    EXPECT_EQ(a.Verifier.size(), 43);
    EXPECT_NE(a.Verifier, b.Verifier);
    EXPECT_NE(a.State, b.State);
    EXPECT_EQ(a.Challenge, TOAuthPkce::ChallengeOf(a.Verifier));
}
