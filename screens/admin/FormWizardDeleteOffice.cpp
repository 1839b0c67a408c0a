/*
 * Deletes an office after settling the clients, open tasks and open projects that still refer to
 * it. ShowWizardDeleteOffice counts these and builds the wizard only if there are some. The three
 * kinds share one caption table and one page layout, and the page of a kind with a zero count is
 * skipped. PageShown refills a page when it comes up, and choices are read from the radio buttons
 * when needed. Next on the total page leads to ExecuteActions, which deletes the office last. The
 * office id and the counts must be set before Start.
 */
#include "screens/admin/FormWizardDeleteOffice.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "records/WorkflowWriteOperation.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/admin/AdminScreensContext.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/driver/SQL_Parameters.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

struct TOfficeKindInfo {
    const char *Singular;
    const char *Plural;
    const char *StartSuffix;
    const char *PageSuffix;
    const char *GroupCaption;
    const char *Remove;
    const char *Reassign; ///< empty: clients have no reassign option
    const char *Last;
    // Tag put on the kind's row on the total page, by which SetTotalComplete finds it again. It
    // must differ between kinds, or finishing one would mark another as done.
    int EntityType;
};

// Indexed directly by TKind, so the rows must keep the order of that enum. The page of a kind is
// its index plus one: page 2 uses row 1, the open tasks.
const TOfficeKindInfo kOfficeKinds[] = {
    {"client", "clients", " serviced by the to-be deleted office.", " serviced by the to-be deleted office.",
        "Client Actions", "Remove this office from all client records", "", "Keep this office in client records", 14},
    {"open task", "open tasks", " linked to the to-be deleted office.", " assigned to the to-be deleted office.",
        "Task Actions", "Remove this office from all linked open tasks",
        "Reassign all open tasks to office:", "Complete all linked open tasks", 39},
    {"open project", "open projects", " linked to the to-be deleted office.", " assigned to the to-be deleted office.",
        "Project Actions", "Remove this office from all linked open projects",
        "Reassign all open projects to office:", "Close all linked open projects", 41},
};

QString Text(const char *AText)
{
    return QString::fromUtf8(AText);
}

// Binds the office id to the :OfficeID parameter of ASql and returns the AIDColumn values in row
// order. The list is complete before the caller sees it, so completing records while looping over
// it does not change rows under a running query.
QList<qint64> IdsWhere(TDBC_Factory &AFactory, const QString &ASql, const QString &AIDColumn, qint64 AOfficeID)
{
    TSQL_Parameter office;
    office.Name = QStringLiteral("OfficeID");
    office.Value = Variant(AOfficeID);
    office.DataType = ftLargeint;
    TSQL_Parameters statement;
    statement.SetSqlAndParameters(ASql, {office});
    QList<qint64> ids;
    AFactory.sqlIterate(statement, [&](TSQL_Query &ARow) { ids << ARow.FieldByName(AIDColumn).Value().ToInt64(); });
    return ids;
}

} // namespace

TfrmWizardDeleteOffice::TfrmWizardDeleteOffice(QWidget *AParent)
    : TfrmWizardBase(AParent), FDBC_Factory(AdminScreensFactory())
{
    setObjectName(QStringLiteral("frmWizardDeleteOffice"));
    setWindowTitle(QStringLiteral("Delete office"));
    QStackedWidget *pages = PageControl();
    // Appends a page with a flat list and hands the widget back through AGrid, a reference to the
    // member. Page indexes follow from the order of the addWidget calls, so the start grid, kind
    // pages, total grid and finish list must be added in that order to match the page constants.
    const auto grid = [pages](const char *AName, QStringList AHeaders, QTreeWidget *&AGrid) {
        auto *page = new QWidget(pages);
        auto *layout = new QVBoxLayout(page);
        AGrid = new QTreeWidget(page);
        AGrid->setObjectName(QLatin1String(AName));
        AGrid->setHeaderLabels(AHeaders);
        AGrid->setRootIsDecorated(false);
        AGrid->setColumnWidth(0, 450);
        layout->addWidget(AGrid);
        pages->addWidget(page);
    };
    grid("fraStart", {QStringLiteral("Info")}, fraStart);
    for (int kind = 0; kind < okCount; ++kind) {
        const TOfficeKindInfo &info = kOfficeKinds[kind];
        TPage &page = FPages[kind];
        auto *widget = new QWidget(pages);
        auto *layout = new QVBoxLayout(widget);
        auto *group = new QGroupBox(Text(info.GroupCaption), widget);
        auto *options = new QVBoxLayout(group);
        page.Group = new QButtonGroup(widget);
        auto *remove = new QRadioButton(Text(info.Remove), group);
        options->addWidget(remove);
        page.Group->addButton(remove, ooRemove);
        // A kind without a reassign caption gets neither the button nor the combo box. Its
        // page.Office stays null, so other code has to test the pointer before using it.
        if (*info.Reassign) {
            auto *reassign = new QRadioButton(Text(info.Reassign), group);
            options->addWidget(reassign);
            page.Group->addButton(reassign, ooReassign);
            page.Office = new QComboBox(group);
            options->addWidget(page.Office);
            connect(page.Office, &QComboBox::currentIndexChanged, this, [this] { FireUpdateWizardControls(); });
        }
        auto *last = new QRadioButton(Text(info.Last), group);
        options->addWidget(last);
        // Clients start on remove, tasks and projects on complete or close. The default is checked
        // before idToggled is connected, so the handler does not run for it and the combo box is
        // disabled by hand further down.
        page.Group->addButton(last, ooKeepOrComplete);
        (kind == okCustomers ? remove : last)->setChecked(true);
        layout->addWidget(group);
        layout->addStretch(1);
        pages->addWidget(widget);
        // The signal comes both for the button that loses its check and for the one that gains it.
        // The handler therefore asks Option() for the current choice and does not rely on the
        // signal's arguments.
        connect(page.Group, &QButtonGroup::idToggled, this, [this, kind] {
            if (FPages[kind].Office)
                FPages[kind].Office->setEnabled(Option(TKind(kind)) == ooReassign);
            FireUpdateWizardControls();
        });
        if (page.Office)
            page.Office->setEnabled(false);
    }
    grid("fraTotal", {QStringLiteral("Info"), QStringLiteral("Status")}, fraTotal);
    fraTotal->setColumnWidth(0, 400);
    auto *finish = new QWidget(pages);
    auto *finishLayout = new QVBoxLayout(finish);
    lvFinish = new QListWidget(finish);
    lvFinish->setObjectName(QStringLiteral("lvFinish"));
    finishLayout->addWidget(lvFinish);
    pages->addWidget(finish);
    // Connected only once the pages are in, so the currentChanged that QStackedWidget emits for
    // its first page does not reach PageShown. Start fills that page later, when the counts are
    // known.
    connect(pages, &QStackedWidget::currentChanged, this, [this](int APage) { PageShown(APage); });
    SetInitialized();
}

TfrmWizardDeleteOffice::~TfrmWizardDeleteOffice()
{
    FInitialized = false;
}

void TfrmWizardDeleteOffice::FillOffices(QComboBox *ACombo)
{
    QList<QPair<QString, qint64>> offices;
    FDBC_Factory.GetDBC<TDBC_Offices>()->Iterate(true, [&](TDBC_OfficeRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue() && ARecord->GetOfficeID() != FOfficeID)
            offices.append({ARecord->GetOfficeName(), ARecord->GetOfficeID()});
    });
    std::sort(offices.begin(), offices.end(),
        [](const auto &A, const auto &B) { return A.first.compare(B.first, Qt::CaseInsensitive) < 0; });
    QSignalBlocker block(ACombo);
    ACombo->clear();
    for (const auto &office : offices)
        ACombo->addItem(office.first, office.second);
    // Adding the first item to an empty combo box selects it. Going back to -1 makes the user
    // choose: until then ChosenOfficeID returns 0 and IsNextEnabled refuses a reassign.
    ACombo->setCurrentIndex(-1);
}

void TfrmWizardDeleteOffice::SetOfficeID(qint64 AOfficeID)
{
    if (AOfficeID == FOfficeID)
        return;
    // Must be set before the refill, because FillOffices leaves out the office with this id. The
    // refill also drops any target office chosen earlier.
    FOfficeID = AOfficeID;
    for (TPage &page : FPages)
        if (page.Office)
            FillOffices(page.Office);
}

// Makes a choice from code as a click would, so the toggle handler still updates the combo box.
// The client page has no ooReassign button and throws for it. An office id that is not in the list
// makes findData return -1, which clears the selection.
void TfrmWizardDeleteOffice::SetOption(TKind AKind, TOption AOption, qint64 AOfficeID)
{
    QAbstractButton *button = FPages[AKind].Group->button(AOption);
    if (!button)
        throw Exception(QStringLiteral("The option is not offered on this page."));
    button->setChecked(true);
    if (AOption == ooReassign && FPages[AKind].Office)
        FPages[AKind].Office->setCurrentIndex(FPages[AKind].Office->findData(AOfficeID));
}

TfrmWizardDeleteOffice::TOption TfrmWizardDeleteOffice::Option(TKind AKind) const
{
    return TOption(FPages[AKind].Group->checkedId());
}

// Returns 0 if the kind has no combo box or nothing is selected. ExecuteActions passes the same 0
// to take the office off the records, so a reassign must not get there without a choice;
// IsNextEnabled checks for that.
qint64 TfrmWizardDeleteOffice::ChosenOfficeID(TKind AKind) const
{
    QComboBox *combo = FPages[AKind].Office;
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toLongLong() : 0;
}

// Only the kind pages depend on their counts. With counts 0, 5 and 2, page 1 is passed over while
// pages 2 and 3 are shown.
bool TfrmWizardDeleteOffice::HasPage(int APage) const
{
    if (APage > kStartPage && APage < kTotalPage)
        return FCounts[APage - 1] > 0;
    return true;
}

// Call after SetOfficeID and SetCount. The wizard already stands on its first page, so no page
// change arrives to trigger PageShown.
void TfrmWizardDeleteOffice::Start()
{
    PageShown(ActivePageIndex());
    UpdateWizardControls();
}

void TfrmWizardDeleteOffice::PageShown(int APage)
{
    if (APage == kStartPage) {
        fraStart->clear();
        for (int kind = 0; kind < okCount; ++kind)
            if (FCounts[kind] > 0)
                new QTreeWidgetItem(fraStart,
                    {QStringLiteral("Found ")
                        + CountToText(FCounts[kind], Text(kOfficeKinds[kind].Singular), Text(kOfficeKinds[kind].Plural))
                        + Text(kOfficeKinds[kind].StartSuffix)});
    } else if (APage > kStartPage && APage < kTotalPage) {
        const TOfficeKindInfo &info = kOfficeKinds[APage - 1];
        FPages[APage - 1].Description = QStringLiteral("There ")
            + CountToTextEx(
                QStringLiteral("is"), QStringLiteral("are"), FCounts[APage - 1], Text(info.Singular), Text(info.Plural))
            + Text(info.PageSuffix);
    } else if (APage == kTotalPage) {
        fraTotal->clear();
        for (int kind = 0; kind < okCount; ++kind)
            if (FCounts[kind] > 0) {
                auto *item = new QTreeWidgetItem(fraTotal, {SummaryText(TKind(kind)), QStringLiteral("No")});
                // Kinds without records get no row, so the position of a row does not tell its
                // kind. With counts 0, 5 and 2, the tasks are in row 0 although their TKind is 1.
                item->setData(0, Qt::UserRole, kOfficeKinds[kind].EntityType);
            }
    } else if (APage == kFinishPage) {
        // The lines are copied from the rows of fraTotal, so the total page must have been filled
        // first.
        lvFinish->clear();
        for (const QString &text : SummaryTexts())
            lvFinish->addItem(text);
        lvFinish->addItem(QStringLiteral("Office deleted."));
    }
}

QString TfrmWizardDeleteOffice::SummaryText(TKind AKind) const
{
    const TOfficeKindInfo &info = kOfficeKinds[AKind];
    switch (Option(AKind)) {
    case ooRemove:
        return Text(info.Remove) + QLatin1Char('.');
    case ooReassign: {
        QString caption = Text(info.Reassign);
        caption.chop(1); // without its ":"
        return caption + QLatin1Char(' ')
            + TDBC_OfficeRecord::GetOfficeDescription(&FDBC_Factory, ChosenOfficeID(AKind), true, true)
            + QLatin1Char('.');
    }
    default:
        return Text(info.Last) + QLatin1Char('.');
    }
}

QStringList TfrmWizardDeleteOffice::StartTexts() const
{
    QStringList texts;
    for (int i = 0; i < fraStart->topLevelItemCount(); ++i)
        texts << fraStart->topLevelItem(i)->text(0);
    return texts;
}

QStringList TfrmWizardDeleteOffice::SummaryTexts() const
{
    QStringList texts;
    for (int i = 0; i < fraTotal->topLevelItemCount(); ++i)
        texts << fraTotal->topLevelItem(i)->text(0);
    return texts;
}

QStringList TfrmWizardDeleteOffice::FinishTexts() const
{
    QStringList texts;
    for (int i = 0; i < lvFinish->count(); ++i)
        texts << lvFinish->item(i)->text();
    return texts;
}

QString TfrmWizardDeleteOffice::GetDescription()
{
    const int page = ActivePageIndex();
    if (page == kStartPage)
        return QStringLiteral("The to-be deleted office is linked to other objects.");
    if (page < kTotalPage)
        return FPages[page - 1].Description;
    return page == kTotalPage ? QStringLiteral("Total.") : QStringLiteral("Finished.");
}

// Passes over kind pages without records. With counts 0, 5 and 0, page 0 leads to 2, and page 2
// leads to 4 because 3 is empty. On the finish page, qMin turns 6 back into 5.
int TfrmWizardDeleteOffice::GetNextPageIndex()
{
    int page = ActivePageIndex() + 1;
    while (page < kFinishPage && !HasPage(page))
        ++page;
    return qMin(page, int(kFinishPage));
}

int TfrmWizardDeleteOffice::GetPrevPageIndex()
{
    int page = ActivePageIndex() - 1;
    while (page > kStartPage && !HasPage(page))
        --page;
    return qMax(page, int(kStartPage));
}

bool TfrmWizardDeleteOffice::IsPrevEnabled()
{
    const int page = ActivePageIndex();
    return page != kStartPage && page != kFinishPage;
}

// A reassign needs a target office before the user may go on. The radio buttons and the combo box
// both call FireUpdateWizardControls because either can change this answer.
bool TfrmWizardDeleteOffice::IsNextEnabled()
{
    const int page = ActivePageIndex();
    if (page > kStartPage && page < kTotalPage) {
        const TKind kind = TKind(page - 1);
        return Option(kind) != ooReassign || ChosenOfficeID(kind) != 0;
    }
    return true;
}

bool TfrmWizardDeleteOffice::IsCancelEnabled()
{
    return ActivePageIndex() != kFinishPage;
}

bool TfrmWizardDeleteOffice::IsLastPage()
{
    return ActivePageIndex() == kFinishPage;
}

// More than a query: on the total page it carries out the whole deletion before returning false.
// An exception from ExecuteActions passes on to the caller.
bool TfrmWizardDeleteOffice::IsManualActionBtnNext()
{
    if (ActivePageIndex() == kTotalPage)
        ExecuteActions();
    return false;
}

void TfrmWizardDeleteOffice::SetTotalComplete(TKind AKind)
{
    for (int i = 0; i < fraTotal->topLevelItemCount(); ++i)
        if (fraTotal->topLevelItem(i)->data(0, Qt::UserRole).toInt() == kOfficeKinds[AKind].EntityType)
            fraTotal->topLevelItem(i)->setText(1, QStringLiteral("Yes"));
}

// Settles the references first and deletes the office last, so a step that throws leaves the
// office record in place. Kinds finished by then keep their Yes on the total page. The session
// mutex is fetched once and handed to each write, with the wizard as broadcaster.
void TfrmWizardDeleteOffice::ExecuteActions()
{
    TDBC_Factory *factory = &FDBC_Factory;
    const ISQL_FrameWorkSessionMutexPtr guard = AdminSessionMutex();
    TWF_WriteFrame frame;
    frame.SessionMutex = guard;
    frame.Broadcaster = this;
    frame.AtomicMutex = factory->GetWorkFlowAtomicMutex();
    if (FCounts[okProjects] > 0) {
        switch (Option(okProjects)) {
        case ooRemove:
            // An office id of 0 removes the link; the reassign case is the same call with the
            // chosen office.
            TDBC_ProjectRecordTable::ReassignProjectsByOffice(factory, FOfficeID, 0, frame);
            break;
        case ooReassign:
            TDBC_ProjectRecordTable::ReassignProjectsByOffice(factory, FOfficeID, ChosenOfficeID(okProjects), frame);
            break;
        case ooKeepOrComplete: {
            // An identifier cannot be bound as an SQL parameter, so the column name is inserted
            // with arg while the office id is bound. NULL in a flag column counts like 0, which a
            // plain comparison with 0 would miss.
            const QString column = factory->GetDBC<TDBC_Projects>()->OfficeColumnName();
            for (qint64 id : IdsWhere(FDBC_Factory,
                     QStringLiteral("SELECT [TICKET_ID] FROM [TT_TICKETS] WHERE ([%1]=:OfficeID) AND "
                                    "(([TICKET_CLOSED]=0) OR ([TICKET_CLOSED] IS NULL)) AND (([TICKET_DELETED]=0) "
                                    "OR ([TICKET_DELETED] IS NULL)) ORDER BY [TICKET_ID]")
                         .arg(column),
                     QStringLiteral("TICKET_ID"), FOfficeID))
                TDBC_ProjectRecord::CompleteProject(factory, id, QString(), frame);
            break;
        }
        }
        SetTotalComplete(okProjects);
    }
    if (FCounts[okTasks] > 0) {
        switch (Option(okTasks)) {
        case ooRemove:
            TDBC_TaskRecordTable::ReassignTasksByOffice(factory, FOfficeID, 0, frame);
            break;
        case ooReassign:
            TDBC_TaskRecordTable::ReassignTasksByOffice(factory, FOfficeID, ChosenOfficeID(okTasks), frame);
            break;
        case ooKeepOrComplete: {
            const QString column = factory->GetDBC<TDBC_Tasks>()->OfficeColumnName();
            for (qint64 id : IdsWhere(FDBC_Factory,
                     QStringLiteral("SELECT [TASK_ID] FROM [TT_TASKS] WHERE ([%1]=:OfficeID) AND "
                                    "(([TASK_COMPLETED]=0) OR ([TASK_COMPLETED] IS NULL)) ORDER BY [TASK_ID]")
                         .arg(column),
                     QStringLiteral("TASK_ID"), FOfficeID))
                TDBC_TaskRecord::CompleteTask(factory, id, upmComplete, QString(), true, true, frame);
            break;
        }
        }
        SetTotalComplete(okTasks);
    }
    if (FCounts[okCustomers] > 0) {
        // Keeping the office in the client records needs no write, yet the row is still set to Yes
        // because the choice has been carried out.
        if (Option(okCustomers) == ooRemove)
            factory->GetDBC<TDBC_Customers>()->DeleteServicedByOffice(FOfficeID, guard, this, nullptr);
        SetTotalComplete(okCustomers);
    }
    TDBC_OfficeRecord::DeleteOffice(factory, FOfficeID, guard, this, nullptr);
}

bool ShowWizardDeleteOffice(qint64 AOfficeID)
{
    TDBC_Factory &factory = AdminScreensFactory();
    const int customers = factory.GetDBC<TDBC_Customers>()->GetCustomerCountByOffice(AOfficeID);
    const int tasks = factory.GetDBC<TDBC_Tasks>()->GetTaskCountByOffice(AOfficeID);
    const int projects = int(factory.GetDBC<TDBC_Projects>()->GetProjectCountByOffice(AOfficeID));
    if (customers + tasks + projects == 0) {
        TDBC_OfficeRecord::DeleteOffice(&factory, AOfficeID, AdminSessionMutex(), nullptr, nullptr);
        return true;
    }
    auto *wizard = new TfrmWizardDeleteOffice(AdminOwnerWindow());
    wizard->SetOfficeID(AOfficeID);
    // Start builds its list from these counts, so they come first. They are not refreshed while
    // the wizard is open, whereas ExecuteActions queries the ids to complete afresh, so the number
    // completed can differ from the number shown.
    wizard->SetCount(TfrmWizardDeleteOffice::okCustomers, customers);
    wizard->SetCount(TfrmWizardDeleteOffice::okTasks, tasks);
    wizard->SetCount(TfrmWizardDeleteOffice::okProjects, projects);
    wizard->Start();
    // Use nothing but the result after exec, since the wizard deletes itself on closing.
    return wizard->exec() == QDialog::Accepted;
}

} // namespace bcv
