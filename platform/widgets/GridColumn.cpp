/*
 * Turns a grid column's values into cell text and builds the editor widget its properties
 * describe. GridDisplayText chooses a rule by editor kind first and value type second, and hands
 * numbers to FormatGridNumber. That function picks a section of the format, FormatNumberSection
 * separates the placeholders from the literal text, and FixedNumber produces the digits. Whether a
 * number counts as zero is decided on the rounded digits and passed back up, because it can change
 * which section is used. No state is kept between calls.
 */
#include "platform/widgets/GridColumn.h"

#include "foundation/core/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace bcv {

Qt::Alignment ToQtAlignment(TAlignment AAlignment)
{
    switch (AAlignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    // Left shares the return below with any stored byte outside the three named values, so the
    // function always yields a horizontal flag.
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

// The switch only builds the widget and its settings; no cell value is loaded here. Kinds that
// need no special widget leave the switch and get the plain line edit at the end.
QWidget *CreateGridColumnEditor(const TGridColumn &AColumn, QWidget *AParent)
{
    const TGridEditorProperties &p = AColumn.Properties;
    switch (p.Kind) {
    case TGridEditorKind::ToggleSwitch: {
        auto *box = new QCheckBox(AParent);
        box->setText(p.UncheckedText);
        // toggled fires only on a change, so the unchecked text is set beforehand. The lambda
        // holds its own copies of both texts and therefore does not depend on AColumn staying
        // alive; with the box as context, the connection ends when the box is destroyed.
        QObject::connect(box, &QCheckBox::toggled, box,
            [box, on = p.CheckedText, off = p.UncheckedText](bool checked) { box->setText(checked ? on : off); });
        return box;
    }
    case TGridEditorKind::CheckBox:
        return new QCheckBox(AParent);
    case TGridEditorKind::ImageComboBox: {
        auto *combo = new QComboBox(AParent);
        for (const TImageComboItem &item : p.Items) {
            const QIcon icon = p.Images ? p.Images->GetIcon(item.ImageIndex) : QIcon();
            // Entries are added in the order of p.Items, so a combo index is also an index into
            // that list. The cell value itself is not stored in the entry.
            combo->addItem(icon, p.ShowDescriptions ? item.Description : QString());
            // The description stays reachable as a tooltip even when ShowDescriptions is off and
            // the entry shows only its picture.
            combo->setItemData(combo->count() - 1, item.Description, Qt::ToolTipRole);
        }
        return combo;
    }
    case TGridEditorKind::Currency: {
        auto *edit = new QLineEdit(AParent);
        edit->setAlignment(p.Alignment | Qt::AlignVCenter);
        auto *validator = new QDoubleValidator(edit);
        // The C locale fixes the decimal separator to a point whatever the system settings,
        // matching the point FixedNumber writes.
        validator->setLocale(QLocale::c());
        validator->setDecimals(4);
        edit->setValidator(validator);
        return edit;
    }
    case TGridEditorKind::Text:
        break;
    }
    auto *edit = new QLineEdit(AParent);
    edit->setAlignment(p.Alignment | Qt::AlignVCenter);
    return edit;
}

namespace {

/// Digits of a non-negative number with a fixed count of decimals, optionally grouped by thousands;
/// written by hand because every cell of a loading passes through here.
QString FixedNumber(double AValue, int ADecimals, bool AGrouping)
{
    static const double scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    // 9e15 is just below 2^53, so a scaled value under the limit stays where a double holds whole
    // numbers exactly. With 2 decimals the limit is 9e13; larger values go to QLocale.
    if (ADecimals > 8 || AValue >= 9e15 / scales[std::min(ADecimals, 8)])
        return QLocale::c().toString(AValue, 'f', ADecimals);
    // Rounding once on the scaled number lets a carry reach the whole part: 0.999 with 2 decimals
    // becomes 100, which splits into whole 1 and fraction 0, giving "1.00".
    const quint64 scaled = quint64(std::llround(AValue * scales[ADecimals]));
    const quint64 divisor = quint64(scales[ADecimals]);
    quint64 whole = scaled / divisor;
    quint64 fraction = scaled % divisor;
    char buffer[64];
    int pos = 63;
    buffer[pos] = 0;
    // Digits are written from the end of the buffer backwards. Running exactly ADecimals times
    // keeps leading zeros of the fraction, so 1.05 does not lose its 0.
    for (int i = 0; i < ADecimals; ++i) {
        buffer[--pos] = char('0' + fraction % 10);
        fraction /= 10;
    }
    if (ADecimals > 0)
        buffer[--pos] = '.';
    int digits = 0;
    // The body runs at least once, so a whole part of 0 still prints "0".
    do {
        if (AGrouping && digits > 0 && digits % 3 == 0)
            buffer[--pos] = ',';
        buffer[--pos] = char('0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole > 0);
    return QString::fromLatin1(buffer + pos, 63 - pos);
}

// One section of a format: the placeholders from the first to the last of "0#,." make the number,
// everything around them is literal text. With AWithSign a negative value gets a leading "-".
QString FormatNumberSection(QStringView ASection, double AValue, bool AWithSign, bool &AIsZero)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < ASection.size(); ++i)
        if (ASection[i] == u'0' || ASection[i] == u'#' || ASection[i] == u',' || ASection[i] == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    // Without placeholders the section is pure literal text, and zero is judged on the unrounded
    // value.
    if (first < 0) {
        AIsZero = AValue == 0;
        return ASection.toString();
    }
    const QStringView body = ASection.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(u'.');
    // For "#,##0.00" the dot is at 5 in a body of 8 characters, giving 8 - 5 - 1 = 2 decimals.
    const int decimals = dot < 0 ? 0 : int(body.size() - dot - 1);
    const bool grouping = body.contains(u',');
    QString number = FixedNumber(std::fabs(AValue), decimals, grouping);
    bool nonZero = false;
    for (QChar c : std::as_const(number))
        nonZero = nonZero || (c >= u'1' && c <= u'9');
    // Zero means that no digit from 1 to 9 survived rounding. So -0.001 under "0.00" counts as
    // zero and gets no minus sign.
    AIsZero = !nonZero;
    const QString sign = AWithSign && AValue < 0 && nonZero ? QStringLiteral("-") : QString();
    return sign + ASection.left(first).toString() + number + ASection.mid(last + 1).toString();
}

} // namespace

QString FormatGridNumber(const QString &AFormat, double AValue)
{
    if (AFormat.isEmpty()) {
        // The shortest text that reads back as the same number.
        char buffer[64];
        // to_chars writes no terminating null, so the length comes from the returned pointer.
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), AValue);
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    // Up to three sections: positive (and the rest), negative (shown without a sign of its own), zero.
    const QList<QStringView> sections = QStringView(AFormat).split(u';');
    bool zero = false;
    QString text;
    // An empty second section is skipped, and the negative value then uses the first section with
    // an automatic sign.
    if (AValue < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        text = FormatNumberSection(sections[1], AValue, false, zero);
        if (!zero)
            return text;
    } else {
        text = FormatNumberSection(sections[0], AValue, true, zero);
    }
    if (zero && sections.size() > 2 && !sections[2].isEmpty())
        return FormatNumberSection(sections[2], 0, false, zero);
    // A negative value that rounded to zero must not keep the look of the negative section: -0.001
    // under "0.00;(0.00)" first gives "(0.00)", then is formatted again as "0.00".
    if (zero && AValue < 0)
        return FormatNumberSection(sections[0], 0, false, zero);
    return text;
}

QString GridDisplayText(const TGridColumn &AColumn, const Variant &AValue)
{
    if (AValue.IsEmptyOrNull())
        return QString();
    try {
        // This test precedes the value type, so a combo column shows descriptions whatever it
        // holds. The first matching item wins, and a value without an item shows as blank.
        if (AColumn.Properties.Kind == TGridEditorKind::ImageComboBox) {
            for (const TImageComboItem &item : AColumn.Properties.Items)
                if (item.Value == AValue)
                    return item.Description;
            return QString();
        }
        switch (AColumn.ValueType) {
        case TGridValueType::Boolean:
            return QString();
        case TGridValueType::Currency:
            return FormatGridNumber(AColumn.Properties.DisplayFormat.isEmpty() ? QStringLiteral("#,##0.00")
                                                                               : AColumn.Properties.DisplayFormat,
                AValue.ToDouble());
        case TGridValueType::Float:
            return FormatGridNumber(AColumn.Properties.DisplayFormat, AValue.ToDouble());
        case TGridValueType::DateTime: {
            const TDateTime value = AValue.ToDateTime();
            // The whole part of the value counts days and the fraction is the time of day. A
            // fraction of 0.75 is 1080 minutes, hour 18, shown as "6:00 PM"; a value without a
            // fraction shows the date alone.
            const double day = std::floor(value);
            const QDate date = QDate::fromJulianDay(qint64(day) + DateTimeEpochJulianDay);
            // "M/d/yyyy" and "h:mm AM", written into one buffer: every date cell of a load passes here.
            char buffer[40];
            int length = std::snprintf(buffer, sizeof(buffer), "%d/%d/%d", date.month(), date.day(), date.year());
            if (value != day) {
                const int minutes = int(std::llround((value - day) * 24 * 60)) % (24 * 60);
                const int hour = minutes / 60;
                length += std::snprintf(buffer + length, sizeof(buffer) - size_t(length), " %d:%02d %s",
                    hour % 12 == 0 ? 12 : hour % 12, minutes % 60, hour < 12 ? "AM" : "PM");
            }
            return QString::fromLatin1(buffer, length);
        }
        case TGridValueType::Integer:
        case TGridValueType::LargeInt:
            // Whole numbers without a format skip the conversion to double, which cannot represent
            // every 64-bit integer exactly.
            if (AColumn.Properties.DisplayFormat.isEmpty() && AValue.IsInteger())
                return QString::number(AValue.ToInt64());
            return FormatGridNumber(AColumn.Properties.DisplayFormat, AValue.ToDouble());
        default:
            break;
        }
        // Columns without a rule of their own above show a date value as its date only, without
        // the time.
        if (AValue.VarType() == varDate)
            return DateTimeToQDateTime(AValue.ToDateTime()).date().toString(QStringLiteral("M/d/yyyy"));
        // An Exception thrown while converting a value leaves that one cell blank instead of
        // reaching the caller.
        return AValue.ToString();
    } catch (const Exception &) {
        return QString();
    }
}

} // namespace bcv
