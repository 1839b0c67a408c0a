/*
 * Supplies the program's version, build date and format settings, and registers the running
 * program as the handler of bcx links. The version numbers are constants compiled into the
 * program; TBuildVersionInfo gives them out only for the running executable, and
 * InitApplicationVersion copies them into one process-wide value from which the text and integer
 * forms are made. ApplyProgramSettings fills that value and the format settings, so it has to run
 * before code relies on them. Registration writes a desktop entry and then the mimeapps.list line
 * that names it.
 */
#include "foundation/files/StdVersionInfo.h"

#include "BcvVersion.h"
#include "foundation/core/OSError.h"
#include "foundation/text/Convert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace bcv {

namespace {

// Holds the one copy that ApplicationVersion exposes read-only. Nothing locks it, so
// InitApplicationVersion has to finish before other threads read it.
TVersionNumber &MutableApplicationVersion()
{
    static TVersionNumber version;
    return version;
}

TFormatSettings &MutableFormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

QString RunningExecutable()
{
    // Qt knows the program's path only once an application object exists. Before that, the link
    // under /proc is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

/// The parts of a text split as a delimited string list splits it: the delimiter and blanks
/// separate, double quotes group (a doubled quote inside stands for one), and a delimiter at the
/// very end adds an empty part.
QStringList SplitDelimitedText(const QString &text, QChar delimiter)
{
    // With a dot as delimiter, "1..2" gives 1, an empty part and 2; "1.2." gives 1, 2 and an empty
    // part; "1 2" gives two parts although it holds no dot.
    QStringList parts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].unicode() >= 1 && text[i].unicode() <= 32)
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString part;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            // A quote that is never closed takes the rest of the text into the part.
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        part += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i].unicode() > 32 && text[i] != delimiter)
                ++i;
            part = text.mid(start, i - start);
        }
        parts.append(part);
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            if (i + 1 == n)
                parts.append(QString());
            // Just one delimiter is consumed for each part, so a second one in a row yields an
            // empty part on the next pass.
            ++i;
            skipBlanks();
        }
    }
    return parts;
}

/// An argument of a desktop file's Exec key: quoted, with the characters the quoting reserves
/// escaped, "%" doubled, and then the string escape for backslashes applied.
bool QuoteExecArgument(const QString &argument, QString &quoted)
{
    // All characters are checked before anything is built, so quoted is untouched when this
    // returns false.
    for (QChar c : argument)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false; // a line break or control character cannot be written into the key
    QString inner;
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            inner += QLatin1Char('\\');
        inner += c;
        // A single percent sign would start a field code in the Exec key.
        if (c == QLatin1Char('%'))
            inner += QLatin1Char('%');
    }
    // Has to follow the loop, so that the backslashes added there are doubled as well. A path a$b
    // becomes a\$b and then a\\$b; one backslash in the path ends up as four.
    inner.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted = QLatin1Char('"') + inner + QLatin1Char('"');
    return true;
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so readers see the old
    // content or the new, and a failure leaves the old.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

/// The mimeapps.list text with key=value set in [section], every other line kept as it was.
QString SetMimeAppsEntry(const QString &text, const QString &section, const QString &key, const QString &value)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing line break yields an empty last element. Without its removal the joined text would
    // gain a blank line. Empty text becomes an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionAt = -1;
    // The first matching header counts; a later section of the same name is not looked at.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == header) {
            sectionAt = i;
            break;
        }
    if (sectionAt < 0) {
        // A blank line sets the new section apart, unless the text is empty or already ends in
        // one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(header);
        lines.append(entry);
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // Moves to just after the last line with content, so a new entry lands before the blank lines
    // that separate sections. With the header at 0, an entry at 1, a blank at 2 and the next
    // header at 3, it goes in at 2.
    qsizetype insertAt = sectionAt + 1;
    for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('[')))
            break;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key) {
            // The whole line is replaced, so handlers listed there before are dropped.
            lines[i] = entry;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        if (!line.isEmpty())
            insertAt = i + 1;
    }
    lines.insert(insertAt, entry);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBuildVersionInfo::TBuildVersionInfo(const QString &AModuleFileName) : FFileName(AModuleFileName)
{
    const QFileInfo module(AModuleFileName);
    if (!module.exists())
        RaiseOSError(ENOENT, QStringLiteral("Cannot read the version information of \"%1\".").arg(AModuleFileName));
    // The numbers below are those of this build and would be wrong for another file. Canonical
    // paths are compared, so a symbolic link to the running program is accepted.
    if (module.canonicalFilePath() != QFileInfo(RunningExecutable()).canonicalFilePath())
        RaiseOSError(ENODATA, QStringLiteral("Cannot read the version information of \"%1\".").arg(AModuleFileName));

    FVersion = {vsExecutable, quint16(BCV_VERSION_MAJOR), quint16(BCV_VERSION_MINOR), quint16(BCV_VERSION_PATCH),
        quint16(BCV_VERSION_BUILD)};
#ifndef NDEBUG
    // Set in builds that keep assertions on.
    FFileFlags |= 1;
#endif
    const QString fileVersion = QStringLiteral("%1.%2.%3.%4")
                                    .arg(FVersion.Major)
                                    .arg(FVersion.Minor)
                                    .arg(FVersion.Release)
                                    .arg(FVersion.Build);
    FTexts[0] = QStringLiteral("English (United States)");
    FTexts[2] = QStringLiteral("Brindlecove");
    FTexts[3] = fileVersion;
    // Everything before the last dot of the file name: "app.bin" gives "app".
    FTexts[4] = module.completeBaseName();
    FTexts[7] = module.fileName();
    FTexts[8] = QStringLiteral("Brindlecove");
    FTexts[9] = QStringLiteral(BCV_VERSION_TEXT);
}

QString TBuildVersionInfo::GetText(int index) const
{
    // Indexes outside 0 to 10 give a null string, and longer texts are cut to 254 characters.
    if (index < 0 || index > 10)
        return QString();
    return FTexts[index].left(254);
}

const TVersionNumber &ApplicationVersion()
{
    return MutableApplicationVersion();
}

void InitApplicationVersion(const QString &AExecutablePath)
{
    TVersionNumber &version = MutableApplicationVersion();
    // Reset first, so a failed read leaves the defaults and not the numbers of an earlier call.
    version = TVersionNumber {};
    try {
        const TBuildVersionInfo info(AExecutablePath);
        version = {vsExecutable, info.MajorVersion(), info.MinorVersion(), info.ReleaseVersion(), info.Build()};
    } catch (const Exception &) {
        // No version information: the program reports 1.0.0.0.
    }
}

QString VersionNumberToText(const TVersionNumber &AVersion)
{
    if (AVersion.Release <= 50)
        return QStringLiteral("%1.%2.%3.%4")
            .arg(AVersion.Major)
            .arg(AVersion.Minor, 2, 10, QLatin1Char('0'))
            .arg(AVersion.Release, 2, 10, QLatin1Char('0'))
            .arg(AVersion.Build, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1.%2.%3.%4")
        .arg(AVersion.Major)
        .arg(AVersion.Minor)
        .arg(AVersion.Release)
        .arg(AVersion.Build);
}

QString GetApplicationVersionText()
{
    return VersionNumberToText(ApplicationVersion());
}

qint64 PackVersionNumber(qint64 AMajor, qint64 AMinor, qint64 ARelease, qint64 ABuild)
{
    const qint64 k = ABuild <= 50 ? 100 : 100000;
    return ((AMajor * 100 + AMinor) * 100 + ARelease) * k + ABuild;
}

qint64 VersionNumberToInt64(const TVersionNumber &AVersion)
{
    return PackVersionNumber(AVersion.Major, AVersion.Minor, AVersion.Release, AVersion.Build);
}

qint64 GetApplicationVersionInt64()
{
    return VersionNumberToInt64(ApplicationVersion());
}

qint64 VersionTextToInt64(const QString &AText)
{
    const QStringList parts = SplitDelimitedText(AText, QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    qint64 numbers[4];
    for (int i = 0; i < 4; ++i) {
        try {
            numbers[i] = StrToInt(parts[i]);
        } catch (const EConvertError &) {
            return 0;
        }
    }
    return PackVersionNumber(numbers[0], numbers[1], numbers[2], numbers[3]);
}

TDateTime GetApplicationBuildDate()
{
    // The constant has to have the form yyyy-MM-dd; other text parses to an invalid QDate.
    const QDate date = QDate::fromString(QStringLiteral(BCV_BUILD_DATE), Qt::ISODate);
    return QDateToDateTime(date);
}

const TFormatSettings &ProgramFormatSettings()
{
    return MutableFormatSettings();
}

void ApplyProgramSettings()
{
    // Reaches only QLocale objects constructed afterwards, so it comes before the other settings.
    QLocale::setDefault(QLocale::c());
    // Passing the running program's own path is what lets TBuildVersionInfo accept it.
    InitApplicationVersion(RunningExecutable());
    MutableFormatSettings() = TFormatSettings {};
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
}

TLinkSchemeFolders DefaultLinkSchemeFolders()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications"),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
}

bool RegisterLinkScheme()
{
    return RegisterLinkScheme(RunningExecutable(), DefaultLinkSchemeFolders());
}

bool RegisterLinkScheme(const QString &AExecutablePath, const TLinkSchemeFolders &AFolders)
{
    try {
        QString exec;
        // An empty path, or one that cannot be quoted, is refused before any folder or file is
        // touched.
        if (AExecutablePath.isEmpty() || !QuoteExecArgument(AExecutablePath, exec))
            return false;
        // arg replaces only %1, because its place markers need a digit. The %u stays in the text,
        // and the desktop puts the clicked link there.
        const QString desktop = QStringLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=Brindlecove\n"
                                               "Comment=URL:bcx Protocol\n"
                                               "Exec=%1 %u\n"
                                               "NoDisplay=true\n"
                                               "Terminal=false\n"
                                               "MimeType=x-scheme-handler/bcx;\n")
                                    .arg(exec);
        if (!QDir().mkpath(AFolders.ApplicationsFolder) || !QDir().mkpath(AFolders.ConfigFolder))
            return false;
        const QString desktopName = QString::fromLatin1(LinkSchemeDesktopFileName);
        // Written only when missing or pointing elsewhere: every start runs this, and a file rewritten
        // each time would wake the desktop's watchers for nothing.
        const QString desktopPath = AFolders.ApplicationsFolder + QLatin1Char('/') + desktopName;
        QFile current(desktopPath);
        // The comparison covers every byte, so a program moved to another path gets its entry
        // rewritten. A missing file fails to open and counts as not current.
        const bool desktopCurrent = current.open(QIODevice::ReadOnly) && current.readAll() == desktop.toUtf8();
        current.close();
        if (!desktopCurrent && !WriteFileAtomically(desktopPath, desktop.toUtf8()))
            return false;

        const QString listName = AFolders.ConfigFolder + QStringLiteral("/mimeapps.list");
        QString list;
        QFile existing(listName);
        if (existing.exists()) {
            // A list that exists but cannot be read ends the attempt. Going on with empty text
            // would replace the user's other associations.
            if (!existing.open(QIODevice::ReadOnly))
                return false;
            list = QString::fromUtf8(existing.readAll());
            existing.close();
        }
        const QString updated = SetMimeAppsEntry(
            list, QStringLiteral("Default Applications"), QStringLiteral("x-scheme-handler/bcx"), desktopName);
        // An unchanged list is not written again. One without a final line break differs from the
        // updated text and is rewritten once. The desktop entry is in place by now, so the list
        // does not name a file still to be created.
        return (existing.exists() && updated == list) || WriteFileAtomically(listName, updated.toUtf8());
    } catch (...) {
        // The caller sees only false. A desktop entry already written stays, and the next call
        // finds it current and goes on to the list.
        return false;
    }
}

} // namespace bcv
