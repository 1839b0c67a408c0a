// The name inputs of a person in client and associate editors (prefix, salutation kind and text, suffix,
// last, middle and first name), each bound to a column of the edited row, and a plain text list for
// combo boxes of free text. The language, country and state lists are gui/orglinks' (ClassVDC_Person.h,
// ClassVDCG_Address.h).
#pragma once

#include "datacache/ClassPersonSalutation.h"
#include "gui/inputs/TextComboBoxView.h"
#include "gui/inputs/TextEditView.h"
#include "gui/orglinks/ClassVDC_Person.h"

#include <QStringList>
#include <functional>

namespace bcv {

class TSQL_Fields;

/// Suggestions from a fixed list of texts, in list order; the value is the typed or chosen text.
class TInputControlData_TextList : public TInputControlData
{
public:
    explicit TInputControlData_TextList(QStringList ATexts);
    void AddListItems() override;

private:
    QStringList FTexts;
};

/// The seven name inputs of one person, bound to columns of a row the caller keeps alive. Main thread;
/// owned by its manager (AddGroup).
class TInputControlGroup_Person : public TInputControlGroup
{
public:
    TInputControlGroup_Person(TPersonSalutationKind AKind, TInputControlManager *AInputControlManager, QWidget *AForm);

    /// Binds the controls to the columns of ARecord (texts trimmed, empty as Null; the kind as its
    /// ordinal).
    void Link(TSQL_Fields *ARecord, TComboBoxEdit *APrefix, const QString &APrefixColumn,
        TComboBoxEdit *ASalutationType, const QString &ASalutationTypeColumn, TTextEdit *ASalutation,
        const QString &ASalutationColumn, TComboBoxEdit *ASuffix, const QString &ASuffixColumn, TTextEdit *ALastName,
        const QString &ALastNameColumn, TTextEdit *AMiddleName, const QString &AMiddleNameColumn, TTextEdit *AFirstName,
        const QString &AFirstNameColumn);

    /// False after calling AOnError with "Please enter custom salutation text." and the salutation's focus
    /// when the kind is psaCustom and the custom text is empty.
    bool Validate(const std::function<void(const QString &AMessage, const std::function<void()> &AFocus)> &AOnError);
    TPersonSalutation GetSalutationType();

    void SetEnabled(bool AEnabled) override;

    TTextComboBoxView *PrefixView() const { return FPrefix; }
    TComboBoxView *SalutationTypeView() const { return FSalutationType; }
    TTextEditView *SalutationView() const { return FSalutation; }
    TTextComboBoxView *SuffixView() const { return FSuffix; }
    TTextEditView *LastNameView() const { return FLastName; }
    TTextEditView *MiddleNameView() const { return FMiddleName; }
    TTextEditView *FirstNameView() const { return FFirstName; }

private:
    TPersonSalutationKind FKind;
    TTextComboBoxView *FPrefix = nullptr;
    TComboBoxView_PersonSalutationType *FSalutationType = nullptr;
    TTextEditView *FSalutation = nullptr;
    TTextComboBoxView *FSuffix = nullptr;
    TTextEditView *FLastName = nullptr;
    TTextEditView *FMiddleName = nullptr;
    TTextEditView *FFirstName = nullptr;
};

} // namespace bcv
