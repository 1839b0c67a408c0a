/*
 * Converts between lists of ids or names and their text form, such as <12><7><3>. The writers
 * append one tag per id. Reading goes through one scanner that checks the syntax tag by tag and
 * passes an id to its callback as soon as that tag is complete, so ids before a malformed tag have
 * already been used when the exception is thrown. The text functions build on this: they resolve
 * the ids, then sort the names, then join them.
 */
#include "foundation/containers/StdTagSetRoutines.h"

#include <QCollator>
#include <algorithm>
#include <limits>

namespace bcv {
namespace {

QString Tag(qint64 AID)
{
    return QLatin1Char('<') + QString::number(AID) + QLatin1Char('>');
}

[[noreturn]] void RaiseTagError(qsizetype ATagNumber, const char *AText, const QString &ATagSet)
{
    throw Exception(QStringLiteral("Tag #") + QString::number(ATagNumber) + QLatin1String(AText) + ATagSet);
}

/// Calls AUse with each id of the tag set in order.
template<typename TUse> void ScanTagSet(const QString &ATagSet, TUse AUse)
{
    // Each round handles one tag: position stands on its "<" and close finds its ">". The tag
    // number counts from 1 and is used only for the error texts.
    const qsizetype length = ATagSet.size();
    qsizetype position = 0;
    for (qsizetype tag = 1; position < length; ++tag) {
        if (ATagSet[position] != QLatin1Char('<'))
            RaiseTagError(tag, " does not start with \"<\": ", ATagSet);
        qsizetype close = position + 1;
        while (close < length && ATagSet[close] != QLatin1Char('>')) {
            // A second "<" ends the search, so "<1<2>" is reported as tag #1 not ending with ">"
            // and not as a non-numerical character.
            if (ATagSet[close] == QLatin1Char('<'))
                break;
            ++close;
        }
        if (close >= length || ATagSet[close] != QLatin1Char('>'))
            RaiseTagError(tag, " does not end with \">\": ", ATagSet);
        if (close == position + 1)
            RaiseTagError(tag, " is empty: ", ATagSet);
        qint64 id = 0;
        for (qsizetype i = position + 1; i < close; ++i) {
            const char16_t c = ATagSet[i].unicode();
            if (c < u'0' || c > u'9')
                RaiseTagError(tag, " contains a non-numerical character: ", ATagSet);
            const int digit = c - u'0';
            // An id past the 64-bit range would silently wrap into another row's id.
            if (id > (std::numeric_limits<qint64>::max() - digit) / 10)
                RaiseTagError(tag, " is too large for a 64-bit id: ", ATagSet);
            // Cannot overflow, because the limit was tested before multiplying. With id
            // 922337203685477580, digit 7 passes and gives exactly the largest qint64, while digit
            // 8 lowers the limit to 922337203685477579 and is refused.
            id = id * 10 + digit;
        }
        AUse(id);
        position = close + 1;
    }
}

QStringList SortedNames(const QString &ATagSet, const TTagResolver &AResolver)
{
    QStringList names = ResolveTagSetToStrings(ATagSet, AResolver);
    // The sort is stable, so names that differ only in case, such as "anna" and "Anna", keep their
    // tag order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

} // namespace

QString ResolveIdListIntoTagSet(const TStdUniqueIdList &AIdList)
{
    QString tagSet;
    AIdList.ForEachKey([&](const qint64 &AID) { tagSet += Tag(AID); });
    return tagSet;
}

QString TagSetFromNameArray(const QStringList &ANames, const TStdUniqueStringKeyValDictionary<qint64> &ANameToId)
{
    QString tagSet;
    for (const QString &name : ANames) {
        qint64 id = 0;
        if (ANameToId.TryGetValueByKey(name, id))
            tagSet += Tag(id);
    }
    return tagSet;
}

void ParseTagSetToIdList(const QString &ATagSet, TStdUniqueIdList &AIdList)
{
    AIdList.Clear();
    // TryAdd skips an id that is already in the list, where Add would throw.
    ScanTagSet(ATagSet, [&](qint64 AID) { AIdList.TryAdd(AID); });
}

QStringList ResolveTagSetToStrings(const QString &ATagSet, const TTagResolver &AResolver)
{
    QStringList texts;
    ScanTagSet(ATagSet, [&](qint64 AID) {
        const QString text = AResolver(AID);
        if (!text.isEmpty())
            texts.append(text);
    });
    return texts;
}

QString ResolveTagSetToText(const QString &ATagSet, const QString &ASeparator, const TTagResolver &AResolver)
{
    QString text;
    // The first name meets an empty text and is taken as it is, so the separator stands only
    // between names.
    for (const QString &name : SortedNames(ATagSet, AResolver))
        text = AppendWithSeparator(text, name, ASeparator);
    return text;
}

QStringList TagSetToSortedNameArray(const QString &ATagSet, const TTagResolver &AResolver)
{
    return SortedNames(ATagSet, AResolver);
}

QString AppendWithSeparator(const QString &AText, const QString &AAppendix, const QString &ASeparator)
{
    if (AAppendix.isEmpty())
        return AText;
    if (AText.isEmpty())
        return AAppendix;
    return AText + ASeparator + AAppendix;
}

} // namespace bcv
