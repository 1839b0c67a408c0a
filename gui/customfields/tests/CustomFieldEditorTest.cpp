// The editor of each kind: what it shows for a stored value and what it reads back.
#include "gui/customfields/ClassCustomFieldEditor.h"
#include "testsupport/PrintQt.h"

#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Exercises TCustomFieldEditor by itself, with no database or window. RoundTrip builds an editor,
// hands it a stored value and reads it back with no input in between, so a difference is the
// editor's own doing. Text turns the result into a string, which lets one table hold the
// expectations for several kinds. The later tests keep the editor alive and change its control
// directly, to cover typed text, new choices and the change event.
Variant RoundTrip(TCustomFieldType AType, const Variant &AValue, const QStringList &AList = {})
{
    // Declared before the editor so that it is destroyed after it.
    QWidget owner;
    TCustomFieldEditor editor(AType, &owner);
    // SetListValues throws for a kind without choices, hence the test. The list goes in before the
    // value, because a value that is not among the choices is dropped.
    if (AType == cftSingleChoice || AType == cftMultipleChoice)
        editor.SetListValues(AList);
    editor.SetEditorValue(AValue);
    return editor.GetEditorValue();
}

QString Text(const Variant &AValue)
{
    // An empty string does not count as empty or Null here, so it stays "" and the table can tell
    // it from "null".
    return AValue.IsEmptyOrNull() ? QStringLiteral("null") : AValue.ToString();
}

} // namespace

TEST(CustomFieldEditor, StoredValuesReadBackAsTheEditorShowsThem)
{
    const QStringList choices {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    struct Case {
        TCustomFieldType Type;
        Variant Value;
        QString Back;
    };
    // The multiple choice rows show two rules: "C", "Gone", "A" loses "Gone", which is not a
    // choice, and the rest comes back in list order as "A", "C". With nothing left to check the
    // result is Null, not an empty string.
    const Case cases[] = {
        {cftInteger, Variant(2.5), QStringLiteral("2")}, // half to even
        {cftInteger, Variant(3.5), QStringLiteral("4")},
        {cftInteger, Variant(QStringLiteral("7")), QStringLiteral("null")}, // not a number: ignored
        {cftText, Variant(QStringLiteral("  hi  ")), QStringLiteral("hi")},
        {cftText, Variant::Null(), QString()}, // empty text, not Null
        {cftMoney, Variant(-12.5), QStringLiteral("-12.5")},
        {cftMoney, Variant::Null(), QStringLiteral("0")},
        {cftMoney, Variant(1234.5678), QStringLiteral("1234.5678")}, // all four stored decimals survive
        {cftMoney, Variant(-0.0001), QStringLiteral("-0.0001")},
        {cftBoolean, Variant(true), QStringLiteral("True")},
        {cftBoolean, Variant(qint32(1)), QStringLiteral("False")}, // only Booleans are taken
        {cftDate, Variant::Null(), QStringLiteral("null")},
        {cftSingleChoice, Variant(QStringLiteral("B")), QStringLiteral("B")},
        {cftSingleChoice, Variant(QStringLiteral("Z")), QStringLiteral("null")},
        {cftMultipleChoice, Variant(QStringLiteral("C\r\nGone\r\nA")), QStringLiteral("A\r\nC")},
        {cftMultipleChoice, Variant(QStringLiteral("Gone")), QStringLiteral("null")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(RoundTrip(c.Type, c.Value, choices)), c.Back) << int(c.Type) << qPrintable(c.Back);

    // 45000.75 is day 45000 at 18:00. The date editor drops the fraction and gives 45000.
    const Variant date = RoundTrip(cftDate, Variant::FromDateTime(45000.75));
    EXPECT_EQ(date.ToDouble(), 45000.0);
    // 0.5 is noon. The tolerance of 1e-9 days is under a tenth of a millisecond.
    EXPECT_NEAR(RoundTrip(cftTime, Variant(0.5)).ToDouble(), 0.5, 1e-9);
}

TEST(CustomFieldEditor, MoneyShowsAndReadsFourDecimals)
{
    QWidget owner;
    TCustomFieldEditor money(cftMoney, &owner);
    auto *edit = static_cast<QLineEdit *>(money.GetEditorControl());
    money.SetEditorValue(Variant(12.3456));
    EXPECT_EQ(edit->text(), QStringLiteral("12.3456"));
    // Typed text counts before it is posted; empty text is Null.
    edit->setText(QStringLiteral("7.0125"));
    EXPECT_EQ(money.GetEditorValue().ToDouble(), 7.0125);
    edit->setText(QStringLiteral("  "));
    // Blank typed text differs from a Null passed to SetEditorValue, which a money editor reads
    // back as 0.
    EXPECT_TRUE(money.GetEditorValue().IsNull());
}

TEST(CustomFieldEditor, TypedTextsAndListChanges)
{
    QWidget owner;
    TCustomFieldEditor date(cftDate, &owner);
    auto *edit = static_cast<QLineEdit *>(date.GetEditorControl());
    edit->setText(QStringLiteral("2024-03-05"));
    EXPECT_EQ(Text(date.GetEditorValue()), QStringLiteral("2024-03-05"));
    // Text that is no date reads as the last date the editor held.
    edit->setText(QStringLiteral("2024-13-45"));
    EXPECT_EQ(Text(date.GetEditorValue()), QStringLiteral("2024-03-05"));
    edit->setText(QStringLiteral("  "));
    EXPECT_TRUE(date.GetEditorValue().IsNull());
    // A disabled date control reads as Null even when its text is a valid date.
    date.GetEditorControl()->setEnabled(false);
    edit->setText(QStringLiteral("2024-03-05"));
    EXPECT_TRUE(date.GetEditorValue().IsNull());

    // New choices keep the checked values that remain.
    TCustomFieldEditor multiple(cftMultipleChoice, &owner);
    multiple.SetListValues({QStringLiteral("A"), QStringLiteral("B")});
    multiple.SetEditorValue(Variant(QStringLiteral("A\r\nB")));
    // "A" is no longer a choice and goes, "B" stays checked, and the new "C" starts unchecked.
    multiple.SetListValues({QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(Text(multiple.GetEditorValue()), QStringLiteral("B"));

    int changes = 0;
    // Installed after the lists and the value are set, so the count starts at zero for the click.
    // Item 1 is the unchecked "C"; checking it is a real change and must be reported once.
    multiple.SetEditorOnChange([&] { ++changes; });
    static_cast<QListWidget *>(multiple.GetEditorControl())->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(changes, 1);
}

TEST(CustomFieldEditor, ErrorsNameTheirMethod)
{
    QWidget owner;
    // These kinds have no editor. The constructor itself throws, so FAIL is reached when one of
    // them is accepted.
    for (TCustomFieldType type : {cftUnknown, cftRecord, TCustomFieldType(13)}) {
        try {
            TCustomFieldEditor editor(type, &owner);
            FAIL() << int(type);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Incorrect Field Type in TCustomFieldEditor.CreateEditorControl"));
        }
    }
    TCustomFieldEditor text(cftText, &owner);
    try {
        text.SetListValues({QStringLiteral("A")});
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Illegal FFieldType in TCustomFieldEditor.SetListValues"));
    }
}
