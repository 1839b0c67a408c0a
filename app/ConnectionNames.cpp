/*
 * Prepares an exported registry file for import under an acceptable connection name, and lists the
 * names already stored. PrepareRegistryFileForImport decodes the file into lines, has
 * RenameConnectionInRegistryFile check and rename the connection's keys, and writes the lines back
 * in the encoding they came in. The renaming asks the user through
 * ValidateConnectionNameWithPrompt when the name is refused. Failures and a cancelled prompt raise
 * an exception before the file is replaced.
 */
#include "app/ConnectionNames.h"

#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/FormInputBox.h"
#include "platform/registry/Registry.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace bcv {

// Repeats check, message and input box until the name passes or the box returns something other
// than 1. Cancelling gives an empty text, which callers must treat as an abort and not as a name.
QString ValidateConnectionNameWithPrompt(const QString &AProposedName, const QString &AKeepName)
{
    QString name = Trim(AProposedName);
    for (;;) {
        const QString reason = TSQL_FrameWorkSettings::ValidateConnectionName(name, AKeepName);
        if (reason.isEmpty())
            return name;
        ShowInformationMessage(reason);
        if (QueryInputTextResult(QStringLiteral("Enter New Connection Name"), QStringLiteral("Connection name:"), name)
            != 1)
            return QString();
        name = Trim(name);
    }
}

QString RenameConnectionInRegistryFile(QStringList &ALines)
{
    if (ALines.isEmpty())
        throw Exception(QStringLiteral("The registry file is invalid: there is no data"));
    if (!ALines.first().startsWith(QLatin1String("Windows Registry Editor")))
        throw Exception(QStringLiteral("The registry file is invalid: not a Windows Registry format"));

    const QString prefix
        = QStringLiteral("[HKEY_CURRENT_USER\\") + TSQL_FrameWorkSettings::GetAppRegKey() + QLatin1Char('\\');
    const QString suffix = QStringLiteral("]");
    // Works on a copy that is assigned back at the very end, so an exception leaves the caller's
    // lines unchanged.
    QStringList lines = ALines;
    QString fileName; // the connection's name in the file
    QString acceptedName;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = Trim(lines.at(i));
        if (line.isEmpty())
            continue;
        // This test must precede the next one, because subkeys start with the prefix too and would
        // count as a second connection. With "Main" renamed to "Main 2", a key ending in
        // "Main\Mail]" ends in "Main 2\Mail]". The backslash in the comparison keeps a key named
        // "Main2" from passing as a subkey of "Main".
        if (!fileName.isEmpty() && line.startsWith(prefix + fileName + QLatin1Char('\\'))) {
            // A key below the connection (its mail accounts, its file-dialog folders) moves with it.
            lines[i] = prefix + acceptedName + line.mid(prefix.size() + fileName.size());
            continue;
        }
        if (line.startsWith(prefix)) {
            if (!fileName.isEmpty())
                throw Exception(QStringLiteral(
                    "Registry file has many connection keys - only one key per registry file is supported"));
            fileName = Trim(line.mid(prefix.size(), line.size() - prefix.size() - suffix.size()));
            if (fileName.isEmpty())
                throw Exception(QStringLiteral("Registry file has a blank connection name"));
            // A refusal here ends the import, while a refusal in the check that follows lets the
            // user enter another name.
            if (!TSQL_FrameWorkSettings::ValidateConnectionName(fileName, fileName).isEmpty())
                throw Exception(QStringLiteral("Registry file has an invalid connection name: \"%1\"").arg(fileName));
            acceptedName = ValidateConnectionNameWithPrompt(fileName);
            if (acceptedName.isEmpty())
                throw Exception(QStringLiteral("The user aborted the validation of the connection name"));
            if (acceptedName != fileName)
                lines[i] = prefix + acceptedName + suffix;
            continue;
        }
        // Reached by lines other than connection keys. Before the connection key they are an
        // error; after it, value lines pass unchanged.
        if (fileName.isEmpty())
            throw Exception(QStringLiteral("The registry file does not contain a valid connection key"));
        // Only the connection's own keys may follow: any other key would be imported beside it.
        if (line.startsWith(QLatin1Char('[')))
            throw Exception(
                QStringLiteral("Registry file has a key outside the connection \"%1\": %2").arg(fileName, line));
    }
    if (fileName.isEmpty())
        throw Exception(QStringLiteral("The registry file does not contain any connections"));
    ALines = lines;
    return acceptedName;
}

QString PrepareRegistryFileForImport(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.exists())
        throw Exception(QStringLiteral("File not found: ") + AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the file \"%1\": %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    // The bytes FF FE mark UTF-16 little endian, the form in which the Windows registry editor
    // exports; anything else is read as UTF-8. The flag also decides how the file is written back.
    const bool utf16 = bytes.startsWith("\xFF\xFE");
    QStringDecoder decoder(utf16 ? QStringConverter::Utf16LE : QStringConverter::Utf8);
    QString text = decoder(utf16 ? bytes.mid(2) : bytes);
    // A mark left at the start would make the test for the "Windows Registry Editor" header fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A single CR LF decides the line ends for the whole output. Trailing empty lines are dropped
    // and one line end is added when writing. An empty file splits into one empty line, which is
    // removed, so the renaming reports that there is no data.
    const bool crlf = text.contains(QLatin1String("\r\n"));
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const QString name = RenameConnectionInRegistryFile(lines);

    // The encoder writes no byte order mark by default, so the two bytes are put in front by hand.
    QStringEncoder encoder(utf16 ? QStringConverter::Utf16LE : QStringConverter::Utf8);
    QByteArray out = utf16 ? QByteArray("\xFF\xFE", 2) : QByteArray();
    out += encoder(lines.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"))
        + (crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")));
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the user's file as it was.
    QSaveFile target(AFileName);
    if (!target.open(QIODevice::WriteOnly) || target.write(out) != out.size() || !target.commit())
        throw Exception(QStringLiteral("Cannot write the file \"%1\": %2").arg(AFileName, target.errorString()));
    // The file carries the connection's enciphered secrets.
    QFile::setPermissions(AFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return name;
}

} // namespace bcv

namespace bcv {

QStringList StoredConnectionNames()
{
    TRegistry reg;
    QStringList names;
    // Without the program's key there are no stored connections, and the result is an empty list,
    // not an error.
    if (!reg.OpenKeyReadOnly(TSQL_FrameWorkSettings::GetAppRegKey()))
        return names;
    for (const QString &key : reg.GetKeyNames()) {
        // Key names escape "%" as "%25" and "\" as "%5C".
        QString name;
        // Decodes in a single pass, so the result of one escape is not read as the start of
        // another: "%255C" gives "%5C", where two replacements in a row could give "\". Near the
        // end of the key the two-character view is shorter and matches nothing, so a lone "%" is
        // kept.
        for (int i = 0; i < key.size(); ++i) {
            const QStringView code = QStringView(key).mid(i + 1, 2);
            if (key.at(i) == QLatin1Char('%') && code == QLatin1String("25")) {
                name += QLatin1Char('%');
                i += 2;
            } else if (key.at(i) == QLatin1Char('%') && code.compare(QLatin1String("5C"), Qt::CaseInsensitive) == 0) {
                name += QLatin1Char('\\');
                i += 2;
            } else {
                name += key.at(i);
            }
        }
        names << name;
    }
    return names;
}

} // namespace bcv
