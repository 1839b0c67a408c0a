/*
 * Fills a mail account combo box from a function that returns its captions, using each caption's
 * position as the item's ID, and links the authentication method variant to a form.
 */
#include "gui/inputs/ClassVDC_EmailAuthMethod.h"

namespace bcv {

TInputControlData_CaptionList::TInputControlData_CaptionList(TControlTarget AControlTarget, const QString &ASelectText,
    QList<QString> (*ACaptions)(), qint64 APreSelectedID, const QString &ADefaultAllItemsText)
    : TInputControlData(AControlTarget, ASelectText), FCaptions(ACaptions), FDefaultAllItemsText(ADefaultAllItemsText)
{
    FSortItemList = false;
    // 0 is a real ordinal here, so "nothing selected" needs a value outside the list.
    SetUnselectedID(-1);
    SetToBeSelectedID(APreSelectedID);
}

void TInputControlData_CaptionList::AddListItems()
{
    const QList<QString> captions = FCaptions();
    // The position becomes the ID, so the caption order must match the enumeration: captions[2]
    // gets ID 2.
    for (qsizetype ordinal = 0; ordinal < captions.size(); ++ordinal)
        AddListItem(captions[ordinal], ordinal);
}

TInputControlData_EmailAuthMethod::TInputControlData_EmailAuthMethod(
    TControlTarget AControlTarget, const QString &ASelectText)
    : TInputControlData_CaptionList(AControlTarget, ASelectText, &EmailAuthMethodCaptions, amNormalPassword,
        QStringLiteral("-- All Email Authentication Methods --"))
{ }

TComboBoxView_EmailAuthMethod *TInputControlData_EmailAuthMethod::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, const QString &ASelectText)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_EmailAuthMethod>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_EmailAuthMethod>(ctSelectControl, ASelectText)));
}

} // namespace bcv
