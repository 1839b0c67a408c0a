/*
 * Binds the name fields of a person to columns of one row, and offers a fixed list of texts to
 * combo boxes. Link creates the seven views and gives each a getter and a setter that carry the
 * row pointer and a column name, so values move when the views call these, not during Link's own
 * steps. Validate, GetSalutationType and SetEnabled then work on the views Link stored. The first
 * two use the salutation kind view without a null test, so Link has to run before them.
 */
#include "screens/clients/PersonInputs.h"

#include "sql/rows/ClassSQL_Fields.h"

namespace bcv {

TInputControlData_TextList::TInputControlData_TextList(QStringList ATexts)
    : TInputControlData(ctEditControl), FTexts(std::move(ATexts))
{
    // Sorting would replace the order in which the caller listed the texts.
    FSortItemList = false;
}

void TInputControlData_TextList::AddListItems()
{
    for (const QString &text : FTexts)
        AddListItem(text, 0);
}

// ---- The name group

TInputControlGroup_Person::TInputControlGroup_Person(
    TPersonSalutationKind AKind, TInputControlManager *AInputControlManager, QWidget *AForm)
    : TInputControlGroup(AForm, AInputControlManager), FKind(AKind)
{ }

void TInputControlGroup_Person::Link(TSQL_Fields *ARecord, TComboBoxEdit *APrefix, const QString &APrefixColumn,
    TComboBoxEdit *ASalutationType, const QString &ASalutationTypeColumn, TTextEdit *ASalutation,
    const QString &ASalutationColumn, TComboBoxEdit *ASuffix, const QString &ASuffixColumn, TTextEdit *ALastName,
    const QString &ALastNameColumn, TTextEdit *AMiddleName, const QString &AMiddleNameColumn, TTextEdit *AFirstName,
    const QString &AFirstNameColumn)
{
    TInputControlManager *manager = FInputControlManager;
    QWidget *form = FForm;
    // The inner lambda copies the row pointer and the column name, because it runs after Link has
    // returned and its reference parameters are gone.
    const auto getter = [ARecord](const QString &AColumn) {
        return [ARecord, AColumn] { return ARecord->GetStringByName(AColumn); };
    };
    const auto setter = [ARecord](const QString &AColumn) {
        return [ARecord, AColumn](const QString &AValue) { ARecord->SetStringByName(AColumn, AValue); };
    };
    const auto text = [&](TTextEdit *AEdit, const QString &AColumn) {
        return TTextEditView::Link(form, manager, AEdit, true, getter(AColumn), setter(AColumn));
    };
    FPrefix = TInputControlData_PersonPrefix::Link(form, manager, APrefix);
    FPrefix->Link(getter(APrefixColumn), setter(APrefixColumn));
    FSuffix = TInputControlData_PersonSuffix::Link(form, manager, ASuffix);
    FSuffix->Link(getter(ASuffixColumn), setter(ASuffixColumn));
    FSalutationType = TInputControlData_PersonSalutationType::Link(form, manager, ASalutationType);
    FSalutationType->SetPersonSalutationKind(FKind);
    FSalutationType->LinkInteger(
        [ARecord, ASalutationTypeColumn] {
            // A Null column shows the default kind; any other value goes through FromInt.
            const Variant value = ARecord->GetValueByName(ASalutationTypeColumn);
            return int(value.IsNull() ? TPersonSalutationHelper::GetDefault()
                                      : TPersonSalutationHelper::FromInt(value.ToInt64()));
        },
        [ARecord, ASalutationTypeColumn](int AValue) {
            // A negative value is replaced by 1 before FromInt, so -1 is stored as FromInt(1)
            // while 0 and above pass unchanged. The setter writes an integer in either case, never
            // Null.
            ARecord->SetValueByName(
                ASalutationTypeColumn, Variant(qint32(TPersonSalutationHelper::FromInt(AValue < 0 ? 1 : AValue))));
        });
    FSalutation = text(ASalutation, ASalutationColumn);
    FLastName = text(ALastName, ALastNameColumn);
    FMiddleName = text(AMiddleName, AMiddleNameColumn);
    FFirstName = text(AFirstName, AFirstNameColumn);
}

TPersonSalutation TInputControlGroup_Person::GetSalutationType()
{
    return FSalutationType->GetPersonSalutationType();
}

bool TInputControlGroup_Person::Validate(
    const std::function<void(const QString &AMessage, const std::function<void()> &AFocus)> &AOnError)
{
    if (GetSalutationType() != psaCustom || !FSalutation->GetText().isEmpty())
        return true;
    // The caller decides when to move the focus, for instance after showing the message, so the
    // closure carries the edit itself and needs nothing of the group.
    TTextEdit *edit = FSalutation->TextEdit();
    AOnError(QStringLiteral("Please enter custom salutation text."), [edit] {
        if (edit)
            edit->setFocus();
    });
    return false;
}

void TInputControlGroup_Person::SetEnabled(bool AEnabled)
{
    // The views are null until Link has run; a call before that changes nothing.
    for (TInputControlView *view : std::initializer_list<TInputControlView *> {
             FPrefix, FSalutationType, FSalutation, FSuffix, FLastName, FMiddleName, FFirstName})
        if (view)
            view->SetEnabled(AEnabled);
}

} // namespace bcv
