/*
 * Expands a composite template with optional bracketed parts into its variants, lists the field
 * names in it and fills in their values. Names and merging share one tokenizer, which has no
 * notion of optional parts: brackets reach the merged text as plain characters, so a template that
 * has them must go through GenerateTemplates first.
 */
#include "documents/sync/CompositeFieldTemplate.h"

#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"

namespace bcv {

namespace {

// ASCII only, so an accented letter ends a name. Digits count too: an unquoted 2024 is a name, not
// literal text.
bool IsIdentifierChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// Walks the template: literals (without their quotes), identifiers and single other characters.
template<typename F> void Tokenize(const QString &ATemplate, F AToken)
{
    qsizetype i = 0;
    const qsizetype n = ATemplate.size();
    while (i < n) {
        const QChar c = ATemplate[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = ATemplate.indexOf(QLatin1Char('\''), i + 1);
            // An unclosed quote makes the rest of the template literal.
            const qsizetype stop = end < 0 ? n : end;
            AToken(false, ATemplate.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (IsIdentifierChar(c)) {
            qsizetype j = i;
            while (j < n && IsIdentifierChar(ATemplate[j]))
                ++j;
            AToken(true, ATemplate.mid(i, j - i));
            i = j;
        } else {
            AToken(false, QString(c));
            ++i;
        }
    }
}

// Splits at the first outermost bracket pair and recurses into its content and the text after it.
// AWhole is carried along only for the error messages.
QStringList Expand(const QString &ATemplate, const QString &AWhole)
{
    bool inLiteral = false;
    qsizetype open = -1, depth = 0;
    for (qsizetype i = 0; i < ATemplate.size(); ++i) {
        const QChar c = ATemplate[i];
        if (c == QLatin1Char('\''))
            inLiteral = !inLiteral;
        if (inLiteral)
            continue;
        if (c == QLatin1Char('[')) {
            if (depth++ == 0)
                open = i;
        } else if (c == QLatin1Char(']')) {
            if (depth == 0)
                throw Exception(QStringLiteral("Unexpected closing bracket in composite template: ") + AWhole);
            if (--depth == 0) {
                const QString prefix = ATemplate.left(open);
                // The added empty string is the variant without the optional part: a[b]c gives
                // abc, then ac.
                const QStringList inner = Expand(ATemplate.mid(open + 1, i - open - 1), AWhole) << QString();
                const QStringList rest = Expand(ATemplate.mid(i + 1), AWhole);
                // Fuller variants come first, and duplicates are dropped: [a][a] gives aa, a and
                // an empty string.
                QStringList result;
                for (const QString &x : inner)
                    for (const QString &r : rest)
                        if (!result.contains(prefix + x + r))
                            result << prefix + x + r;
                return result;
            }
        }
    }
    if (depth > 0)
        throw Exception(QStringLiteral("Missing closing bracket in composite template: ") + AWhole);
    return {ATemplate};
}

} // namespace

void TCompositeFieldTemplateManager::AddCompositeFieldNameToList(const QString &ATemplate, QStringList &AList)
{
    Tokenize(ATemplate, [&](bool AIsName, const QString &AText) {
        if (AIsName && !AList.contains(AText, Qt::CaseInsensitive))
            AList << AText;
    });
}

QStringList TCompositeFieldTemplateManager::GenerateTemplates(const QString &ATemplate)
{
    return Expand(ATemplate, ATemplate);
}

QString TCompositeFieldTemplateManager::MergeCompositeFieldValues(
    const QString &ATemplate, const QHash<QString, QString> &AValues)
{
    QString result;
    Tokenize(ATemplate, [&](bool AIsName, const QString &AText) {
        if (!AIsName) {
            result += AText;
            return;
        }
        // Keys of AValues must be upper case to be found; a name without a value stays in the
        // result as written.
        const auto it = AValues.constFind(AsciiUpperCase(AText));
        result += it == AValues.constEnd() ? AText : *it;
    });
    return result;
}

} // namespace bcv
