// The base of the calendar accounts that sign in with OAuth 2.0: the application's credentials, the
// tokens of a sign-in, the sign-in itself (authorisation code with PKCE through a redirect receiver),
// the code exchange, the refresh, and the enciphered stored form of the tokens.
#pragma once

#include "calendar/ClassCalendarAccount.h"

#include <QString>
#include <functional>

namespace bcv {

/// The secrets of one sign-in attempt: the PKCE verifier, its S256 challenge and the state.
struct TOAuthPkce {
    QString Verifier;
    QString Challenge;
    QString State;

    /// A new verifier (43 characters of base64url from 32 random bytes), its challenge and a new state
    /// (base64url of 16 random bytes). Throws bcv::Exception when no random bytes can be drawn.
    static TOAuthPkce Create();
    /// base64url (no padding) of the SHA-256 of the verifier's ASCII bytes.
    static QString ChallengeOf(const QString &AVerifier);
};

/// What the redirect of a sign-in brought back.
struct TOAuthRedirectResult {
    bool Received = false; ///< a redirect with the expected state arrived
    QString Code; ///< the authorisation code (a secret)
    QString Error; ///< why no code came (for the user; never holds a secret)
};

/// Receives the redirect of a sign-in: the program's loopback listener and the system browser; tests
/// give their own. Used on one thread.
class TOAuthRedirectReceiver
{
public:
    virtual ~TOAuthRedirectReceiver() = default;
    /// Starts listening; the redirect URI to send to the provider. Throws bcv::Exception on failure.
    virtual QString Start() = 0;
    /// Lets the user sign in at the authorisation URL and waits for the one redirect carrying AState.
    virtual TOAuthRedirectResult WaitForRedirect(const QString &AAuthorizationUrl, const QString &AState) = 0;
};

/// An account that signs in with OAuth 2.0. Tokens are secrets: they go into requests only, never into
/// a log, a message or an exception.
class TOAuthCalendarAccount : public TCalendarAccount
{
public:
    using TAuthFormEvent = std::function<void(TOAuthCalendarAccount &)>;

    explicit TOAuthCalendarAccount(TCalendarAccountType AType);

    const QString &AppKey() const { return FAppKey; }
    QString AppName;
    QString AppSecret;
    const QString &Token_Access() const { return FTokenAccess; }
    const QString &Token_Auth() const { return FTokenAuth; }
    QString Token_Access_Secret;
    QString Token_Auth_Secret;
    QString Token_Refresh;
    /// When the access token runs out (UTC); 0 when unknown.
    TDateTime AccessExpiresUTC = 0;

    /// The provider's endpoints and scope; installation settings.
    QString AuthorizationEndpoint;
    QString TokenEndpoint;
    QString Scope;

    TAuthFormEvent OnAuthFormClose;
    TAuthFormEvent OnAuthFormAccessDenied;
    TAuthFormEvent OnAuthFormAccessGranted;

    /// The receiver RequestTokens uses; not owned.
    void SetRedirectReceiver(TOAuthRedirectReceiver *AReceiver) { FReceiver = AReceiver; }
    /// The clock refreshes are judged by (UTC); NowUTC when empty.
    std::function<TDateTime()> Clock;

    void ClearTokens();
    void StoreAppInfo(const QString &AKey, const QString &AName, const QString &ASecret);
    /// Puts the provider's client id, name and secret (from the installation's settings) into the account.
    virtual void SetAppInfo() = 0;

    /// Runs the sign-in: authorisation URL with state and S256 challenge, the redirect through the
    /// receiver, the code exchange with the verifier. Fires OnAuthFormClose, then granted (tokens set)
    /// or denied (tokens cleared). A wrong state, an error answer or a time-out leaves no tokens.
    virtual void RequestTokens();
    /// The authorisation URL of a sign-in.
    QString BuildAuthorizationUrl(const QString &ARedirectUri, const TOAuthPkce &APkce) const;
    /// Trades the code for tokens; throws bcv::Exception (no secret in it) on failure.
    void ExchangeCode(const QString &ACode, const QString &ARedirectUri, const QString &AVerifier);
    /// Gets a new access token with the refresh token; throws on failure.
    void RefreshAccessToken();
    /// Refreshes when the access token is missing or runs out within five minutes; then uses it as the
    /// bearer token of the account's requests.
    void EnsureAccessToken();

    /// The stored text of the five tokens: "G1:" and base64 of a random 12-byte nonce, the tokens joined
    /// by "&" enciphered with AES-256-GCM, and the 16-byte tag. The key comes from the installation's
    /// settings key (SettingsCipherKey). Throws bcv::Exception when enciphering fails.
    QString GetSecurityTokens() const;
    /// Restores the five tokens from a stored text; a text that does not decipher under this
    /// installation's key clears them (and logs that, without the text).
    void SetSecurityTokens(const QString &AText);

    void Disconnect() override;

protected:
    /// Sets the tokens from a token answer; keeps the refresh token when the answer has none.
    void ReadTokenAnswer(const QByteArray &ABody);

private:
    TDateTime Now() const;
    QByteArray PostTokenRequest(const QList<QPair<QString, QString>> &AFields) const;

    QString FAppKey;
    QString FTokenAccess;
    QString FTokenAuth;
    TOAuthRedirectReceiver *FReceiver = nullptr;
};

} // namespace bcv
