#include "screens/clients/PersonInputs.h"

#include "sql/rows/ClassSQL_Fields.h"

#include <QLocale>
#include <algorithm>

namespace bcv {

namespace {

QStringList TextsOf(const TStringObjectList &AItems)
{
    QStringList texts;
    for (const auto &item : AItems)
        texts << item.first;
    return texts;
}

template<class THelper> QStringList HelperTexts()
{
    TStringObjectList items;
    THelper::FillStrings(items);
    return TextsOf(items);
}

QStringList CountryNames()
{
    QStringList names;
    for (int territory = QLocale::AnyTerritory + 1; territory <= QLocale::LastTerritory; ++territory) {
        const QString name = QLocale::territoryToString(QLocale::Territory(territory));
        if (!name.isEmpty() && name != QLatin1String("United States"))
            names << name;
    }
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    names.removeDuplicates();
    names.prepend(QStringLiteral("USA"));
    return names;
}

template<class TView>
TView *LinkTextList(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, QStringList ATexts)
{
    return AInputControlManager->Add(std::make_unique<TView>(
        AForm, AInputControlManager, AComboBox, std::make_unique<TInputControlData_TextList>(std::move(ATexts))));
}

/// The salutation kinds of one kind of person, by ordinal.
class TInputControlData_PersonSalutation : public TInputControlData
{
public:
    explicit TInputControlData_PersonSalutation(TPersonSalutationKind AKind)
        : TInputControlData(ctSelectControl), FKind(AKind)
    {
        FSortItemList = false;
        SetUnselectedID(-1);
        SetToBeSelectedID(TPersonSalutationHelper::GetDefault());
    }
    void AddListItems() override
    {
        TStringObjectList items;
        TPersonSalutationHelper::FillStrings(items, FKind);
        for (const auto &item : items)
            AddListItem(item.first, item.second);
    }

private:
    TPersonSalutationKind FKind;
};

} // namespace

TInputControlData_TextList::TInputControlData_TextList(QStringList ATexts)
    : TInputControlData(ctEditControl), FTexts(std::move(ATexts))
{
    FSortItemList = false;
}

void TInputControlData_TextList::AddListItems()
{
    for (const QString &text : FTexts)
        AddListItem(text, 0);
}

TComboBoxView_PersonLanguage *TInputControlData_PersonLanguage::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return LinkTextList<TComboBoxView_PersonLanguage>(
        AForm, AInputControlManager, AComboBox, HelperTexts<TPersonLanguageHelper>());
}

TComboBoxView_AddressCountry *TInputControlData_AddressCountry::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    static const QStringList countries = CountryNames();
    return LinkTextList<TComboBoxView_AddressCountry>(AForm, AInputControlManager, AComboBox, countries);
}

const QStringList &TInputControlData_AddressState::StateCodes()
{
    static const QStringList codes = QStringLiteral(
        ",AK,AL,AR,AZ,CA,CO,CT,DC,DE,FL,GA,HI,IA,ID,IL,IN,KS,KY,LA,MA,MD,ME,MI,MN,MO,MS,MT,NC,ND,NE,NH,NJ,NM,NV,NY,"
        "OH,OK,OR,PA,RI,SC,SD,TN,TX,UT,VA,VT,WA,WI,WV,WY,AS,FM,GU,MP,PR,VI")
                                         .split(QLatin1Char(','));
    return codes;
}

TComboBoxView_AddressState *TInputControlData_AddressState::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return LinkTextList<TComboBoxView_AddressState>(AForm, AInputControlManager, AComboBox, StateCodes());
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
    const auto getter = [ARecord](const QString &AColumn) {
        return [ARecord, AColumn] { return ARecord->GetStringByName(AColumn); };
    };
    const auto setter = [ARecord](const QString &AColumn) {
        return [ARecord, AColumn](const QString &AValue) { ARecord->SetStringByName(AColumn, AValue); };
    };
    const auto text = [&](TTextEdit *AEdit, const QString &AColumn) {
        return TTextEditView::Link(form, manager, AEdit, true, getter(AColumn), setter(AColumn));
    };
    FPrefix = LinkTextList<TTextComboBoxView>(form, manager, APrefix, HelperTexts<TPersonPrefixHelper>());
    FPrefix->Link(getter(APrefixColumn), setter(APrefixColumn));
    FSuffix = LinkTextList<TTextComboBoxView>(form, manager, ASuffix, HelperTexts<TPersonSuffixHelper>());
    FSuffix->Link(getter(ASuffixColumn), setter(ASuffixColumn));
    FSalutationType = TComboBoxView::Create(
        form, manager, ASalutationType, std::make_unique<TInputControlData_PersonSalutation>(FKind));
    FSalutationType->SetAllowUnselectedID(false);
    FSalutationType->LinkInteger(
        [ARecord, ASalutationTypeColumn] {
            const Variant value = ARecord->GetValueByName(ASalutationTypeColumn);
            return int(value.IsNull() ? TPersonSalutationHelper::GetDefault()
                                      : TPersonSalutationHelper::FromInt(value.ToInt64()));
        },
        [ARecord, ASalutationTypeColumn](int AValue) {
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
    const qint64 id = FSalutationType->GetID();
    return id < 0 ? TPersonSalutationHelper::GetDefault() : TPersonSalutationHelper::FromInt(id);
}

bool TInputControlGroup_Person::Validate(
    const std::function<void(const QString &AMessage, const std::function<void()> &AFocus)> &AOnError)
{
    if (GetSalutationType() != psaCustom || !FSalutation->GetText().isEmpty())
        return true;
    TTextEdit *edit = FSalutation->TextEdit();
    AOnError(QStringLiteral("Please enter custom salutation text."), [edit] {
        if (edit)
            edit->setFocus();
    });
    return false;
}

void TInputControlGroup_Person::SetEnabled(bool AEnabled)
{
    for (TInputControlView *view : std::initializer_list<TInputControlView *> {
             FPrefix, FSalutationType, FSalutation, FSuffix, FLastName, FMiddleName, FFirstName})
        if (view)
            view->SetEnabled(AEnabled);
}

} // namespace bcv
