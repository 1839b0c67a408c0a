/*
 * Signs a calendar account in with OAuth 2.0 and keeps its tokens usable and storable.
 * RequestTokens drives the sign-in: it makes the PKCE values, lets the redirect receiver fetch a
 * code and trades that code for tokens through ExchangeCode. ExchangeCode and RefreshAccessToken
 * differ only in the form they post; both end in ReadTokenAnswer, which stores the tokens and
 * hands the access token to the base account as its bearer token. Before requests,
 * EnsureAccessToken decides between the held token and a refresh. GetSecurityTokens and
 * SetSecurityTokens turn the tokens into enciphered text and back, so their field order and byte
 * layout must stay in step.
 */
#include "calendar/ClassOAuthCalendarAccount.h"

#include "calendar/CalendarTime.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace bcv {

namespace {
Q_LOGGING_CATEGORY(lcOAuth, "bcv.calendar.oauth")

constexpr char TokenTextPrefix[] = "G1:";
// The sealed bytes are nonce, ciphertext and tag in that order. Encipher and Decipher both cut by
// these two sizes, so changing either makes texts already stored unreadable.
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;
// TDateTime counts in days, so five minutes is 5 / 1440, about 0.00347.
constexpr double RefreshMarginDays = 5.0 / (24 * 60);

// The array starts uninitialised because RAND_bytes either fills all of it or the function throws;
// no caller ever sees a partly filled result.
QByteArray RandomBytes(int ACount)
{
    QByteArray bytes(ACount, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), ACount) != 1)
        throw Exception(QStringLiteral("No random numbers are available for the sign-in."));
    return bytes;
}

QString Base64Url(const QByteArray &ABytes)
{
    return QString::fromLatin1(ABytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Hashing gives exactly the 32 bytes AES-256 needs, whatever the length of the settings key. The
// text in front ties the result to this one use, so it differs from the settings key itself.
// Changing that text makes stored tokens undecipherable.
QByteArray TokenKey()
{
    return QCryptographicHash::hash(
        QByteArray("bcv calendar tokens\n") + SettingsCipherKey(), QCryptographicHash::Sha256);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *Bytes(const QByteArray &A)
{
    return reinterpret_cast<const unsigned char *>(A.constData());
}
// The non-const data() detaches a shared QByteArray first, so OpenSSL writes into this array alone
// and not into a copy that shares its buffer.
unsigned char *Bytes(QByteArray &A)
{
    return reinterpret_cast<unsigned char *>(A.data());
}

QByteArray Encipher(const QByteArray &APlain)
{
    const QByteArray key = TokenKey();
    // GCM loses its protection when a nonce repeats under the same key, and the key here is fixed
    // per installation, so each call draws a new one.
    const QByteArray nonce = RandomBytes(NonceBytes);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(APlain.size() + 16, Qt::Uninitialized);
    QByteArray tag(TagBytes, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    // The order matters: the first init picks only the cipher, then the nonce length is set, and
    // only then are key and nonce given. The tag exists only after the final step. The chain stops
    // at the first call that fails.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), Bytes(out), &length, Bytes(APlain), int(APlain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), Bytes(out) + length, &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, tag.data()) != 1)
        throw Exception(QStringLiteral("The calendar sign-in could not be enciphered for storage."));
    out.truncate(length + finalLength);
    return nonce + out + tag;
}

// Returns false for input that is too short, altered or sealed under another key, and then leaves
// APlain untouched.
bool Decipher(const QByteArray &ASealed, QByteArray &APlain)
{
    // Exactly 28 bytes is the shortest valid input and holds an empty text. Shorter input would
    // make the body length below negative. For 100 bytes the split is 12 nonce, 72 body and 16
    // tag.
    if (ASealed.size() < NonceBytes + TagBytes)
        return false;
    const QByteArray key = TokenKey();
    const QByteArray nonce = ASealed.left(NonceBytes);
    const QByteArray body = ASealed.mid(NonceBytes, ASealed.size() - NonceBytes - TagBytes);
    QByteArray tag = ASealed.right(TagBytes);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(body.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    // The expected tag has to be set before the final step, because that step compares it. Until
    // it succeeds, the bytes in the buffer are unverified, which is why they are copied out only
    // afterwards.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1
        || EVP_DecryptUpdate(context.get(), Bytes(out), &length, Bytes(body), int(body.size())) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), Bytes(out) + length, &finalLength) != 1)
        return false;
    out.truncate(length + finalLength);
    APlain = out;
    return true;
}

/// Takes the text before the first "&" and removes it with its "&"; empty (text unchanged) without one.
QString TakeField(QString &AText)
{
    const qsizetype at = AText.indexOf(QLatin1Char('&'));
    if (at < 0)
        return QString();
    const QString field = AText.left(at);
    AText.remove(0, at + 1);
    return field;
}
} // namespace

// The challenge and state travel in the authorisation URL, while the verifier is held back until
// the code exchange.
TOAuthPkce TOAuthPkce::Create()
{
    TOAuthPkce pkce;
    pkce.Verifier = Base64Url(RandomBytes(32));
    pkce.Challenge = ChallengeOf(pkce.Verifier);
    pkce.State = Base64Url(RandomBytes(16));
    return pkce;
}

// The hash runs over the 43 characters of the verifier text, not over the 32 random bytes behind
// it, since the text is what the token endpoint receives and hashes.
QString TOAuthPkce::ChallengeOf(const QString &AVerifier)
{
    return Base64Url(QCryptographicHash::hash(AVerifier.toLatin1(), QCryptographicHash::Sha256));
}

TOAuthCalendarAccount::TOAuthCalendarAccount(TCalendarAccountType AType) : TCalendarAccount(AType)
{
    ClearTokens();
}

// Leaves the application's key, name and secret alone. An expiry of 0 means unknown, not expired.
void TOAuthCalendarAccount::ClearTokens()
{
    FTokenAccess.clear();
    FTokenAuth.clear();
    Token_Access_Secret.clear();
    Token_Auth_Secret.clear();
    Token_Refresh.clear();
    AccessExpiresUTC = 0;
}

void TOAuthCalendarAccount::StoreAppInfo(const QString &AKey, const QString &AName, const QString &ASecret)
{
    FAppKey = AKey;
    AppName = AName;
    AppSecret = ASecret;
}

TDateTime TOAuthCalendarAccount::Now() const
{
    return Clock ? Clock() : NowUTC();
}

QString TOAuthCalendarAccount::BuildAuthorizationUrl(const QString &ARedirectUri, const TOAuthPkce &APkce) const
{
    QUrl url(AuthorizationEndpoint);
    if (!url.isValid() || url.host().isEmpty())
        throw Exception(QStringLiteral("The sign-in address \"%1\" is not valid. Check the calendar settings.")
                            .arg(AuthorizationEndpoint));
    // Starting from the endpoint's own query keeps parameters already present in the configured
    // address.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), FAppKey);
    query.addQueryItem(QStringLiteral("redirect_uri"), ARedirectUri);
    if (!Scope.isEmpty())
        query.addQueryItem(QStringLiteral("scope"), Scope);
    query.addQueryItem(QStringLiteral("state"), APkce.State);
    query.addQueryItem(QStringLiteral("code_challenge"), APkce.Challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    // Percent-encode everything a value may hold, "+" included.
    QString encoded;
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += URLEncode(item.first) + QLatin1Char('=') + URLEncode(item.second);
    }
    // The text is already percent-encoded, and strict mode takes it as it stands instead of trying
    // to repair it.
    url.setQuery(encoded, QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// Throws only when no receiver is set. A bcv::Exception from a later step becomes the denied
// event, so callers learn the outcome from the events. The old tokens go first, so a failed
// attempt does not leave the earlier sign-in in place.
void TOAuthCalendarAccount::RequestTokens()
{
    if (!FReceiver)
        throw Exception(QStringLiteral("No sign-in is possible here."));
    ClearTokens();
    TOAuthRedirectResult result;
    // Declared outside the try block because the exchange must repeat the redirect URI sent in the
    // authorisation URL and present the matching verifier.
    QString redirectUri;
    TOAuthPkce pkce;
    QString failure;
    try {
        pkce = TOAuthPkce::Create();
        redirectUri = FReceiver->Start();
        // The receiver must have started already, as its redirect URI is part of the URL built
        // here.
        result = FReceiver->WaitForRedirect(BuildAuthorizationUrl(redirectUri, pkce), pkce.State);
    } catch (const Exception &e) {
        failure = e.Message();
    }
    // Fires after a failed wait too, and before the code exchange, so no access token is set yet
    // at this point.
    if (OnAuthFormClose)
        OnAuthFormClose(*this);
    if (failure.isEmpty() && (!result.Received || result.Code.isEmpty()))
        failure = result.Error.isEmpty() ? QStringLiteral("The sign-in was not completed.") : result.Error;
    if (failure.isEmpty()) {
        FTokenAuth = result.Code;
        try {
            ExchangeCode(result.Code, redirectUri, pkce.Verifier);
        } catch (const Exception &e) {
            failure = e.Message();
        }
    }
    if (!failure.isEmpty() || FTokenAccess.isEmpty()) {
        ClearTokens();
        qCWarning(lcOAuth).noquote() << "Calendar sign-in failed:" << failure;
        if (OnAuthFormAccessDenied)
            OnAuthFormAccessDenied(*this);
        return;
    }
    if (OnAuthFormAccessGranted)
        OnAuthFormAccessGranted(*this);
}

QByteArray TOAuthCalendarAccount::PostTokenRequest(const QList<QPair<QString, QString>> &AFields) const
{
    QString body;
    for (const auto &field : AFields) {
        if (!body.isEmpty())
            body += QLatin1Char('&');
        // Encoding names and values separately keeps an "&" or "=" inside a secret from splitting
        // the form.
        body += URLEncode(field.first) + QLatin1Char('=') + URLEncode(field.second);
    }
    // The token endpoint gets the client's credentials in the form, not the account's bearer token.
    TCalendarHttp http;
    http.SetTrustedCertificates(TrustedCertificates());
    try {
        const TCalendarHttpResponse response = http.HttpsRequest(QStringLiteral("POST"), TokenEndpoint,
            {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")},
                {QStringLiteral("Accept"), QStringLiteral("application/json")}},
            body.toUtf8());
        return response.Body;
    } catch (const ECalendarHttpError &e) {
        // Becomes a bcv::Exception, the type RequestTokens catches and turns into a denied
        // sign-in.
        throw Exception(
            QStringLiteral("The calendar service refused the sign-in (%1). Sign in again.").arg(e.Message()));
    }
}

void TOAuthCalendarAccount::ReadTokenAnswer(const QByteArray &ABody)
{
    const QJsonObject answer = ParseJsonResponse(200, QString(), ABody);
    const QString access = answer.value(QLatin1String("access_token")).toString();
    if (access.isEmpty()) {
        ResetAuth();
        throw Exception(QStringLiteral("Server failed to return the access token"));
    }
    FTokenAccess = access;
    const QString refresh = answer.value(QLatin1String("refresh_token")).toString();
    if (!refresh.isEmpty())
        Token_Refresh = refresh;
    const double expiresIn = answer.value(QLatin1String("expires_in")).toDouble();
    // The answer gives a lifetime in seconds, the field a moment in days: 3600 adds 3600 / 86400,
    // about 0.0417 days. A missing or non-numeric value reads as 0 and leaves the expiry unknown.
    AccessExpiresUTC = expiresIn > 0 ? Now() + expiresIn / 86400.0 : 0;
    SetTokenAuth(FTokenAccess);
}

void TOAuthCalendarAccount::ExchangeCode(const QString &ACode, const QString &ARedirectUri, const QString &AVerifier)
{
    QList<QPair<QString, QString>> fields = {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), ACode}, {QStringLiteral("redirect_uri"), ARedirectUri},
        {QStringLiteral("client_id"), FAppKey}, {QStringLiteral("code_verifier"), AVerifier}};
    // The secret is left out altogether for applications without one; the verifier still ties the
    // exchange to this sign-in.
    if (!AppSecret.isEmpty())
        fields.append({QStringLiteral("client_secret"), AppSecret});
    ReadTokenAnswer(PostTokenRequest(fields));
}

void TOAuthCalendarAccount::RefreshAccessToken()
{
    if (Token_Refresh.isEmpty())
        throw Exception(QStringLiteral("The calendar account has no stored sign-in. Sign in to the account again."));
    QList<QPair<QString, QString>> fields = {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), Token_Refresh}, {QStringLiteral("client_id"), FAppKey}};
    if (!AppSecret.isEmpty())
        fields.append({QStringLiteral("client_secret"), AppSecret});
    ReadTokenAnswer(PostTokenRequest(fields));
}

void TOAuthCalendarAccount::EnsureAccessToken()
{
    // With an expiry of 12:00, a call at 11:54 uses the held token and one at 11:55 refreshes. An
    // unknown expiry never triggers a refresh by itself. Both branches end with the bearer token
    // set, since the refresh does that in ReadTokenAnswer.
    if (FTokenAccess.isEmpty() || (AccessExpiresUTC != 0 && Now() >= AccessExpiresUTC - RefreshMarginDays))
        RefreshAccessToken();
    else
        SetTokenAuth(FTokenAccess);
}

QString TOAuthCalendarAccount::GetSecurityTokens() const
{
    // SetSecurityTokens reads the fields back by position, so empty tokens keep their separators.
    const QString joined = FTokenAccess + QLatin1Char('&') + FTokenAuth + QLatin1Char('&') + Token_Access_Secret
        + QLatin1Char('&') + Token_Auth_Secret + QLatin1Char('&') + Token_Refresh;
    return QLatin1String(TokenTextPrefix)
        + QString::fromLatin1(Encipher(joined.toUtf8()).toBase64(QByteArray::Base64UrlEncoding));
}

void TOAuthCalendarAccount::SetSecurityTokens(const QString &AText)
{
    // Clearing first means an empty or undecipherable text leaves no token of the previous state
    // behind.
    ClearTokens();
    if (AText.isEmpty())
        return;
    QByteArray plain;
    // The prefix is tested first, so Decipher only gets text in the expected form.
    if (!AText.startsWith(QLatin1String(TokenTextPrefix))
        || !Decipher(
            QByteArray::fromBase64(AText.mid(int(strlen(TokenTextPrefix))).toLatin1(), QByteArray::Base64UrlEncoding),
            plain)) {
        qCWarning(lcOAuth) << "The stored calendar sign-in does not open with this installation's key; "
                              "the account must sign in again.";
        return;
    }
    QString text = QString::fromUtf8(plain);
    FTokenAccess = TakeField(text);
    FTokenAuth = TakeField(text);
    Token_Access_Secret = TakeField(text);
    Token_Auth_Secret = TakeField(text);
    // The last field has no separator after it and takes the rest: "a&&&&r" gives access token
    // "a", three empty fields and refresh token "r".
    Token_Refresh = text;
}

void TOAuthCalendarAccount::Disconnect()
{
    ResetAuth();
    TCalendarAccount::Disconnect();
}

} // namespace bcv
