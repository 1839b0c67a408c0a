/*
 * Compares grid cell values for sorting, giving -1, 0 or 1 wherever it decides the order itself.
 * The currency, percent and age comparers each hand a text reader to one shared template, which
 * orders by the parsed values when both cells are text and both parse. Otherwise the pair goes to
 * the default comparison, which compares two texts under the grid's options and leaves other pairs
 * to CompareGridValues. The only state kept between calls is a per-thread cache of collators.
 */
#include "gui/grids/GridValueComparers.h"

#include "foundation/threads/CurrencyRoutines.h"
#include "platform/widgets/GridFilterCriteria.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace bcv {

namespace {

int Sign(qint64 AValue)
{
    return AValue < 0 ? -1 : (AValue > 0 ? 1 : 0);
}

bool IsText(const Variant &AValue)
{
    return AValue.VarType() == varUString || AValue.VarType() == varString || AValue.VarType() == varOleStr;
}

// Null and numeric variants give nullopt, which sends the pair to the default comparison.
std::optional<QString> TextOf(const Variant &AValue)
{
    if (!IsText(AValue))
        return std::nullopt;
    return AValue.ToString();
}

/// Compares the two values read by AReader; the default comparison when either cannot be read.
template<class TReader>
int CompareRead(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions, TReader AReader)
{
    const std::optional<QString> text1 = TextOf(AValue1);
    const std::optional<QString> text2 = TextOf(AValue2);
    if (text1 && text2) {
        const auto value1 = AReader(*text1);
        const auto value2 = AReader(*text2);
        // One unreadable side is enough to drop both parsed values. Only `<` is needed of the
        // parsed type.
        if (value1 && value2)
            return *value1 < *value2 ? -1 : (*value2 < *value1 ? 1 : 0);
    }
    return CompareVariantsDefault(AValue1, AValue2, AOptions);
}

} // namespace

// Ages order as -1 for empty, never or future texts, 0 for under a day, then the day count. Text
// that is no number also gives 0.
int ParseAgeDays(const QString &AText)
{
    const QString text = AText.trimmed().toUpper();
    if (text == QLatin1String("< 1 DAY") || text == QLatin1String("TODAY"))
        return 0;
    if (text.isEmpty() || text == QLatin1String("NEVER") || text == QLatin1String("UPCOMING...")
        || text == QLatin1String("FUTURE"))
        return -1;
    QString rest = text;
    // "DAYS" must go before "DAY": "12 DAYS" leaves "12", while the other order would leave "12
    // S", which does not parse.
    rest.remove(QStringLiteral("DAYS")).remove(QStringLiteral("DAY"));
    bool ok = false;
    const int days = rest.trimmed().toInt(&ok);
    return ok ? days : 0;
}

int CompareTextsByOptions(const QString &AText1, const QString &AText2, TGridDataControllerOptions AOptions)
{
    // With neither option set, the texts are compared by character code, regardless of locale.
    if (AOptions & (dcoCaseInsensitive | dcoAnsiSort)) {
        // One collator per thread and case setting, made again when the default locale changes:
        // a sort calls this for every comparison.
        struct TCachedCollator {
            std::optional<QCollator> Collator;
            QLocale Locale;
        };
        thread_local TCachedCollator cached[2];
        const bool caseInsensitive = AOptions & dcoCaseInsensitive;
        TCachedCollator &entry = cached[caseInsensitive ? 1 : 0];
        const QLocale locale;
        if (!entry.Collator || entry.Locale != locale) {
            entry.Collator.emplace(locale);
            entry.Collator->setCaseSensitivity(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            entry.Locale = locale;
        }
        return Sign(entry.Collator->compare(AText1, AText2));
    }
    return Sign(AText1.compare(AText2, Qt::CaseSensitive));
}

// The options affect text pairs only; a text against a number takes the second path.
int CompareVariantsDefault(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions)
{
    if (IsText(AValue1) && IsText(AValue2))
        return CompareTextsByOptions(AValue1.ToString(), AValue2.ToString(), AOptions);
    return CompareGridValues(AValue1, AValue2);
}

int CompareVariantsAsCurrency(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions)
{
    return CompareRead(AValue1, AValue2, AOptions, [](const QString &AText) -> std::optional<Currency> {
        QString text = AText;
        // Lets digits grouped by spaces parse: "1 234" is read as "1234".
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        if (text.isEmpty())
            return std::nullopt;
        try {
            return TextToCurrency(text);
        } catch (const Exception &) {
            return std::nullopt;
        }
    });
}

int CompareVariantsAsPercent(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions)
{
    return CompareRead(AValue1, AValue2, AOptions, [](const QString &AText) -> std::optional<double> {
        QString text = AText.trimmed();
        if (text.endsWith(QLatin1Char('%')))
            text.chop(1);
        bool ok = false;
        // The program's number form: "." whatever the user's region.
        const double value = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    });
}

// ParseAgeDays yields a number for every text, so two texts never reach the default comparison
// here.
int CompareVariantsAsAge(const Variant &AValue1, const Variant &AValue2, TGridDataControllerOptions AOptions)
{
    return CompareRead(
        AValue1, AValue2, AOptions, [](const QString &AText) -> std::optional<int> { return ParseAgeDays(AText); });
}

} // namespace bcv
