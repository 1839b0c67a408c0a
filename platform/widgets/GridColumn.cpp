#include "platform/widgets/GridColumn.h"

#include "foundation/core/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace bcv {

Qt::Alignment ToQtAlignment(TAlignment AAlignment)
{
    switch (AAlignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

QWidget *CreateGridColumnEditor(const TGridColumn &AColumn, QWidget *AParent)
{
    const TGridEditorProperties &p = AColumn.Properties;
    switch (p.Kind) {
    case TGridEditorKind::ToggleSwitch: {
        auto *box = new QCheckBox(AParent);
        box->setText(p.UncheckedText);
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
            combo->addItem(icon, p.ShowDescriptions ? item.Description : QString());
            combo->setItemData(combo->count() - 1, item.Description, Qt::ToolTipRole);
        }
        return combo;
    }
    case TGridEditorKind::Currency: {
        auto *edit = new QLineEdit(AParent);
        edit->setAlignment(p.Alignment | Qt::AlignVCenter);
        auto *validator = new QDoubleValidator(edit);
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

QString FormatGridNumber(const QString &AFormat, double AValue)
{
    if (AFormat.isEmpty())
        return QString::number(AValue, 'g', 15);
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < AFormat.size(); ++i)
        if (AFormat[i] == u'0' || AFormat[i] == u'#' || AFormat[i] == u',' || AFormat[i] == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return AFormat;
    const QString body = AFormat.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(body.size() - dot - 1);
    const bool grouping = body.contains(u',');
    QLocale locale = QLocale::c();
    if (!grouping)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QString number = locale.toString(std::fabs(AValue), 'f', decimals);
    const bool negative = AValue < 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + AFormat.left(first) + number + AFormat.mid(last + 1);
}

QString GridDisplayText(const TGridColumn &AColumn, const Variant &AValue)
{
    if (AValue.IsEmptyOrNull())
        return QString();
    try {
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
            return FormatGridNumber(
                AColumn.Properties.DisplayFormat.isEmpty() ? QStringLiteral("#,##0.00") : AColumn.Properties.DisplayFormat,
                AValue.ToDouble());
        case TGridValueType::Float:
            return FormatGridNumber(AColumn.Properties.DisplayFormat, AValue.ToDouble());
        case TGridValueType::DateTime: {
            const TDateTime value = AValue.ToDateTime();
            const QDateTime when = DateTimeToQDateTime(value);
            if (value == std::floor(value))
                return when.date().toString(QStringLiteral("M/d/yyyy"));
            return when.toString(QStringLiteral("M/d/yyyy h:mm AP"));
        }
        case TGridValueType::Integer:
        case TGridValueType::LargeInt:
            if (AColumn.Properties.DisplayFormat.isEmpty() && AValue.IsInteger())
                return QString::number(AValue.ToInt64());
            return FormatGridNumber(AColumn.Properties.DisplayFormat, AValue.ToDouble());
        default:
            break;
        }
        if (AValue.VarType() == varDate)
            return DateTimeToQDateTime(AValue.ToDateTime()).date().toString(QStringLiteral("M/d/yyyy"));
        return AValue.ToString();
    } catch (const Exception &) {
        return QString();
    }
}

} // namespace bcv
