/*
 * Reads rename rules from a text file and applies them to single files. Loading decodes the bytes,
 * then parses a non-blank line as a level, a quoted search pattern and a quoted replacement, with
 * two small readers that share one position in the line. Renaming walks the stored rules in file
 * order and stops at the first one that leads to a completed move. Rules have to be loaded first:
 * with an empty list a rename returns false and logs nothing. A malformed line or pattern raises
 * an exception, while a move that fails is logged and the next rule gets its turn.
 */
#include "documents/sync/ClassDmsRegExBatchFileRenamer.h"

#include "documents/sync/DmsSyncPaths.h"
#include "foundation/core/AnsiText.h"
#include "foundation/core/Exception.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace bcv {

namespace {

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// The integer up to the first non-digit; returns the delimiter (a null character at the end).
QChar ReadDelimitedInteger(const QString &ALine, qsizetype &APos, qint64 &AValue)
{
    const qsizetype start = APos;
    // QChar::isDigit also accepts digits of other scripts; the limit of 128 restricts the number
    // to 0-9.
    while (APos < ALine.size() && ALine[APos].isDigit() && ALine[APos].unicode() < 128)
        ++APos;
    const QChar delimiter = APos < ALine.size() ? ALine[APos] : QChar();
    if (APos == start) {
        if (!delimiter.isNull())
            throw Exception(QStringLiteral("Invalid character encountered: ") + Quoted(QString(delimiter))
                + QStringLiteral(" in ") + Quoted(ALine));
        throw Exception(QStringLiteral("Integer part is empty in string: ") + Quoted(ALine));
    }
    if (!delimiter.isNull() && delimiter != QLatin1Char(' '))
        throw Exception(QStringLiteral("Invalid character encountered: ") + Quoted(QString(delimiter))
            + QStringLiteral(" in ") + Quoted(ALine));
    AValue = ALine.mid(start, APos - start).toLongLong();
    if (!delimiter.isNull())
        ++APos;
    return delimiter;
}

// A text between double quotes after optional blanks; returns the character after the closing quote
// (a null character at the end) and skips further blanks after a blank.
QChar ReadQuotedString(const QString &ALine, qsizetype &APos, QString &AValue)
{
    while (APos < ALine.size() && ALine[APos] == QLatin1Char(' '))
        ++APos;
    if (APos >= ALine.size() || ALine[APos] != QLatin1Char('"'))
        throw Exception(QStringLiteral("Failed to read quoted string: opening quote expected in ") + Quoted(ALine));
    // A double quote has no escape, so the text ends at the next one and cannot contain any. Two
    // adjacent quotes give an empty text.
    const qsizetype close = ALine.indexOf(QLatin1Char('"'), APos + 1);
    if (close < 0)
        throw Exception(QStringLiteral("Failed to read quoted string: closing quote missing in ") + Quoted(ALine));
    AValue = ALine.mid(APos + 1, close - APos - 1);
    APos = close + 1;
    const QChar delimiter = APos < ALine.size() ? ALine[APos] : QChar();
    // The character after the closing quote is consumed whatever it is; judging it is left to the
    // caller, which knows whether a blank or the line's end must follow.
    if (!delimiter.isNull())
        ++APos;
    if (delimiter == QLatin1Char(' '))
        while (APos < ALine.size() && ALine[APos] == QLatin1Char(' '))
            ++APos;
    return delimiter;
}

// The replacement for one match: \N, $N and ${N} name groups; any other backslash stays, since it
// separates a sub-folder in the new name.
QString ExpandReplacement(const QString &AReplace, const QRegularExpressionMatch &AMatch)
{
    QString result;
    for (qsizetype i = 0; i < AReplace.size(); ++i) {
        const QChar c = AReplace[i];
        if ((c == QLatin1Char('\\') || c == QLatin1Char('$')) && i + 1 < AReplace.size()) {
            qsizetype j = i + 1;
            const bool braced = c == QLatin1Char('$') && AReplace[j] == QLatin1Char('{');
            if (braced)
                ++j;
            const qsizetype digits = j;
            // A group number takes at most two digits: \123 is group 12 followed by a plain 3.
            while (j < AReplace.size() && AReplace[j].isDigit() && j - digits < 2)
                ++j;
            // Without a digit, or with a brace that is not closed right after the digits, the
            // characters are copied as they stand: ${1x} stays ${1x}.
            if (j > digits && (!braced || (j < AReplace.size() && AReplace[j] == QLatin1Char('}')))) {
                // Group 0 is the whole match; a group that the pattern lacks or that took no part
                // gives an empty text.
                result += AMatch.captured(AReplace.mid(digits, j - digits).toInt());
                // The loop adds one more: a braced reference ends on its closing brace, a plain
                // one on its last digit.
                i = braced ? j : j - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

} // namespace

void TDmsRegExBatchFileRenamer::LoadRulesFile(const QString &AFileName)
{
    QFile file(ToLongPathName(AFileName));
    if (!file.exists())
        throw Exception(QStringLiteral("File not found: ") + AFileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseOSError(EACCES, QStringLiteral("Cannot open file ") + Quoted(AFileName) + QStringLiteral(". "));
    const QByteArray bytes = file.readAll();
    // A byte-order mark selects the encoding; without one the stored texts' code page.
    QString text;
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        text = decoder(bytes);
    } else {
        text = FromAnsiBytes(bytes);
    }
    // The old rules go only once the new file has been read, so a missing or unreadable file
    // leaves them in force.
    FRules.clear();
    for (const QString &raw : SplitTextLines(text)) {
        const QString line = Trim(raw);
        if (line.isEmpty())
            continue;
        TRegExRule rule;
        qsizetype pos = 0;
        if (ReadDelimitedInteger(line, pos, rule.Level) != QLatin1Char(' '))
            throw Exception(QStringLiteral("Invalid RegEx file format: level is not delimited by a space"));
        if (ReadQuotedString(line, pos, rule.Search) != QLatin1Char(' '))
            throw Exception(QStringLiteral("Invalid RegEx file format: search pattern is not delimited by a space"));
        const QChar after = ReadQuotedString(line, pos, rule.Replace);
        // A null character inside the line also reads as its end; the position, still short of the
        // line's length, gives it away.
        if (!after.isNull() || pos < line.size())
            throw Exception(QStringLiteral("Invalid RegEx file format: replace pattern is not the last item in line"));
        FRules << rule;
    }
    Log(OnLogStatus, QStringLiteral("Loaded RegEx rules file with %1 rules").arg(FRules.size()));
}

bool TDmsRegExBatchFileRenamer::RenameFile(qint64 ALevel, const QString &AFileName)
{
    bool tried = false;
    const QString folder = QFileInfo(AFileName).path();
    const QString name = QFileInfo(AFileName).fileName();
    for (const TRegExRule &rule : FRules) {
        if (rule.Level != ALevel)
            continue;
        tried = true;
        // Patterns are compiled here and not while loading, so an invalid one raises only when a
        // file of its level reaches it.
        const QRegularExpression expression(rule.Search, QRegularExpression::CaseInsensitiveOption);
        if (!expression.isValid())
            throw Exception(QStringLiteral("Invalid regular expression ") + Quoted(rule.Search) + QStringLiteral(": ")
                + expression.errorString());
        // The match may lie anywhere in the name, and the new name is the expanded replacement
        // alone. With the search (\d+) and the replacement $1.txt, ab12cd.pdf becomes 12.txt.
        const QRegularExpressionMatch match = expression.match(name);
        if (!match.hasMatch())
            continue;
        // A backslash in the new name is a sub-folder, as the rules files are written.
        const QString newName = ExpandReplacement(rule.Replace, match);
        if (newName.isEmpty())
            continue;
        const QString newPath
            = folder + QLatin1Char('/') + QString(newName).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const bool inFolder = !newName.startsWith(QLatin1Char('/')) && !newName.startsWith(QLatin1Char('\\'))
            && DmsSyncPathIsBelowRoot(folder, newPath);
        // The order matters: the folder check comes before mkpath, so a refused name creates no
        // folders, and the sub-folders must exist before the move.
        if (!inFolder || !QDir().mkpath(QFileInfo(newPath).path()) || !DmsSyncMoveFileNoReplace(AFileName, newPath)) {
            Log(OnLogError,
                QStringLiteral("Failed to rename file ") + Quoted(AFileName) + QStringLiteral(" to ")
                    + Quoted(newPath));
            continue;
        }
        QString oldRest = AFileName, newRest = newPath, shared;
        if (SplitCommonPrefix(oldRest, newRest, shared, QLatin1Char('/')))
            Log(OnLogSuccess,
                QStringLiteral("Renamed file ") + Quoted(oldRest) + QStringLiteral(" to file ") + Quoted(newRest)
                    + QStringLiteral(" in folder ") + Quoted(shared));
        else
            Log(OnLogSuccess,
                QStringLiteral("Renamed file ") + Quoted(AFileName) + QStringLiteral(" to file ") + Quoted(newPath));
        return true;
    }
    // This is also reached when a pattern matched but its move failed. A level without rules
    // returns false without a message.
    if (tried)
        Log(OnLogError, QStringLiteral("Failed to match pattern for file: ") + Quoted(AFileName));
    return false;
}

} // namespace bcv
