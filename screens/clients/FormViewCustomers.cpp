/*
 * Builds the client list window around one TfraCustomers grid and opens it either for all clients
 * or for one master client. The constructor places the grid in the base window's layout, then adds
 * the ribbon buttons, filters and grouping that act on it. ShowViewCustomers creates the window,
 * presets the master filter if one is given, and only then initializes, loads and shows it. The
 * window frees itself on close, so a returned pointer is good only until then.
 */
#include "screens/clients/FormViewCustomers.h"

#include "app/FormMainWindow.h"
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/InfoPanel.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "records/clients/ClassDBC_Customers.h"

#include <QVBoxLayout>

namespace bcv {

TfrmViewCustomers::TfrmViewCustomers(TDBC_Factory &ADBC_Factory, QWidget *AParent)
    : TfrmGridViewBase(AParent), FDBC_Factory(ADBC_Factory)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmViewCustomers.BarManager");
    FReportFormName = QStringLiteral("View Clients");
    setWindowTitle(QStringLiteral("View Clients"));
    SetHelpContext(302);
    resize(950, 650);

    fraCustomers = new TfraCustomers(FDBC_Factory, lgFrame);
    fraCustomers->setObjectName(QStringLiteral("fraCustomers"));
    liFrame->addWidget(fraCustomers);
    fraCustomers->SetStandardGridViewBehavior(
        QStringLiteral("View Clients"), QStringLiteral("client"), QStringLiteral("clients"));
    SetupSelectMultiple(QStringLiteral("Select Multiple Clients"), 101, 7);
    fraCustomers->SetPopupMenuItemEnabledCheckedMode(true);
    fraCustomers->SetGridPath(QStringLiteral("TfrmViewCustomers.fraCustomers"));
    // The texts are worked out when the panel asks for them, not here. That matters because
    // ShowViewCustomers sets the master filter after construction: with no filter the value is 0
    // and the text speaks of all clients.
    fraCustomers->SetInfoPanel(InfoPanel(), [this](QString &ADescription, QString &AEntityNameTemplate) {
        const qint64 master = fraCustomers->GetFilterValue_MasterCustomerID();
        ADescription = master > 0 ? QStringLiteral("You are viewing all secondary client accounts for ")
                + TDBC_Customers::GetCustomerDescription(&FDBC_Factory, master, true, false)
                                  : QStringLiteral("You are viewing all clients");
        AEntityNameTemplate = QStringLiteral("{clients|client|clients}");
    });

    // The client commands come before the inherited Select Multiple.
    TBarManager *bars = BarManager();
    ActionsBar()->SetCaption(QStringLiteral("Client Actions"));
    barlbCustomersCreate = new TBarLargeButton(bars);
    barlbCustomersCreate->setObjectName(QStringLiteral("barlbCustomersCreate"));
    barlbCustomersCreate->SetCaption(QStringLiteral("New Client"));
    barlbCustomersCreate->SetAction(fraCustomers->CreateAction());
    ActionsBar()->ItemLinks().Insert(0, barlbCustomersCreate);
    barlbCustomersEdit = new TBarLargeButton(bars);
    barlbCustomersEdit->setObjectName(QStringLiteral("barlbCustomersEdit"));
    barlbCustomersEdit->SetCaption(QStringLiteral("Edit Client"));
    barlbCustomersEdit->SetAction(fraCustomers->EditAction());
    ActionsBar()->ItemLinks().Insert(1, barlbCustomersEdit);
    // The inserts at 0 and 1 push the link that was first to index 2, so the group break falls
    // between the client buttons and Select Multiple. Another button inserted before it would have
    // to move this index too.
    ActionsBar()->ItemLinks().SetBeginGroup(2, true);

    barsiViewOptionsGrouping = new TBarSubItem(bars);
    barsiViewOptionsGrouping->setObjectName(QStringLiteral("barsiViewOptionsGrouping"));
    barsiViewOptionsGrouping->SetCaption(QStringLiteral("Grouping"));
    ViewOptionsBar()->ItemLinks().Insert(1, barsiViewOptionsGrouping);

    // Both helpers read columns of the frame, so it must be fully built first. The first one also
    // hands the status and prospect filters to the frame, which uses them in its reload.
    FFilters = AddCustomersFilterViews(*fraCustomers);
    FGrouping = AddCustomersGroupingButtons(*fraCustomers, bars, barsiViewOptionsGrouping, true);
}

TfrmViewCustomers::~TfrmViewCustomers()
{
    // The ribbon's client buttons run the frame's actions: unlink them before the frame goes.
    barlbCustomersCreate->SetAction(nullptr);
    barlbCustomersEdit->SetAction(nullptr);
}

// The base decides first: when it answers false the frame's actions are left as they are and the
// caller gets false as well.
bool TfrmViewCustomers::UpdateAllControls()
{
    if (!TfrmGridViewBase::UpdateAllControls())
        return false;
    fraCustomers->GridActionManager().UpdateAllControls(IsFormReady(), isVisible());
    return true;
}

namespace {

TfrmViewCustomers *ShowViewCustomers(qint64 AMasterCustomerID)
{
    // Checked before the window is allocated, since the constructor takes the factory by reference
    // and could not accept a null one.
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!factory)
        throw Exception(QStringLiteral("The clients cannot be listed: no database is connected."));
    auto *window = new TfrmViewCustomers(*factory, TVdcMainForm::MainForm());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The filter has to be in place before Load, so that the first load is already limited to this
    // master. It is set with fceNo because there is nothing loaded yet that a change would have to
    // refresh.
    if (AMasterCustomerID != 0)
        window->Customers()->SetFilterValue_MasterCustomerID(AMasterCustomerID, TBarMenuFilterView::fceNo);
    window->InitializeForm();
    window->Load();
    // When the main form is some other type of window, the cast gives null and the list is simply
    // shown by itself.
    if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm()))
        main->ShowChildWindow(window);
    else
        window->show();
    return window;
}

} // namespace

TfrmViewCustomers *ShowFormViewCustomers()
{
    return ShowViewCustomers(0);
}

TfrmViewCustomers *ShowFormViewSecondaryCustomers(qint64 AMasterCustomerID)
{
    return ShowViewCustomers(AMasterCustomerID);
}

} // namespace bcv
