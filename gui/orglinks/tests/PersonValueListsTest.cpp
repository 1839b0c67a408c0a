// The person value lists: prefixes and suffixes sorted, languages in their order, salutation kinds worded
// for the person kind, and typed text kept.
#include "gui/orglinks/ClassVDC_Person.h"

#include "platform/widgets/InputEditors.h"
#include "testsupport/PrintQt.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Keeps the order of the rows, so comparing with a list checks the sorting as well as the content.
QStringList Texts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

// Four combo boxes linked to their views. The order of the members matters: the combo boxes need
// Form, and the views need Form, Manager and the combo boxes. Form owns the combo boxes as their
// parent and, being declared first, is destroyed last, after Manager.
struct TPersonForm {
    QWidget Form;
    TInputControlManager Manager;
    TComboBoxEdit *Prefix = new TComboBoxEdit(&Form);
    TComboBoxEdit *Suffix = new TComboBoxEdit(&Form);
    TComboBoxEdit *Language = new TComboBoxEdit(&Form);
    TComboBoxEdit *Salutation = new TComboBoxEdit(&Form);
    TComboBoxView_PersonPrefix *PrefixView = TInputControlData_PersonPrefix::Link(&Form, &Manager, Prefix);
    TComboBoxView_PersonSuffix *SuffixView = TInputControlData_PersonSuffix::Link(&Form, &Manager, Suffix);
    TComboBoxView_PersonLanguage *LanguageView = TInputControlData_PersonLanguage::Link(&Form, &Manager, Language);
    TComboBoxView_PersonSalutationType *SalutationView
        = TInputControlData_PersonSalutationType::Link(&Form, &Manager, Salutation);
};

TEST(PersonValueLists, PrefixesAndSuffixesAreSortedLanguagesKeepTheirOrder)
{
    TPersonForm f;
    f.Manager.BuildControls();
    f.Manager.WaitForControls();
    EXPECT_EQ(Texts(*f.Prefix), QStringList({"Cantor", "Dr.", "Mr.", "Ms.", "Professor", "Rabbi"}));
    EXPECT_EQ(Texts(*f.Suffix), QStringList({"Esq.", "Jr.", "MD", "Ph.D.", "Sr."}));
    const QStringList languages = Texts(*f.Language);
    // Only the count and the two ends, index 0 and index 48, are checked.
    EXPECT_EQ(languages.size(), 49);
    EXPECT_EQ(languages.value(0), QStringLiteral("English"));
    EXPECT_EQ(languages.value(48), QStringLiteral("Yoruba"));
    EXPECT_TRUE(f.PrefixView->GetText().isEmpty()) << "nothing chosen before the user picks";

    // "Reverend" is not among the six prefixes, so the view has to keep text that matches no item.
    f.PrefixView->SetText(QStringLiteral("Reverend"), true);
    EXPECT_EQ(f.PrefixView->GetText(), QStringLiteral("Reverend")) << "typed text is kept";
    // Written straight into the line edit, as typing would do, so the view has to read the editor
    // and not the chosen item.
    f.Suffix->lineEdit()->setText(QStringLiteral("III"));
    EXPECT_EQ(f.SuffixView->GetText(), QStringLiteral("III"));
}

TEST(PersonValueLists, SalutationKindsAreWordedForThePersonKind)
{
    {
        TPersonForm f;
        f.Manager.BuildControls();
        f.Manager.WaitForControls();
        // A view that was given no type reports the full name, even though custom is the first
        // item of the list.
        EXPECT_EQ(f.SalutationView->GetPersonSalutationType(), psaFullName) << "never touched";
        EXPECT_EQ(Texts(*f.Salutation).value(1), QStringLiteral("Client full name"));
        f.SalutationView->SetPersonSalutationType(psaCustom, true);
        EXPECT_EQ(f.SalutationView->GetPersonSalutationType(), psaCustom);
        EXPECT_EQ(f.Salutation->currentText(), QStringLiteral("Custom salutation"));
    }
    TPersonForm f;
    // The kind is set before the controls are built, because it goes into the item texts: "Client
    // full name" becomes "Associate full name". The custom item names no kind and stays the same.
    f.SalutationView->SetPersonSalutationKind(psakAssociate);
    f.Manager.BuildControls();
    f.Manager.WaitForControls();
    EXPECT_EQ(Texts(*f.Salutation),
        QStringList({"Custom salutation", "Associate full name", "Associate first name",
            "Associate first name and last name"}));
}

} // namespace
