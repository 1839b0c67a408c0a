#include "platform/widgets/GridColumn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>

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

} // namespace bcv
