/*
 * Builds one Qt widget for a custom-field kind and moves values between that widget and the stored
 * form. The constructor picks the widget class from the kind, and later methods cast
 * FEditorControl back by the same FFieldType, so the switches in the constructor, SetEditorValue
 * and GetEditorValue have to agree for each kind. User edits reach the owner through FOnChange,
 * while values set from code run under a signal blocker and stay silent. For the choice kinds
 * SetListValues has to run before SetEditorValue, which can only pick items already in the list.
 */
#include "gui/customfields/ClassCustomFieldEditor.h"

#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "gui/inputs/ClassInputControl_CurrencyEdit.h"
#include "sql/driver/ValueTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>
#include <cmath>
#include <limits>

namespace bcv {

namespace {

// Both the upper limit of the color editor and the color shown for a null value.
constexpr int kWhite = 0xFFFFFF;

// Distinguishes the kinds that share a widget class.
QLineEdit *DateEdit(QWidget *AControl)
{
    return static_cast<QLineEdit *>(AControl);
}

// The stored form of a time is a fraction of a day: 06:00 is 21600000 ms, and 21600000 / 86400000
// gives 0.25.
double TimeOfDay(const QTime &ATime)
{
    return ATime.msecsSinceStartOfDay() / 86400000.0;
}

// The inverse of TimeOfDay. Whole days are dropped first, so 1.75 becomes 0.75 and then 18:00;
// floor also keeps the fraction positive for negative input, as -0.25 gives 0.75 too.
QTime TimeFromDays(double AValue)
{
    const double fraction = AValue - std::floor(AValue);
    // A fraction just below 1 can round up to 86400000 ms, which is outside a QTime; the modulo
    // turns it into midnight.
    return QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0)) % 86400000);
}

bool IsTrimmedEmpty(const QString &AText)
{
    return Trim(AText).isEmpty();
}

} // namespace

// The kind is fixed for the life of the editor, since the casts in the other methods rely on the
// widget class chosen here.
TCustomFieldEditor::TCustomFieldEditor(TCustomFieldType AFieldType, QWidget *AOwner) : FFieldType(AFieldType)
{
    // FOnChange is read at each call, not copied, so a handler set after construction is still
    // reached. Each connection uses the widget as its context object and therefore ends with the
    // widget.
    const auto changed = [this] {
        if (FOnChange)
            FOnChange();
    };
    switch (AFieldType) {
    case cftText: {
        auto *edit = new QTextEdit(AOwner);
        edit->setAcceptRichText(false);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QObject::connect(edit, &QTextEdit::textChanged, edit, changed);
        FEditorControl = edit;
        break;
    }
    case cftInteger: {
        auto *spin = new QSpinBox(AOwner);
        // A new QSpinBox only covers 0 to 99 and would clamp stored values outside that.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        QObject::connect(spin, &QSpinBox::textChanged, spin, changed);
        FEditorControl = spin;
        break;
    }
    case cftFloat:
    case cftRating: {
        auto *spin = new QDoubleSpinBox(AOwner);
        // setValue rounds to the decimals set here and clamps to the range: a rating of 3.14
        // becomes 3.1 and one of 7 becomes 5.0, while a float keeps six decimals.
        if (AFieldType == cftRating) {
            spin->setRange(0, 5);
            spin->setDecimals(1);
        } else {
            spin->setRange(-1e15, 1e15);
            spin->setDecimals(6);
        }
        QObject::connect(spin, &QDoubleSpinBox::textChanged, spin, changed);
        FEditorControl = spin;
        break;
    }
    case cftDate: {
        auto *edit = new QLineEdit(AOwner);
        edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        // Qt runs slots in the order they were connected, so FLastDate is already up to date when
        // the owner's handler runs.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString &AText) { TakeTypedDate(AText); });
        QObject::connect(edit, &QLineEdit::textChanged, edit, changed);
        FEditorControl = edit;
        break;
    }
    case cftMoney: {
        // Four decimals: the stored amounts have them, and a save must not round them away.
        auto *edit = new TCurrencyEdit(AOwner);
        edit->SetDecimalPlaces(4);
        // The edit is the validator's parent and frees it. The C locale expects a dot as decimal
        // separator whatever the system locale is, and standard notation refuses exponents such as
        // 1e5.
        auto *validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
        QObject::connect(edit, &QLineEdit::textChanged, edit, changed);
        FEditorControl = edit;
        break;
    }
    case cftTime: {
        auto *edit = new QTimeEdit(AOwner);
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        QObject::connect(edit, &QTimeEdit::timeChanged, edit, changed);
        FEditorControl = edit;
        break;
    }
    case cftColor: {
        auto *spin = new QSpinBox(AOwner);
        spin->setRange(0, kWhite);
        // Shown as hexadecimal behind a dollar sign, so the value 255 reads $ff; value() still
        // returns the plain integer.
        spin->setDisplayIntegerBase(16);
        spin->setPrefix(QStringLiteral("$"));
        spin->setValue(kWhite);
        QObject::connect(spin, &QSpinBox::textChanged, spin, changed);
        FEditorControl = spin;
        break;
    }
    case cftBoolean: {
        auto *toggle = new QCheckBox(QStringLiteral("No"), AOwner);
        QFont font = toggle->font();
        font.setBold(true);
        toggle->setFont(font);
        // The caption changes before the owner is told, so the handler sees the new text.
        // SetEditorValue blocks this signal and has to set the caption itself.
        QObject::connect(toggle, &QCheckBox::toggled, toggle, [toggle, changed](bool AOn) {
            toggle->setText(AOn ? QStringLiteral("Yes") : QStringLiteral("No"));
            changed();
        });
        FEditorControl = toggle;
        break;
    }
    case cftSingleChoice: {
        auto *combo = new QComboBox(AOwner);
        combo->setEditable(false);
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, changed);
        FEditorControl = combo;
        break;
    }
    case cftMultipleChoice: {
        auto *list = new QListWidget(AOwner);
        QObject::connect(list, &QListWidget::itemChanged, list, changed);
        FEditorControl = list;
        break;
    }
    // Thrown before any widget exists. The destructor does not run for a constructor that throws,
    // so a widget created ahead of this point would stay with AOwner.
    default:
        throw Exception(QStringLiteral("Incorrect Field Type in TCustomFieldEditor.CreateEditorControl"));
    }
    FEditorControl->setObjectName(QStringLiteral("CustomFieldEditor"));
}

TCustomFieldEditor::~TCustomFieldEditor()
{
    // Deleting a child widget also takes it out of its parent's list, so AOwner does not free it a
    // second time. The editor therefore has to be destroyed before AOwner is.
    delete FEditorControl;
}

QWidget *TCustomFieldEditor::CheckedControl(const char *AMethod) const
{
    if (!FEditorControl)
        throw Exception(
            QStringLiteral("Illegal state, FEditorControl is Nil in TCustomFieldEditor.") + QLatin1String(AMethod));
    return FEditorControl;
}

// Runs on each edit of the date text. FLastDate is assigned only after a successful parse, so
// blank or half-typed text leaves the earlier date for GetEditorValue to fall back on.
void TCustomFieldEditor::TakeTypedDate(const QString &AText)
{
    try {
        if (!Trim(AText).isEmpty())
            FLastDate = YmdTextToDate(Trim(AText));
    } catch (const Exception &) {
        // Not a date (yet): the last one stays.
    }
}

bool TCustomFieldEditor::IsAnchoredToBottom() const
{
    return FFieldType == cftText || FFieldType == cftMultipleChoice;
}

// Replaces the previous handler; an empty function switches notification off, because the
// constructor's lambda tests it before calling.
void TCustomFieldEditor::SetEditorOnChange(const std::function<void()> &AEvent)
{
    CheckedControl("GetEditorControl");
    FOnChange = AEvent;
}

void TCustomFieldEditor::SetListValues(const QStringList &AValues)
{
    QWidget *control = CheckedControl("SetListValues");
    // Refilling the list is not a user edit, so the owner's handler must not fire for the clear
    // and the inserts below.
    const QSignalBlocker block(control);
    if (FFieldType == cftSingleChoice) {
        auto *combo = static_cast<QComboBox *>(control);
        // Taken before clear(), which loses the selection. An empty text counts as nothing chosen.
        const QString shown = combo->currentIndex() >= 0 ? combo->currentText() : QString();
        combo->clear();
        combo->addItems(AValues);
        // Qt selects the first item when an empty combo is filled, so the index is always set
        // again. With B chosen, a new list of C, B gives index 1, and a new list of A, C gives -1,
        // which is no choice.
        combo->setCurrentIndex(shown.isEmpty() ? -1 : int(AValues.indexOf(shown)));
    } else if (FFieldType == cftMultipleChoice) {
        auto *list = static_cast<QListWidget *>(control);
        // The checked texts are collected before clear() deletes the items. Both sides are
        // compared trimmed, so a value that differs only in outer spaces stays checked.
        QStringList checked;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                checked << Trim(list->item(i)->text());
        list->clear();
        for (const QString &value : AValues) {
            // Passing the list to the constructor appends the item and makes the list its owner.
            auto *item = new QListWidgetItem(value, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checked.contains(Trim(value)) ? Qt::Checked : Qt::Unchecked);
        }
    } else {
        throw Exception(QStringLiteral("Illegal FFieldType in TCustomFieldEditor.SetListValues"));
    }
}

void TCustomFieldEditor::SetEditorValue(const Variant &AValue)
{
    QWidget *control = CheckedControl("SetEditorValue");
    // Keeps the owner's handler silent, and the editor's own slots too; whatever those slots would
    // update has to be done by hand in the branches below.
    const QSignalBlocker block(control);
    const bool null = AValue.IsEmptyOrNull();
    switch (FFieldType) {
    case cftText:
        if (null)
            static_cast<QTextEdit *>(control)->clear();
        else if (AValue.IsText())
            static_cast<QTextEdit *>(control)->setPlainText(AValue.ToString());
        break;
    // 2.5 goes in as 2 and 3.5 as 4 in the default rounding mode. Text is ignored and the shown
    // number stays.
    case cftInteger: {
        auto *spin = static_cast<QSpinBox *>(control);
        if (null)
            spin->setValue(0);
        else if (AValue.IsFloat() || AValue.IsInteger() || AValue.VarType() == varCurrency)
            // Half to even, as the stored values were rounded.
            spin->setValue(int(std::nearbyint(AValue.ToDouble())));
        break;
    }
    case cftFloat:
        if (null)
            static_cast<QDoubleSpinBox *>(control)->setValue(0);
        else if (AValue.IsNumeric())
            static_cast<QDoubleSpinBox *>(control)->setValue(AValue.ToDouble());
        break;
    case cftDate:
        if (null) {
            // After a null, text that is not a date reads back as today; blank text still reads
            // back as Null.
            FLastDate = QDateToDateTime(QDate::currentDate());
            DateEdit(control)->clear();
        } else {
            // The time of day is cut off: 45000.75 is kept as 45000. FLastDate is set here because
            // TakeTypedDate does not run while signals are blocked.
            FLastDate = std::floor(AValue.ToDateTime());
            DateEdit(control)->setText(DateToYmdText(false, FLastDate));
        }
        break;
    case cftTime:
        if (!null)
            static_cast<QTimeEdit *>(control)->setTime(TimeFromDays(AValue.ToDouble()));
        break;
    case cftColor:
        // The spin box clamps to its range, so a negative number becomes 0 and one above white
        // becomes white.
        static_cast<QSpinBox *>(control)->setValue(null ? kWhite : AValue.ToInt32());
        break;
    case cftMoney:
        static_cast<TCurrencyEdit *>(control)->SetValue(null ? Currency() : AValue.ToCurrency());
        break;
    case cftBoolean: {
        auto *toggle = static_cast<QCheckBox *>(control);
        // Values that are neither null nor boolean leave the box as it is; numbers are not read as
        // true or false.
        if (null || AValue.VarType() == varBoolean) {
            const bool on = !null && AValue.ToBool();
            toggle->setChecked(on);
            toggle->setText(on ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
        break;
    }
    case cftRating:
        if (!null) {
            try {
                static_cast<QDoubleSpinBox *>(control)->setValue(AValue.ToDouble());
            } catch (const Exception &) {
                // A value that is not a number leaves the rating as it is.
            }
        }
        break;
    case cftSingleChoice: {
        auto *combo = static_cast<QComboBox *>(control);
        // findText gives -1 for a value that is not in the list, which clears the choice. The
        // exact match is case-sensitive.
        combo->setCurrentIndex(null ? -1 : combo->findText(AValue.ToString(), Qt::MatchExactly));
        break;
    }
    case cftMultipleChoice: {
        auto *list = static_cast<QListWidget *>(control);
        // The stored form is one choice per line: "Red\r\nBlue" checks Red and Blue and unchecks
        // the rest. A stored line without a matching item is not kept anywhere, so the next
        // GetEditorValue leaves it out.
        QStringList lines;
        if (!null)
            for (const QString &line : AValue.ToString().split(QStringLiteral("\r\n")))
                lines << Trim(line);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(lines.contains(Trim(list->item(i)->text())) ? Qt::Checked : Qt::Unchecked);
        break;
    }
    default:
        break;
    }
}

Variant TCustomFieldEditor::GetEditorValue() const
{
    QWidget *control = CheckedControl("GetEditorControl");
    // Disabling the control is how a caller says that there is no value, whatever the control
    // still shows.
    if (!control->isEnabled())
        return Variant::Null();
    switch (FFieldType) {
    case cftText:
        return Variant(Trim(static_cast<QTextEdit *>(control)->toPlainText()));
    case cftInteger: {
        auto *spin = static_cast<QSpinBox *>(control);
        // The text has to be tested because value() still holds the last number after the user has
        // emptied the field.
        return IsTrimmedEmpty(spin->cleanText()) ? Variant::Null() : Variant(qint32(spin->value()));
    }
    case cftFloat: {
        auto *spin = static_cast<QDoubleSpinBox *>(control);
        return IsTrimmedEmpty(spin->cleanText()) ? Variant::Null() : Variant(spin->value());
    }
    // Three outcomes: blank text gives Null, a readable date gives that date, and anything else
    // gives FLastDate, so a typing slip does not erase the date.
    case cftDate: {
        const QString text = Trim(DateEdit(control)->text());
        if (text.isEmpty())
            return Variant::Null();
        try {
            return Variant::FromDateTime(YmdTextToDate(text));
        } catch (const Exception &) {
            return Variant::FromDateTime(FLastDate);
        }
    }
    case cftTime: {
        auto *edit = static_cast<QTimeEdit *>(control);
        return IsTrimmedEmpty(edit->text()) ? Variant::Null() : Variant(TimeOfDay(edit->time()));
    }
    case cftColor:
        return Variant(qint32(static_cast<QSpinBox *>(control)->value()));
    case cftMoney: {
        // The shown text, typed or not yet posted.
        const QString text = Trim(static_cast<TCurrencyEdit *>(control)->text());
        if (text.isEmpty())
            return Variant::Null();
        try {
            // Parsed as currency first and only then turned into a double; text that cannot be
            // parsed counts as no value.
            return Variant(TextToCurrency(text).ToDouble());
        } catch (const Exception &) {
            return Variant::Null();
        }
    }
    case cftBoolean:
        return Variant(static_cast<QCheckBox *>(control)->isChecked());
    case cftRating:
        return Variant(static_cast<QDoubleSpinBox *>(control)->value());
    case cftSingleChoice: {
        auto *combo = static_cast<QComboBox *>(control);
        return combo->currentIndex() < 0 ? Variant::Null() : Variant(combo->currentText());
    }
    case cftMultipleChoice: {
        auto *list = static_cast<QListWidget *>(control);
        // Joined in list order, not in the order of checking, with the line break that
        // SetEditorValue splits on. Nothing checked gives Null, not an empty string.
        QStringList checked;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                checked << list->item(i)->text();
        return checked.isEmpty() ? Variant::Null() : Variant(checked.join(QStringLiteral("\r\n")));
    }
    default:
        return Variant::Null();
    }
}

} // namespace bcv
