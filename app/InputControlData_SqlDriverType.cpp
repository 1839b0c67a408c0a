/*
 * Fills a combo box with two database drivers, each carrying its integer code, and hands the
 * finished view to the form's input control manager.
 */
#include "app/InputControlData_SqlDriverType.h"

namespace bcv {

TInputControlData_SqlDriverType::TInputControlData_SqlDriverType(
    TControlTarget AControlTarget, const QString &ASelectText)
    : TInputControlData(AControlTarget, ASelectText)
{
    // This ID has to match a code given in AddListItems: 1 preselects the MySQL entry, while -1
    // belongs to neither.
    SetToBeSelectedID(1);
    SetUnselectedID(-1);
}

void TInputControlData_SqlDriverType::AddListItems()
{
    ItemList().Add(QStringLiteral("MS SQL Server 2005"), 0);
    ItemList().Add(QStringLiteral("MySQL 5.6"), 1);
}

QString TInputControlData_SqlDriverType::GetDefaultAllItemsText() const
{
    return QStringLiteral("-- All Sql Driver Types --");
}

TComboBoxView *TInputControlData_SqlDriverType::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, const QString &ASelectText)
{
    // The data object moves into the view and the view into the manager, so callers get a borrowed
    // pointer.
    auto view = std::make_unique<TComboBoxView_SqlDriverType>(AForm, AInputControlManager, AComboBox,
        std::make_unique<TInputControlData_SqlDriverType>(ctSelectControl, ASelectText));
    return AInputControlManager->Add(std::move(view));
}

} // namespace bcv
