/*
 * Creates cell editors from one column whose properties change between the calls, and checks that
 * widget type and behaviour follow the kind set at that moment.
 */
#include "platform/widgets/GridColumn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace bcv;

TEST(GridColumnTest, EditorsFollowTheColumnProperties)
{
    QWidget parent;
    TGridColumn column;
    column.Properties.Kind = TGridEditorKind::Currency;
    column.Properties.Alignment = Qt::AlignRight;
    auto *currency = qobject_cast<QLineEdit *>(CreateGridColumnEditor(column, &parent));
    ASSERT_NE(currency, nullptr);
    // The alignment can carry a vertical flag as well, so the bit is tested and not the whole
    // value.
    EXPECT_TRUE(currency->alignment() & Qt::AlignRight);
    currency->setText(QStringLiteral("12.5"));
    EXPECT_TRUE(currency->hasAcceptableInput());
    // setText also accepts text that a validator would stop at the keyboard; hasAcceptableInput
    // then tells whether it is valid.
    currency->setText(QStringLiteral("abc"));
    EXPECT_FALSE(currency->hasAcceptableInput());

    column.Properties.Kind = TGridEditorKind::ToggleSwitch;
    column.Properties.CheckedText = QStringLiteral("Yes");
    column.Properties.UncheckedText = QStringLiteral("No");
    auto *toggle = qobject_cast<QCheckBox *>(CreateGridColumnEditor(column, &parent));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("No"));
    // The editor starts with the unchecked text, and its caption must change together with the
    // box.
    toggle->setChecked(true);
    EXPECT_EQ(toggle->text(), QStringLiteral("Yes"));

    TImageList images;
    images.Add(QPixmap(16, 16));
    column.Properties.Kind = TGridEditorKind::ImageComboBox;
    column.Properties.Images = &images;
    // An item holds its value, an image index and a description. The list has one image, so index
    // 0 gives an icon and index 5 lies beyond its end.
    column.Properties.Items = {{Variant(qint32(0)), 0, QStringLiteral("Open")}, {Variant(qint32(1)), 5, "Closed"}};
    column.Properties.ShowDescriptions = true;
    auto *combo = qobject_cast<QComboBox *>(CreateGridColumnEditor(column, &parent));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Closed"));
    EXPECT_FALSE(combo->itemIcon(0).isNull());
    EXPECT_TRUE(combo->itemIcon(1).isNull()) << "an index the list lacks shows no picture";
}
