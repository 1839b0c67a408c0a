/*
 * Connects the client screens to the rest of the program by filling shared hook tables with
 * lambdas and function pointers. RegisterClientScreens sets window behaviours and the shell's
 * commands and links, then calls RegisterClientEditorHooks for the tables through which lists,
 * notes, history and editor reach one another. The two tab builders are stored as creators and run
 * later, when the editor shows their tab and hands over its context and client filter. Both get
 * their page from ListTabPage, configure a list frame and load it last.
 */
#include "screens/clients/ClientScreensRegistration.h"

#include "app/CommandLineParameters.h"
#include "app/MainMenuCommands.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"
#include "screens/clients/ClientEditorHooks.h"
#include "screens/clients/ClientEditorServices.h"
#include "screens/clients/FormEditCustomer.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FormEditNoteModal.h"
#include "screens/clients/FormSelectCustomers.h"
#include "screens/clients/FormViewCustomers.h"
#include "screens/clients/FrameNotes.h"
#include "screens/clients/FrameUserActions.h"

#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace bcv {

namespace {

/// A list tab's content: the frame under its information panel.
QWidget *ListTabPage(QWidget *AParent, QFrame *&AInfoPanel)
{
    auto *page = new QWidget(AParent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Handed back through AInfoPanel because the caller can give it to CreateInfoPanel only after
    // the list frame exists.
    AInfoPanel = new QFrame(page);
    layout->addWidget(AInfoPanel);
    return page;
}

QWidget *CreateClientHistoryTab(
    const TClientEditorContext &AContext, TBarMenuFilterView_ID *ACustomerFilter, QWidget *AParent)
{
    QFrame *panel = nullptr;
    QWidget *page = ListTabPage(AParent, panel);
    auto *history = new TfraUserActions(*AContext.Factory, page);
    history->setObjectName(QStringLiteral("fraActions"));
    // Set before Reload, like the filters below, so that the first load already runs with them.
    history->SetFrameOwnerAlwaysReady();
    history->SetFrameAlwaysVisible();
    history->SetFilter_PrimaryEntityID(ACustomerFilter);
    // An id alone does not tell what kind of entity it belongs to; the type filter pins the list
    // to clients.
    history->SetFilterValue_PrimaryEntityType(taeCustomer, TBarMenuFilterView::fceNo);
    history->CreateInfoPanel(page, panel);
    page->layout()->addWidget(history);
    history->Reload();
    return page;
}

QWidget *CreateClientNotesTab(
    const TClientEditorContext &AContext, TBarMenuFilterView_ID *ACustomerFilter, QWidget *AParent)
{
    QFrame *panel = nullptr;
    QWidget *page = ListTabPage(AParent, panel);
    // Notes need the session guard as well as the factory; the rest of the editor's context is not
    // passed on.
    TNoteScreensContext context;
    context.Factory = AContext.Factory;
    context.SessionMutex = AContext.SessionMutex;
    auto *notes = new TfraNotes(context, page);
    notes->setObjectName(QStringLiteral("fraNotes"));
    notes->SetFrameOwnerAlwaysReady();
    notes->SetFrameAlwaysVisible();
    notes->SetFilterValue_NoteEntityType(TDBC_NoteRecord::netCustomer, TBarMenuFilterView::fceNo);
    notes->SetFilter_CustomerID(ACustomerFilter);
    notes->CreateInfoPanel(page, panel);
    // The note commands within reach above the list; the list's menu holds them too.
    auto *commands = new QToolBar(page);
    commands->setObjectName(QStringLiteral("tbNotes"));
    commands->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    commands->setIconSize(QSize(16, 16));
    // The toolbar takes the actions of the frame's own views, so a button shares its enabled state
    // with the list's command.
    commands->addAction(notes->CreateActionView()->Action());
    commands->addAction(notes->EditActionView()->Action());
    commands->addAction(notes->DeleteActionView()->Action());
    page->layout()->addWidget(commands);
    page->layout()->addWidget(notes);
    notes->Reload();
    return page;
}

/// The client editor reached from the lists, the picker, the history and the notes.
void RegisterClientEditorHooks()
{
    TClientEditorHooks &lists = ClientEditorHooks();
    lists.CreateCustomer = [] { ShowFormTicketsCreateCustomer(); };
    lists.EditCustomer = [](qint64 AID) { ShowFormTicketsEditCustomer(AID); };
    // Folds the routine's success flag and its out parameter into one number: a saved client 57
    // gives 57, a form closed without saving gives 0.
    lists.CreateCustomerModal = [] {
        qint64 id = 0;
        return ShowFormTicketsCreateCustomerModal(id) ? id : 0;
    };
    lists.EditCustomerModal = [](qint64 AID) { ShowFormTicketsEditCustomerModal(AID); };
    NoteRelatedHooks().EditClient = [](qint64 AID) { ShowFormTicketsEditCustomer(AID); };
    UserActionOpenHooks().EditNote = [](qint64 AID) { ShowFormEditNote(AID); };

    TClientEditorServices &editor = ClientEditorServices();
    // The owner widget is not used. A cancelled selection becomes 0, which the editor's
    // "Select..." handler takes as no choice.
    editor.SelectCustomer = [](QWidget *, const QString &AHint) {
        qint64 id = 0;
        return SelectLegacyCustomer(AHint, id, /*ARequireSelection*/ true) ? id : 0;
    };
    editor.ShowSecondaryCustomers = [](qint64 AMasterID) { ShowFormViewSecondaryCustomers(AMasterID); };
    // The keys must equal the editor's tab names, because its constructor adds a list tab only for
    // a name it finds here.
    editor.ListTabs.insert(QStringLiteral("History"), &CreateClientHistoryTab);
    editor.ListTabs.insert(QStringLiteral("Notes"), &CreateClientNotesTab);
}

} // namespace

// Must run before a client editor is constructed, since the editor looks up its list tabs and the
// state of several buttons while it builds itself.
void RegisterClientScreens()
{
    RegisterEditNoteModalBehavior();
    CommandLineOpenHooks().OpenNote = [](qint64 AID) { ShowFormEditNote(AID); };
    RegisterUserActionHistoryFilterViews();
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectCustomers>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
    MainWindowOpenHooks()[QStringLiteral("aCustomersViewCustomers")] = [] { ShowFormViewCustomers(); };
    // The client editor over the client table: its size when not maximised, the main window's new-client
    // command and client links.
    TVdcMainForm::RegisterStandardFormBehavior<TfrmTicketsEditCustomer>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 1000, 860); });
    MainWindowOpenHooks().insert(QStringLiteral("aCustomersCreateCustomer"), [] { ShowFormTicketsCreateCustomer(); });
    CommandLineOpenHooks().OpenClient = [](qint64 AID) { ShowFormTicketsEditCustomer(AID); };
    RegisterClientEditorHooks();
}

} // namespace bcv
