/*
 * Lists the saved reports of one user and form in a menu and applies the one clicked. A build
 * first hands the report controller, user and form name to the list data, which later runs its
 * query from these copies alone. Each item carries its report's ID, which links a click to the
 * report manager and the manager's current report to the pressed item.
 */
#include "gui/grids/ClassVDC_GuiReport.h"

#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

void TControlData_GuiReport::SetSource(TDBC_GuiReports *AReports, qint64 AUserID, const QString &AReportFormName)
{
    FReports = AReports;
    FUserID = AUserID;
    FReportFormName = AReportFormName;
}

void TControlData_GuiReport::AddListItems()
{
    if (!FReports || FUserID == 0)
        return;
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL
        = QStringLiteral("SELECT [TT_GUI_REPORTS].[REPORT_ID], [TT_GUI_REPORTS].[REPORT_NAME] FROM [TT_GUI_REPORTS]");
    builder.AddCondition(QStringLiteral("[TT_GUI_REPORTS].[REPORT_DELETED]"), Variant(qint64(0)), ftLargeint,
        QStringLiteral("="), QStringLiteral("AND"));
    builder.AddCondition(QStringLiteral("[TT_GUI_REPORTS].[USER_ID]"), Variant(FUserID), ftLargeint,
        QStringLiteral("="), QStringLiteral("AND"));
    // Equality, not LIKE: a form name is a name, and "_" in it must not match other forms.
    builder.AddCondition(QStringLiteral("[TT_GUI_REPORTS].[REPORT_FORM_NAME]"), Variant(FReportFormName), ftWideString,
        QStringLiteral("="), QStringLiteral("AND"));
    // The ID as second key gives reports of the same name a fixed order.
    builder.OrderBySQL = QStringLiteral("[TT_GUI_REPORTS].[REPORT_NAME], [TT_GUI_REPORTS].[REPORT_ID]");
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    FReports->DBC_Factory()->sqlIterate(statement, [this](TSQL_Query &AQuery) {
        // Field numbers follow the SELECT list: 0 is the ID, 1 the name. A report without a name
        // still gets an item, with empty text.
        const Variant name = AQuery.Field(1).Value();
        AddListItem(name.IsEmptyOrNull() ? QString() : name.ToString(), AQuery.Field(0).Value().ToInt64());
    });
}

TBarMenuView_GuiReport::TBarMenuView_GuiReport(
    TBarMenuReportManager *AReportManager, TBarSubItem *AReportsBarSubItem, TBarSeparator *AReportsBarSeparator)
    : TBarMenuView(AReportManager, AReportsBarSubItem, AReportsBarSeparator, -1,
        TNotifyEvent(this, &TBarMenuView_GuiReport::ItemClick), std::make_unique<TControlData_GuiReport>(), false),
      FReportManager(AReportManager),
      FReportFormName(AReportManager->ReportFormName())
{ }

TBarMenuView_GuiReport *TBarMenuView_GuiReport::Link(TBarMenuReportManager *AReportManager)
{
    return AReportManager->Add(std::make_unique<TBarMenuView_GuiReport>(
        AReportManager, AReportManager->ReportsBarSubItem(), AReportManager->ReportsBarSeparator()));
}

bool TBarMenuView_GuiReport::IsMenuItemDown(const QString &ACaption, qint64 ATag)
{
    // Once the manager has an ID, the name no longer counts: with current ID 7, item 9 stays up
    // even if both share a name. With ID -1 the name decides, and an empty name presses nothing.
    if (FReportManager->ReportID() != -1)
        return ATag == FReportManager->ReportID();
    return !FReportManager->ReportName().isEmpty() && ACaption == FReportManager->ReportName();
}

QString TBarMenuView_GuiReport::GetEmptyMenuText()
{
    return QStringLiteral("<<< There are no saved reports >>>");
}

void TBarMenuView_GuiReport::Build()
{
    TDBC_Factory *factory = ValueDescriptorFactory();
    const TGuiReportHooks &hooks = GuiReportHooks();
    // The cast relies on the constructor having passed a TControlData_GuiReport. A missing factory
    // or user hook becomes null or 0, which AddListItems answers with an empty list.
    static_cast<TControlData_GuiReport *>(ControlData())
        ->SetSource(factory ? factory->GetDBC<TDBC_GuiReports>() : nullptr,
            hooks.CurrentUserID ? hooks.CurrentUserID() : 0, FReportFormName);
    // The base build comes last because the list is read from the source set just above.
    TBarMenuView::Build();
}

void TBarMenuView_GuiReport::ItemClick(QObject *ASender)
{
    // Only a tag above 0 is taken as a report ID; a click on any other item changes nothing.
    if (auto *button = qobject_cast<TBarItem *>(ASender))
        if (button->Tag() > 0)
            FReportManager->SetReportID(button->Tag());
}

} // namespace bcv
