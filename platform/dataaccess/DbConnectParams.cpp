/*
 * Converts connection settings between a stored text form, a struct and the string an ODBC driver
 * takes. SplitOptions is the one parser: FromConnectionString fills the fields from its options,
 * and MaskPasswords uses the positions it records to blank out passwords in place. In the other
 * direction, ConnectionString and OdbcConnectionString write the fields out, each with its own
 * quoting helper whose rules mirror what SplitOptions accepts. A change to quoting on one side
 * therefore has to be made on the other as well, or stored texts stop reading back.
 */
#include "platform/dataaccess/DbConnectParams.h"

#include <QList>
#include <QRegularExpression>

namespace bcv {

namespace {

struct TOption {
    QString Key; ///< trimmed, as written
    QString Value; ///< unquoted
    qsizetype RawStart = 0, RawEnd = 0; ///< the value as written, quotes included
};

// Splits "key=value;…" of both forms: the stored text form quotes with " or ' (doubled inside),
// ODBC with braces ("}}" inside). Returns false on a key without "=" or text after a quoted value.
bool SplitOptions(const QString &text, QList<TOption> &options)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Separators are skipped in runs, so "a=1;;b=2" and a trailing ";" are accepted, and an
        // empty text gives success with no options.
        while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        // A ";" before the next "=" means a key without a value: in "Server;Port=1" the semicolon
        // is at 6 and the equals sign at 11, so the text is refused.
        if (eq < 0 || (semi >= 0 && semi < eq))
            return false;
        TOption option;
        option.Key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        option.RawStart = i;
        // At the end of the text, as in "Password=", there is no character to look at; the null
        // QChar matches no quote, so the branch for unquoted values stores an empty one.
        const QChar open = i < n ? text[i] : QChar();
        if (open == QLatin1Char('"') || open == QLatin1Char('\'') || open == QLatin1Char('{')) {
            const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == close) {
                    // A doubled closing character stands for one literal character and does not
                    // end the value: "a;b""c" in double quotes yields a;b"c, and {a}}b} yields
                    // a}b.
                    if (j + 1 < n && text[j + 1] == close) {
                        option.Value += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                option.Value += text[j++];
            }
            if (!closed)
                return false;
            option.RawEnd = i = j;
            while (i < n && text[i] == QLatin1Char(' '))
                ++i;
            // Only blanks may stand between a closing quote and the next ";", so that a quote left
            // undoubled inside a value is reported instead of cutting the value short.
            if (i < n && text[i] != QLatin1Char(';'))
                return false;
        } else {
            // The semicolon found before the value was examined is still the right one, since only
            // blanks were skipped since then. Any further "=" belongs to the value: "Password=a=b"
            // gives a=b.
            const qsizetype end = semi < 0 ? n : semi;
            option.Value = text.mid(i, end - i).trimmed();
            option.RawEnd = i = end;
        }
        options << option;
    }
    return true;
}

// Quotes only where SplitOptions would otherwise read something else: blanks at the ends would be
// trimmed, a ";" would end the value, and a leading quote or brace would open a quoted one. For
// example a"b;c becomes "a""b;c", while an empty value stays bare and reads back as empty.
QString QuoteTextValue(const QString &value)
{
    static const QString special = QStringLiteral(";\"'{");
    bool needs = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    for (const QChar c : value)
        needs = needs || special.contains(c);
    if (!needs)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Braces every value, so a ";" inside cannot start another option: PWD with the value a}b;c
// becomes PWD={a}}b;c};. A NUL must be refused because the finished string is passed to the driver
// manager as NUL-terminated, and everything after it would be lost. The error names the key, not
// the value.
QString OdbcValue(const QString &key, const QString &value)
{
    if (value.contains(QChar(0)))
        throw EDbError(QStringLiteral("The connection value %1 holds a NUL character").arg(key));
    QString braced = value;
    braced.replace(QLatin1Char('}'), QLatin1String("}}"));
    return key + QLatin1String("={") + braced + QLatin1String("};");
}

} // namespace

TDbConnectParams TDbConnectParams::FromConnectionString(const QString &text)
{
    QList<TOption> options;
    if (!SplitOptions(text, options))
        throw EDbError(QStringLiteral("The connection string is malformed: %1").arg(MaskPasswords(text)));
    TDbConnectParams params;
    bool providerGiven = false;
    // Options are applied in order, so of a repeated key the last one wins: "Port=1;Port=2" gives
    // 2.
    for (const TOption &o : options) {
        const QString key = o.Key.toLower();
        if (key == QLatin1String("provider name")) {
            if (o.Value.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0)
                params.Provider = TDbProvider::MySql;
            else if (o.Value.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0)
                params.Provider = TDbProvider::SqlServer;
            else
                throw EDbError(QStringLiteral("Unknown provider \"%1\" in the connection string").arg(o.Value));
            providerGiven = true;
        } else if (key == QLatin1String("login prompt")) {
            // Connections never prompt; the option is accepted for the stored texts that carry it.
        } else if (key == QLatin1String("server")) {
            params.Server = o.Value;
        } else if (key == QLatin1String("port")) {
            // An empty port counts as valid and means 0, the driver's default; otherwise the text
            // must be a number from 0 to 65535, so "70000" and "-1" both raise.
            bool ok = o.Value.isEmpty();
            const int port = ok ? 0 : o.Value.toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                throw EDbError(QStringLiteral("Invalid port \"%1\" in the connection string").arg(o.Value));
            params.Port = port;
        } else if (key == QLatin1String("database")) {
            params.Database = o.Value;
        } else if (key == QLatin1String("user id")) {
            params.User = o.Value;
        } else if (key == QLatin1String("password")) {
            params.Password = o.Value;
        } else if (key == QLatin1String("socket")) {
            params.Socket = o.Value;
        } else {
            // Only the key is quoted in the message, because the value of a misspelled password
            // key could be the password itself.
            throw EDbError(QStringLiteral("Unknown option \"%1\" in the connection string").arg(o.Key));
        }
    }
    if (!providerGiven)
        throw EDbError(QStringLiteral("The connection string names no provider (Provider Name=MySQL or SQL Server)"));
    return params;
}

QString TDbConnectParams::ConnectionString() const
{
    // All values go into one arg call, which substitutes them in a single pass. With chained
    // calls, a password containing "%1" could be taken for a placeholder and replaced.
    QString text = QStringLiteral("Provider Name=%1;Login Prompt=False;Server=%2;Port=%3;Database=%4;User ID=%5;"
                                  "Password=%6")
                       .arg(Provider == TDbProvider::MySql ? QStringLiteral("MySQL") : QStringLiteral("SQL Server"),
                           QuoteTextValue(Server), QString::number(Port), QuoteTextValue(Database),
                           QuoteTextValue(User), QuoteTextValue(Password));
    if (!Socket.isEmpty())
        text += QLatin1String(";Socket=") + QuoteTextValue(Socket);
    return text;
}

QString TDbConnectParams::OdbcConnectionString() const
{
    QString text;
    if (Provider == TDbProvider::MySql) {
        text = QStringLiteral("DRIVER={%1};").arg(QLatin1String(MySqlOdbcDriverName));
        // The MySQL client library uses the unix socket only when the host is "localhost", so
        // Server and Port are left out when a socket is set.
        if (!Socket.isEmpty()) {
            text += OdbcValue(QStringLiteral("SERVER"), QStringLiteral("localhost"));
            text += OdbcValue(QStringLiteral("SOCKET"), Socket);
        } else {
            text += OdbcValue(QStringLiteral("SERVER"), Server);
            // Port 0 is not written at all, which leaves the choice of port to the driver.
            if (Port > 0)
                text += QStringLiteral("PORT=%1;").arg(Port);
        }
    } else {
        text = QStringLiteral("DRIVER={%1};").arg(QLatin1String(SqlServerOdbcDriverName));
        text += OdbcValue(QStringLiteral("SERVER"), Server);
        if (Port > 0)
            text += QStringLiteral("PORT=%1;").arg(Port);
    }
    text += OdbcValue(QStringLiteral("DATABASE"), Database);
    text += OdbcValue(QStringLiteral("UID"), User);
    // The MariaDB driver trims every value, so such a password could never match.
    if (Provider == TDbProvider::MySql && Password != Password.trimmed())
        throw EDbError(QStringLiteral("The MySQL driver cannot pass a password that begins or ends with a blank; "
                                      "change the password of the login"));
    text += OdbcValue(QStringLiteral("PWD"), Password);
    if (Provider == TDbProvider::MySql) {
        // OPTION=2 (found rows): an UPDATE counts the rows it matched, as SQL Server does, not only those
        // whose values changed, so "no row updated" means "no such row" on both servers.
        text += QLatin1String("CHARSET=utf8mb4;OPTION=2;");
        if (!SslKey.isEmpty())
            text += OdbcValue(QStringLiteral("SSLKEY"), SslKey);
        if (!SslCert.isEmpty())
            text += OdbcValue(QStringLiteral("SSLCERT"), SslCert);
        // Verification is requested only together with a CA file, since that is what the server's
        // certificate is checked against.
        if (!SslCaCert.isEmpty()) {
            text += OdbcValue(QStringLiteral("SSLCA"), SslCaCert);
            text += QLatin1String("SSLVERIFY=1;");
        }
    } else {
        text += QLatin1String("ClientCharset=UTF-8;");
    }
    return text;
}

QString TDbConnectParams::MaskPasswords(const QString &connectionString)
{
    QList<TOption> options;
    if (!SplitOptions(connectionString, options)) {
        // Unparsable text: keep only what precedes the first password key.
        const qsizetype at = connectionString.indexOf(
            QRegularExpression(QStringLiteral("(password|pwd)\\s*="), QRegularExpression::CaseInsensitiveOption));
        // Without reliable value boundaries everything from the password key onwards is dropped:
        // Server=a;Password="x, with its quote left open, becomes Server=a;***.
        return at < 0 ? connectionString : connectionString.left(at) + QLatin1String("***");
    }
    QString masked = connectionString;
    // Works from the last option to the first because a replacement changes the length of the
    // text. In "Password=ab;PWD=cdef" the second value starts at 16; masking "ab" first would move
    // it to 17 and make the recorded position wrong.
    for (qsizetype k = options.size() - 1; k >= 0; --k) {
        const QString key = options[k].Key.toLower();
        if (key == QLatin1String("password") || key == QLatin1String("pwd"))
            masked.replace(options[k].RawStart, options[k].RawEnd - options[k].RawStart, QStringLiteral("***"));
    }
    return masked;
}

} // namespace bcv
