/*
 * Reads SQL text in one pass from left to right, either to turn named parameters into positional
 * markers or to cut a script into statements. Both jobs first ask SkipPiece whether a literal,
 * quoted name or comment starts at the current position, so the checks after it see code
 * characters alone. While the terminator is a semicolon, the splitter also feeds words and
 * semicolons to a TBlockTracker, which tells whether a semicolon lies inside a BEGIN … END body.
 * The tracker holds the state of one statement and is replaced by a fresh one at each cut.
 */
#include "platform/dataaccess/SqlTokenizer.h"

namespace bcv {

namespace {

enum class TPiece { Code, Literal, Comment };

// Plain ASCII ranges rather than QChar::isLetter, so an accented letter ends a name or word
// instead of joining it.
bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// When s[i] opens a literal, a quoted name or a comment, returns the index just past it and its
// kind; otherwise returns i. Unterminated pieces run to the end of the text: the server reports them.
qsizetype SkipPiece(const QString &s, qsizetype i, TDbProvider provider, TPiece &kind)
{
    const qsizetype n = s.size();
    const bool mySql = provider == TDbProvider::MySql;
    // Starts behind the opening character and returns the index after the closer. The backslash is
    // tested before the closer, so 'a\'b' is one literal on MySQL, while on SQL Server the
    // backslash is ordinary and 'C:\' ends at its last quote.
    const auto closedBy = [&](char16_t close, bool backslashEscapes) {
        qsizetype j = i + 1;
        while (j < n) {
            const char16_t u = s[j].unicode();
            if (backslashEscapes && u == '\\') {
                j += 2;
            } else if (u == close) {
                if (j + 1 < n && s[j + 1].unicode() == close) // doubled closer stands for itself
                    j += 2;
                else
                    return j + 1;
            } else {
                ++j;
            }
        }
        // Reached without a closer, also when a trailing backslash moved j past the end; returning
        // n keeps the result inside the text.
        return n;
    };
    // Stops at the newline and leaves it in the text as white space, so the words on either side
    // of the comment stay apart.
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype e = s.indexOf(QLatin1Char('\n'), from);
        return e < 0 ? n : e;
    };
    const char16_t u = s[i].unicode();
    const char16_t next = i + 1 < n ? s[i + 1].unicode() : 0;
    switch (u) {
    case '\'':
    case '"':
        kind = TPiece::Literal;
        return closedBy(u, mySql);
    case '`':
        kind = TPiece::Literal;
        return closedBy('`', false);
    case '[':
        kind = TPiece::Literal;
        return closedBy(']', false);
    case '-':
        // MySQL needs a blank or control character after "--": "5--3" is arithmetic there.
        if (next == '-' && (!mySql || i + 2 >= n || s[i + 2].unicode() <= ' ')) {
            kind = TPiece::Comment;
            return lineEnd(i);
        }
        break;
    case '#':
        if (mySql) {
            kind = TPiece::Comment;
            return lineEnd(i);
        }
        break;
    case '/':
        if (next == '*') {
            kind = TPiece::Comment;
            int level = 1;
            qsizetype j = i + 2;
            while (j < n && level > 0) {
                if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
                    --level;
                    j += 2;
                } else if (!mySql && s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
                    ++level; // SQL Server nests block comments
                    j += 2;
                } else {
                    ++j;
                }
            }
            return j;
        }
        break;
    default:
        break;
    }
    return i;
}

// Follows BEGIN … END nesting of one statement so that the semicolons inside a body do not end it.
class TBlockTracker
{
public:
    explicit TBlockTracker(TDbProvider provider) : FMySql(provider == TDbProvider::MySql) { }

    // A BEGIN whose next word is still awaited counts as open already.
    bool Inside() const { return FDepth > 0 || FPendingBegin; }

    // Takes the next word in upper case. A pending END or BEGIN is settled by this word before the
    // word itself is looked at. In a MySQL body "BEGIN … END IF; END;" the depth goes to 1, stays
    // 1 because IF cancels the first END, and falls to 0 when the last semicolon settles the
    // second.
    void Word(const QString &upper)
    {
        if (FFirstWords.size() < 6)
            FFirstWords << upper;
        if (!FTracking && !DetectBody(upper))
            return;
        if (FPendingEnd) {
            FPendingEnd = false;
            // MySQL closes IF, WHILE, LOOP and REPEAT with END plus the keyword; those never opened a level.
            if (upper == QLatin1String("IF") || upper == QLatin1String("WHILE") || upper == QLatin1String("LOOP")
                || upper == QLatin1String("REPEAT"))
                return;
            Close();
            // CASE did open a level, so END CASE closes it; returning here keeps the same word
            // from opening another one below.
            if (upper == QLatin1String("CASE"))
                return;
        }
        if (FPendingBegin) {
            FPendingBegin = false;
            // T-SQL's BEGIN TRANSACTION and friends open no block.
            if (upper == QLatin1String("TRAN") || upper == QLatin1String("TRANSACTION")
                || upper == QLatin1String("DISTRIBUTED") || upper == QLatin1String("DIALOG")
                || upper == QLatin1String("CONVERSATION"))
                return;
            // Any other word after BEGIN, such as TRY or the body's first statement, proves a
            // block; the word is then examined itself, as it may be a nested BEGIN.
            ++FDepth;
        }
        if (upper == QLatin1String("BEGIN")) {
            if (FMySql)
                ++FDepth;
            else
                FPendingBegin = true;
        } else if (upper == QLatin1String("CASE")) {
            ++FDepth;
        } else if (upper == QLatin1String("END")) {
            // The word after END decides on MySQL whether a level closes, so the decision waits
            // for that word or a semicolon.
            if (FMySql)
                FPendingEnd = true;
            else
                Close();
        }
    }

    /// A ";" in the code: settles a pending END or BEGIN first.
    void Semicolon()
    {
        if (FPendingEnd) {
            FPendingEnd = false;
            Close();
        }
        if (FPendingBegin) {
            FPendingBegin = false;
            ++FDepth;
        }
    }

private:
    void Close()
    {
        // A stray END must not take the depth below zero: from -1 the next BEGIN would only reach
        // 0, and its body would be cut at the first semicolon.
        if (FDepth > 0)
            --FDepth;
    }

    // Whether the statement may hold BEGIN … END blocks, decided on its first words; true when the
    // current word is to be tracked. SQL Server: every statement. MySQL: only stored-program bodies
    // and anonymous blocks, because a plain "BEGIN" there starts a transaction.
    bool DetectBody(const QString &upper)
    {
        if (!FMySql) {
            FTracking = true;
            return true;
        }
        const QString &first = FFirstWords.first();
        // The kind is looked for in each later word, not just the second, so a DEFINER clause
        // between CREATE and TRIGGER does no harm.
        if ((first == QLatin1String("CREATE") || first == QLatin1String("ALTER"))
            && (upper == QLatin1String("TRIGGER") || upper == QLatin1String("PROCEDURE")
                || upper == QLatin1String("FUNCTION") || upper == QLatin1String("EVENT"))) {
            FTracking = true;
        } else if (FFirstWords.size() == 2 && first == QLatin1String("BEGIN") && upper == QLatin1String("NOT")) {
            FTracking = true;
            FDepth = 1; // the BEGIN before NOT ATOMIC
        }
        // The word that switched tracking on is not a block word itself; following starts with the
        // next one.
        return false;
    }

    bool FMySql;
    bool FTracking = false;
    bool FPendingEnd = false;
    bool FPendingBegin = false;
    int FDepth = 0;
    QStringList FFirstWords;
};

// Requires white space or the end of the text behind the word, so DELIMITERS does not match.
bool StartsWithWord(const QString &s, qsizetype i, QLatin1String word)
{
    const qsizetype end = i + word.size();
    return end <= s.size() && QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0
        && (end == s.size() || s[end].isSpace());
}

} // namespace

TPositionalSql ConvertNamedParameters(const QString &sql, TDbProvider provider)
{
    TPositionalSql out;
    // Enough for the result, since each marker is shorter than the ":NAME" it replaces.
    out.Sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype copied = 0, i = 0;
    while (i < n) {
        TPiece kind = TPiece::Code;
        const qsizetype skipped = SkipPiece(sql, i, provider, kind);
        if (skipped > i) {
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char('?'))
            throw EDbError(QStringLiteral("The statement holds a \"?\" parameter marker at position %1; name each "
                                          "parameter as :NAME")
                               .arg(i + 1));
        if (c != QLatin1Char(':')) {
            ++i;
            continue;
        }
        // Both colons are passed at once; otherwise the second would start a parameter in "a::b".
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            i += 2;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && IsNameChar(sql[end]))
            ++end;
        // A colon without a name behind it, as in ":=", stays in the text.
        if (end == i + 1) {
            ++i;
            continue;
        }
        // Copies the untouched text since the last parameter. "a=:X OR b=:X" becomes "a=? OR b=?"
        // with the names X, X.
        out.Sql += QStringView(sql).mid(copied, i - copied);
        out.Sql += QLatin1Char('?');
        out.Names << sql.mid(i + 1, end - i - 1);
        copied = i = end;
    }
    out.Sql += QStringView(sql).mid(copied);
    return out;
}

QStringList SplitSqlScript(const QString &script, TDbProvider provider)
{
    QStringList statements;
    QString delimiter = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0, i = 0;
    bool content = false;
    TBlockTracker blocks(provider);

    // Ends the statement at `end` and goes on at `next`, behind the terminator. The tracker must
    // be renewed here, or the first words and depth of this statement would decide over the next
    // one.
    const auto finish = [&](qsizetype end, qsizetype next) {
        if (content) {
            const QString statement = script.mid(start, end - start).trimmed();
            if (!statement.isEmpty())
                statements << statement;
        }
        start = i = next;
        content = false;
        blocks = TBlockTracker(provider);
    };

    while (i < n) {
        // Looked for only before the statement has content, so a column called delimiter further
        // on is left alone. Comments standing before the line are dropped with it.
        if (!content && StartsWithWord(script, i, QLatin1String("DELIMITER"))) {
            qsizetype lineEnd = script.indexOf(QLatin1Char('\n'), i);
            if (lineEnd < 0)
                lineEnd = n;
            const QString token = script.mid(i + 9, lineEnd - i - 9).trimmed().section(QLatin1Char(' '), 0, 0);
            if (!token.isEmpty())
                delimiter = token;
            start = i = lineEnd;
            continue;
        }
        TPiece kind = TPiece::Code;
        const qsizetype skipped = SkipPiece(script, i, provider, kind);
        if (skipped > i) {
            // A quoted piece makes a statement, a comment does not. As `start` stays put, a
            // comment in front of a statement is still kept with it.
            content = content || kind == TPiece::Literal;
            i = skipped;
            continue;
        }
        const QChar c = script[i];
        if (delimiter != QLatin1String(";")) {
            // Under another terminator blocks are not followed: semicolons are ordinary text and
            // only the terminator itself cuts.
            if (QStringView(script).mid(i).startsWith(delimiter))
                finish(i, i + delimiter.size());
            else {
                content = content || !c.isSpace();
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char(';')) {
            // Must come before the question below, because this semicolon may be what completes
            // the final END of a body.
            blocks.Semicolon();
            if (!blocks.Inside())
                finish(i, i + 1);
            else
                ++i;
            continue;
        }
        // "@begin" and "#end" are T-SQL variables and temporary tables, not keywords.
        if (IsNameChar(c) || c == QLatin1Char('@') || (provider == TDbProvider::SqlServer && c == QLatin1Char('#'))) {
            // Takes the first character unchecked, so the "@" or "#" stays part of the word and
            // "@begin" never equals BEGIN.
            qsizetype end = i + 1;
            while (end < n && IsNameChar(script[end]))
                ++end;
            blocks.Word(script.mid(i, end - i).toUpper());
            content = true;
            i = end;
            continue;
        }
        content = content || !c.isSpace();
        ++i;
    }
    // The last statement needs no terminator.
    finish(n, n);
    return statements;
}

} // namespace bcv
