/*
 * Runs the wizard that moves the objects depending on one user to other users, from counting them
 * to writing the changes. ShowWizardBulkReassignUser counts the dependent objects per kind, opens
 * the wizard only if some count is not zero, and hands it the user, the counts and the visible
 * pages before Start. Each kind has one page built from the kKinds table, and the chosen options
 * live in the page's own radio buttons and combo boxes. PageShown fills the start, summary and
 * result pages from those controls, and the navigation overrides skip the pages of kinds without
 * objects. CarryOut does the writing when Next is pressed on the summary page, and marks the
 * summary row of each kind it has handled.
 */
#include "screens/admin/FormWizardBulkReassignUser.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_TaskTemplateRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/admin/AdminScreensContext.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/driver/SQL_Parameters.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// The lowest database tables version at which the clients page is shown; below it the page stays
// hidden even if clients were counted.
constexpr int kCustomersVersion = 44;

/// One kind of dependent object: its page texts and options.
struct TKindInfo {
    const char *Singular;
    const char *Plural;
    const char *StartSuffix;
    const char *PagePattern;
    const char *GroupCaption;
    const char *PageName;
    const char *Reassign;
    const char *Second; ///< empty: the page has no second option
    const char *Keep;
    // True when the second option needs a user of its own. The page then gets a second combo box,
    // and Next waits for a choice in it.
    bool SecondHasUser;
    int EntityType;
    const char *InvalidKind;
};

// Indexed by TKind, so the rows must stay in the order of that enum, and the page of row n is page
// n + 1. The entity types must differ from row to row, because they identify the summary rows.
// Both template kinds have an empty Second, so their pages offer only reassign and keep.
const TKindInfo kKinds[] = {
    {"client", "clients", " serviced by the user as the client representative.",
        "There %0:s serviced by the user %1:s.", "Client Actions", "tsCustomers",
        "Reassign all clients to the new client representative:", "Remove this client representative from all clients",
        "Keep this client representative in client records", false, 14, "customer"},
    {"relationship", "relationships", " of this user with clients.", "There %0:s of the user %1:s with clients.",
        "Client Links Actions", "tsCustomerLinks", "Reassign all client relationships to the new user:",
        "Delete all client relationships for the old user", "Keep all client relationships", false, 50, "customer"},
    {"open task", "open tasks", " linked to this user as the task owner.",
        "There %0:s assigned to the user %1:s as the task owner.", "Task Actions", "tsTasks",
        "Reassign all open tasks owned or managed by the old user to the new task owner/manager:",
        "Complete all open tasks owned by the old user, and change the open tasks managed by the old user to the new "
        "manager:",
        "Keep all tasks at the old user", true, 39, "task"},
    {"task template", "task templates", " linked to this user as the default task owner.",
        "There %0:s assigned to the user %1:s as the default task owner.", "Task Template Actions", "tsTaskTemplates",
        "Reassign all task templates to the new default task owner:", "", "Keep all task templates at the old user",
        false, 38, "task template"},
    {"open project", "open projects", " linked to this user as the project owner.",
        "There %0:s assigned to the user %1:s as the project owner.", "Project Actions", "tsProjects",
        "Reassign all open projects to the new project owner:", "Close all open projects owned by the old user",
        "Keep all projects at the old user", false, 41, "project"},
    {"project template", "project templates", " linked to this user as the default project owner.",
        "There %0:s assigned to the user %1:s as the default project owner.", "Project Template Actions",
        "tsProjectTemplates", "Reassign all project templates to the new default project owner:", "",
        "Keep all project templates at the old user", false, 40, "project template"},
};

QString Text(const char *AText)
{
    return QString::fromUtf8(AText);
}

/// The open rows of a table owned by the user, read by a parameterised statement.
QList<qint64> OpenIDsOf(TDBC_Factory &AFactory, const QString &ASql, const QString &AIDColumn, qint64 AUserID)
{
    QList<qint64> ids;
    TSQL_Parameter user;
    user.Name = QStringLiteral("UserID");
    user.Value = Variant(AUserID);
    user.DataType = ftLargeint;
    TSQL_Parameters statement;
    statement.SetSqlAndParameters(ASql, {user});
    AFactory.sqlIterate(statement, [&](TSQL_Query &ARow) { ids << ARow.FieldByName(AIDColumn).Value().ToInt64(); });
    return ids;
}

} // namespace

// Builds all nine pages in the fixed order that the page constants and kind + 1 rely on: start at
// 0, the kinds at 1 to 6, summary at 7, result at 8. No user is known yet, so the combo boxes are
// filled without leaving anybody out until SetUserID refills them.
TfrmWizardBulkReassignUser::TfrmWizardBulkReassignUser(QWidget *AParent)
    : TfrmWizardBase(AParent), FDBC_Factory(AdminScreensFactory())
{
    setObjectName(QStringLiteral("frmWizardBulkReassignUser"));
    setWindowTitle(QStringLiteral("Bulk Reassign User"));
    QStackedWidget *pages = PageControl();

    auto *start = new QWidget(pages);
    start->setObjectName(QStringLiteral("tsStart"));
    auto *startLayout = new QVBoxLayout(start);
    fraStart = new QTreeWidget(start);
    fraStart->setObjectName(QStringLiteral("fraStart"));
    fraStart->setHeaderLabels({QStringLiteral("Info")});
    fraStart->setRootIsDecorated(false);
    fraStart->setColumnWidth(0, 550);
    startLayout->addWidget(fraStart);
    pages->addWidget(start);

    for (int kind = 0; kind < rkCount; ++kind) {
        const TKindInfo &info = kKinds[kind];
        TPage &page = FPages[kind];
        auto *widget = new QWidget(pages);
        widget->setObjectName(Text(info.PageName));
        auto *layout = new QVBoxLayout(widget);
        page.Description = new QLabel(widget);
        page.Description->setWordWrap(true);
        page.Description->setVisible(false); // the wizard's panel shows the page's description
        layout->addWidget(page.Description);
        auto *group = new QGroupBox(Text(info.GroupCaption), widget);
        auto *grid = new QGridLayout(group);
        page.Group = new QButtonGroup(widget);
        page.Reassign = new QRadioButton(Text(info.Reassign), group);
        page.ReassignUser = new QComboBox(group);
        FillUsers(page.ReassignUser);
        grid->addWidget(page.Reassign, 0, 0);
        grid->addWidget(page.ReassignUser, 1, 0);
        // The TOption value is the button's ID in the group, which lets Option() read the choice
        // straight from checkedId().
        page.Group->addButton(page.Reassign, roReassign);
        // Next free grid row after the reassign button and its combo box. The keep button ends up
        // in row 4 for tasks (second option in 2, its combo box in 3), in row 3 for a second
        // option without a user, and in row 2 for the templates.
        int row = 2;
        // An empty text means no button is created. Second stays null and the group has no
        // roSecond ID, which SetOption reports as an exception.
        if (*info.Second) {
            page.Second = new QRadioButton(Text(info.Second), group);
            grid->addWidget(page.Second, row++, 0);
            page.Group->addButton(page.Second, roSecond);
            if (info.SecondHasUser) {
                page.SecondUser = new QComboBox(group);
                FillUsers(page.SecondUser);
                grid->addWidget(page.SecondUser, row++, 0);
            }
        }
        page.Keep = new QRadioButton(Text(info.Keep), group);
        grid->addWidget(page.Keep, row, 0);
        page.Group->addButton(page.Keep, roKeep);
        // Keep is the starting choice, so a page the user never visits, or one that is hidden,
        // changes nothing in CarryOut. It also means the group always has a checked button.
        page.Keep->setChecked(true);
        layout->addWidget(group);
        layout->addStretch(1);
        pages->addWidget(widget);
        // Captures the kind rather than the loop's references, and looks the page up in the FPages
        // member on each call. A combo box is enabled only while its own option is checked, and
        // the wizard's buttons are updated because Next depends on both the option and the chosen
        // user.
        const auto refresh = [this, kind] {
            TPage &p = FPages[kind];
            p.ReassignUser->setEnabled(p.Reassign->isChecked());
            if (p.SecondUser)
                p.SecondUser->setEnabled(p.Second->isChecked());
            FireUpdateWizardControls();
        };
        // A change of option toggles two buttons, one off and one on, so refresh runs for both; it
        // only derives state from the controls, so repeating it does no harm.
        connect(page.Group, &QButtonGroup::idToggled, this, refresh);
        connect(page.ReassignUser, &QComboBox::currentIndexChanged, this, refresh);
        if (page.SecondUser)
            connect(page.SecondUser, &QComboBox::currentIndexChanged, this, refresh);
        // The signals were connected after Keep was checked, so this call sets the first enabled
        // state: the combo boxes start disabled.
        refresh();
    }

    auto *total = new QWidget(pages);
    total->setObjectName(QStringLiteral("tsTotal"));
    auto *totalLayout = new QVBoxLayout(total);
    fraTotal = new QTreeWidget(total);
    fraTotal->setObjectName(QStringLiteral("fraTotal"));
    fraTotal->setHeaderLabels({QStringLiteral("Info"), QStringLiteral("Status")});
    fraTotal->setRootIsDecorated(false);
    fraTotal->setColumnWidth(0, 500);
    fraTotal->setColumnWidth(1, 50);
    totalLayout->addWidget(fraTotal);
    pages->addWidget(total);

    auto *finish = new QWidget(pages);
    finish->setObjectName(QStringLiteral("tsFinish"));
    auto *finishLayout = new QVBoxLayout(finish);
    lvFinish = new QListWidget(finish);
    lvFinish->setObjectName(QStringLiteral("lvFinish"));
    finishLayout->addWidget(lvFinish);
    pages->addWidget(finish);

    // Connected only after all pages are added, because a stacked widget makes its first page
    // current by itself and would signal that before the counts are known. Start() therefore shows
    // the first page explicitly.
    connect(pages, &QStackedWidget::currentChanged, this, [this](int APage) { PageShown(APage); });
    SetInitialized();
}

TfrmWizardBulkReassignUser::~TfrmWizardBulkReassignUser()
{
    // This body runs before the base class destructor and before the child widgets are deleted, so
    // the flag is already cleared while they go.
    FInitialized = false;
}

// Offers the active, visible users other than the one being reassigned, sorted by name without
// regard to case. The current choice is kept by ID; if that user is no longer in the list, or
// nothing was chosen, the combo box ends up with no selection and ChosenUserID answers 0.
void TfrmWizardBulkReassignUser::FillUsers(QComboBox *ACombo)
{
    const QVariant selected = ACombo->currentData();
    QList<QPair<QString, qint64>> users;
    FDBC_Factory.GetDBC<TDBC_Users>()->Iterate([&](TDBC_UserRecord *ARecord) {
        const qint64 id = ARecord->GetIdentityValue();
        if (id != FUserID && ARecord->GetIsActive() && !ARecord->GetIsHidden())
            users.append({ARecord->GetName(), id});
    });
    std::sort(users.begin(), users.end(),
        [](const auto &A, const auto &B) { return A.first.compare(B.first, Qt::CaseInsensitive) < 0; });
    // Clearing and refilling would otherwise emit currentIndexChanged and run the page's refresh
    // on a half-filled list.
    QSignalBlocker block(ACombo);
    ACombo->clear();
    for (const auto &user : users)
        ACombo->addItem(user.first, user.second);
    ACombo->setCurrentIndex(selected.isValid() ? ACombo->findData(selected) : -1);
}

// The combo boxes must be refilled here because the new user has to drop out of them and the
// previous one may come back. FUserName is also used in the page descriptions, so this has to be
// called before Start().
void TfrmWizardBulkReassignUser::SetUserID(qint64 AUserID)
{
    if (AUserID == FUserID)
        return;
    FUserID = AUserID;
    FUserName = TDBC_UserRecord::GetUserDescription(&FDBC_Factory, AUserID, false, false);
    setWindowTitle(QStringLiteral("Bulk Reassign ") + FUserName);
    for (TPage &page : FPages) {
        FillUsers(page.ReassignUser);
        if (page.SecondUser)
            FillUsers(page.SecondUser);
    }
}

// Sets the page's controls as a click would, so the toggled signals and refresh run too. A user
// the combo box does not offer gives index -1, which leaves the choice empty and keeps Next
// disabled on that page. With roKeep, or a second option without a combo box, AUserID is ignored.
void TfrmWizardBulkReassignUser::SetOption(TKind AKind, TOption AOption, qint64 AUserID)
{
    TPage &page = FPages[AKind];
    QAbstractButton *button = page.Group->button(AOption);
    if (!button)
        throw Exception(QStringLiteral("The option is not offered on this page."));
    button->setChecked(true);
    QComboBox *combo = AOption == roReassign ? page.ReassignUser : AOption == roSecond ? page.SecondUser : nullptr;
    if (combo)
        combo->setCurrentIndex(combo->findData(AUserID));
}

TfrmWizardBulkReassignUser::TOption TfrmWizardBulkReassignUser::Option(TKind AKind) const
{
    return TOption(FPages[AKind].Group->checkedId());
}

// The combo box that belongs to the checked option, or null when that option needs no user: always
// for keep, and for the second option on every page but tasks. IsNextEnabled and SummaryText use
// null to mean that no user is required.
QComboBox *TfrmWizardBulkReassignUser::ComboOf(TKind AKind) const
{
    const TPage &page = FPages[AKind];
    switch (Option(AKind)) {
    case roReassign:
        return page.ReassignUser;
    case roSecond:
        return page.SecondUser;
    default:
        return nullptr;
    }
}

// Answers 0 both when the option needs no user and when none has been chosen yet; ComboOf tells
// the two cases apart.
qint64 TfrmWizardBulkReassignUser::ChosenUserID(TKind AKind) const
{
    QComboBox *combo = ComboOf(AKind);
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toLongLong() : 0;
}

QList<qint64> TfrmWizardBulkReassignUser::OfferedUserIDs(TKind AKind) const
{
    QList<qint64> ids;
    for (int i = 0; i < FPages[AKind].ReassignUser->count(); ++i)
        ids << FPages[AKind].ReassignUser->itemData(i).toLongLong();
    return ids;
}

// Call after the user, the counts and the page visibility are set, since the start list is built
// from them here and not refreshed when they change later.
void TfrmWizardBulkReassignUser::Start()
{
    PageShown(ActivePageIndex());
    UpdateWizardControls();
}

// Rebuilds the content of the page that has just become current. The summary is made anew on each
// visit, so going back, changing an option and returning shows the new choice.
void TfrmWizardBulkReassignUser::PageShown(int APage)
{
    if (APage == kStartPage) {
        fraStart->clear();
        for (int kind = 0; kind < rkCount; ++kind)
            if (FPagesVisible[kind + 1])
                new QTreeWidgetItem(fraStart,
                    {QStringLiteral("Found ")
                        + CountToText(FCounts[kind], Text(kKinds[kind].Singular), Text(kKinds[kind].Plural))
                        + Text(kKinds[kind].StartSuffix)});
    } else if (APage > kStartPage && APage < kTotalPage) {
        // Page 1 is kind 0, so page 3 gives kind 2, the tasks.
        const int kind = APage - 1;
        const TKindInfo &info = kKinds[kind];
        const QString count = CountToTextEx(
            QStringLiteral("is"), QStringLiteral("are"), FCounts[kind], Text(info.Singular), Text(info.Plural));
        // Stored for GetDescription, which hands it to the wizard's panel; the label on the page
        // is hidden and holds the same text.
        FPages[kind].PageDescription = Format(Text(info.PagePattern), {count, FUserName});
        FPages[kind].Description->setText(FPages[kind].PageDescription);
    } else if (APage == kTotalPage) {
        fraTotal->clear();
        for (int kind = 0; kind < rkCount; ++kind)
            if (FPagesVisible[kind + 1]) {
                auto *item = new QTreeWidgetItem(fraTotal, {SummaryText(TKind(kind)), QStringLiteral("No")});
                // The entity type on column 0 is the key SetTotalComplete searches for, and the
                // flag on column 1 is what SummaryDone reads. The visible "No" and the flag must
                // be changed together.
                item->setData(0, Qt::UserRole, kKinds[kind].EntityType);
                item->setData(1, Qt::UserRole, false);
            }
    } else if (APage == kFinishPage) {
        lvFinish->clear();
        // The result list copies the rows of the summary page, so fraTotal must still hold them
        // when this page is shown.
        for (const QString &text : SummaryTexts())
            lvFinish->addItem(text);
        lvFinish->addItem(QStringLiteral("The user was successfully reassigned."));
    }
}

// Joins the text of the checked option, the chosen user if the option takes one, and a full stop.
// Reassigning clients gives "Reassign all clients to the new client representative:" followed by a
// space, the user's description and ".", while keeping them gives just the option text and ".".
QString TfrmWizardBulkReassignUser::SummaryText(TKind AKind) const
{
    const TKindInfo &info = kKinds[AKind];
    QString text;
    switch (Option(AKind)) {
    case roReassign:
        text = Text(info.Reassign);
        break;
    case roSecond:
        text = Text(info.Second);
        break;
    case roKeep:
        text = Text(info.Keep);
        break;
    default:
        throw Exception(
            QStringLiteral("Invalid %1 action in TfrmWizardBulkReassignUser.tsTotalShow.").arg(Text(info.InvalidKind)));
    }
    // Next is disabled on a page whose option lacks its user, so a page passed with Next has a
    // real ID here.
    if (ComboOf(AKind))
        text += QLatin1Char(' ') + TDBC_UserRecord::GetUserDescription(&FDBC_Factory, ChosenUserID(AKind), true, false);
    return text + QLatin1Char('.');
}

QStringList TfrmWizardBulkReassignUser::StartTexts() const
{
    QStringList texts;
    for (int i = 0; i < fraStart->topLevelItemCount(); ++i)
        texts << fraStart->topLevelItem(i)->text(0);
    return texts;
}

QStringList TfrmWizardBulkReassignUser::SummaryTexts() const
{
    QStringList texts;
    for (int i = 0; i < fraTotal->topLevelItemCount(); ++i)
        texts << fraTotal->topLevelItem(i)->text(0);
    return texts;
}

QList<bool> TfrmWizardBulkReassignUser::SummaryDone() const
{
    QList<bool> done;
    for (int i = 0; i < fraTotal->topLevelItemCount(); ++i)
        done << fraTotal->topLevelItem(i)->data(1, Qt::UserRole).toBool();
    return done;
}

QStringList TfrmWizardBulkReassignUser::FinishTexts() const
{
    QStringList texts;
    for (int i = 0; i < lvFinish->count(); ++i)
        texts << lvFinish->item(i)->text();
    return texts;
}

// For the pages of the kinds this returns the text that PageShown stored, so it is empty until the
// page has been shown once.
QString TfrmWizardBulkReassignUser::GetDescription()
{
    const int page = ActivePageIndex();
    if (page == kStartPage)
        return QStringLiteral("There are dependencies on the user ") + FUserName + QStringLiteral(".")
            + QStringLiteral(" You can reassign the objects listed below to another user through the steps in this "
                             "Wizard.");
    if (page > kStartPage && page < kTotalPage)
        return FPages[page - 1].PageDescription;
    if (page == kTotalPage)
        return QStringLiteral("Here is the summary of your actions.");
    return QStringLiteral("The user reassignment has finished.");
}

// Skips hidden pages going forward. If only the open projects page is visible, page 0 leads past 1
// to 4 to page 5, and page 5 leads past 6 to the summary at 7. On the result page the loop does
// not run, since 9 would lie outside FPagesVisible, and qMin keeps the answer at 8.
int TfrmWizardBulkReassignUser::GetNextPageIndex()
{
    int page = ActivePageIndex() + 1;
    while (page < kFinishPage && !FPagesVisible[page])
        ++page;
    return qMin(page, kFinishPage);
}

// Skips hidden pages going back and stops at the start page at the latest. The result page answers
// itself, because the changes have been written by then and there is no way back to the options.
int TfrmWizardBulkReassignUser::GetPrevPageIndex()
{
    const int current = ActivePageIndex();
    if (current == kStartPage || current == kFinishPage)
        return current;
    int page = current - 1;
    while (page > kStartPage && !FPagesVisible[page])
        --page;
    return page;
}

bool TfrmWizardBulkReassignUser::IsPrevEnabled()
{
    const int page = ActivePageIndex();
    return page != kStartPage && page != kFinishPage;
}

bool TfrmWizardBulkReassignUser::IsNextEnabled()
{
    const int page = ActivePageIndex();
    if (page == kStartPage || page >= kTotalPage)
        return true;
    // Next is blocked only while the checked option needs a user and none is chosen. Keep, and a
    // second option without a combo box, can be left at once.
    const TKind kind = TKind(page - 1);
    return !ComboOf(kind) || ChosenUserID(kind) != 0;
}

bool TfrmWizardBulkReassignUser::IsCancelEnabled()
{
    return ActivePageIndex() != kFinishPage;
}

bool TfrmWizardBulkReassignUser::IsLastPage()
{
    return ActivePageIndex() == kFinishPage;
}

// Does the writing while the summary is still the current page, then returns false on every page.
// An exception from CarryOut leaves before that return.
bool TfrmWizardBulkReassignUser::IsManualActionBtnNext()
{
    if (ActivePageIndex() == kTotalPage)
        CarryOut();
    return false;
}

// Marks the kind's summary row as done. A kind whose page was hidden has no row, and the loop then
// finds nothing to change.
void TfrmWizardBulkReassignUser::SetTotalComplete(TKind AKind)
{
    for (int i = 0; i < fraTotal->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = fraTotal->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == kKinds[AKind].EntityType) {
            item->setText(1, QStringLiteral("Yes"));
            item->setData(1, Qt::UserRole, true);
        }
    }
}

// Writes the chosen changes kind by kind, with both template kinds handled before the tasks and
// projects themselves. Each kind is marked done after its step, also when the choice was to keep,
// so after an exception the rows still showing "No" are those not completed. The steps go by the
// counts and not by page visibility; a hidden page with a count is harmless because its option is
// still keep.
void TfrmWizardBulkReassignUser::CarryOut()
{
    TDBC_Factory *factory = &FDBC_Factory;
    const ISQL_FrameWorkSessionMutexPtr guard = AdminSessionMutex();
    TWF_WriteFrame frame;
    frame.SessionMutex = guard;
    frame.Broadcaster = this;
    frame.AtomicMutex = factory->GetWorkFlowAtomicMutex();
    // The same version test as in ShowWizardBulkReassignUser; without it the link table would be
    // asked for on a database that is too old for it.
    const bool linksAvailable = factory->TablesVersionDB() >= TDBC_OrgLinkClientUser::kMinimumTablesVersion;

    if (FCounts[rkCustomers] > 0) {
        switch (Option(rkCustomers)) {
        case roSecond:
            // User ID 0 as the new representative stands for the option to remove the
            // representative from the clients.
            TDBC_CustomerRecordTable::ChangeClientRepresentativeByUser(factory, FUserID, 0, guard, this, nullptr);
            break;
        case roReassign:
            TDBC_CustomerRecordTable::ChangeClientRepresentativeByUser(
                factory, FUserID, ChosenUserID(rkCustomers), guard, this, nullptr);
            break;
        case roKeep:
            break;
        }
        SetTotalComplete(rkCustomers);
    }
    if (FCounts[rkCustomerLinks] > 0 && linksAvailable) {
        auto *links = factory->GetDBC<TDBC_OrgLinkClientUser>();
        switch (Option(rkCustomerLinks)) {
        case roReassign:
            links->ReassignLinksByUser(FUserID, ChosenUserID(rkCustomerLinks), this, nullptr);
            break;
        case roSecond:
            links->DeleteLinksByUser(FUserID, this, nullptr);
            break;
        case roKeep:
            break;
        }
        SetTotalComplete(rkCustomerLinks);
    }
    if (FCounts[rkTaskTemplates] > 0) {
        if (Option(rkTaskTemplates) == roReassign)
            TDBC_TaskTemplateRecord::ChangeDefaultTaskOwner(factory, FUserID, ChosenUserID(rkTaskTemplates), frame);
        SetTotalComplete(rkTaskTemplates);
    }
    if (FCounts[rkTasks] > 0) {
        // Read once for both options: it comes from the first combo box for roReassign and from
        // the second for roSecond, and is 0 for keep, where it is not used.
        const qint64 newUser = ChosenUserID(rkTasks);
        switch (Option(rkTasks)) {
        case roReassign:
            TDBC_TaskRecordTable::ReassignTasksByOwner(factory, FUserID, newUser, frame);
            TDBC_TaskRecordTable::ReassignTasksByManager(factory, FUserID, newUser, frame);
            factory->GetDBC<TDBC_TaskInstructions>()->DB_ChangeInstructionsTaskOwnerID(FUserID, newUser);
            break;
        case roSecond: {
            // As the option says: the managed tasks get the new manager, the owned ones are completed.
            factory->GetDBC<TDBC_TaskInstructions>()->DB_ChangeInstructionsTaskOwnerID(FUserID, newUser);
            TDBC_TaskRecordTable::ReassignTasksByManager(factory, FUserID, newUser, frame);
            // Only tasks owned by the old user are selected, and a null completion flag counts as
            // open. The list is complete before the first task is changed.
            const QList<qint64> tasks = OpenIDsOf(FDBC_Factory,
                QStringLiteral("SELECT [TASK_ID] FROM [TT_TASKS] WHERE ([TASK_OWNER]=:UserID) AND "
                               "(([TASK_COMPLETED]=0) OR ([TASK_COMPLETED] IS NULL)) ORDER BY [TASK_ID]"),
                QStringLiteral("TASK_ID"), FUserID);
            for (qint64 task : tasks)
                TDBC_TaskRecord::CompleteTask(factory, task, upmComplete, QString(), true, true, frame);
            break;
        }
        case roKeep:
            break;
        }
        SetTotalComplete(rkTasks);
    }
    if (FCounts[rkProjectTemplates] > 0) {
        if (Option(rkProjectTemplates) == roReassign)
            TDBC_ProjectTemplateRecord::ChangeDefaultProjectOwner(
                factory, FUserID, ChosenUserID(rkProjectTemplates), frame);
        SetTotalComplete(rkProjectTemplates);
    }
    if (FCounts[rkProjects] > 0) {
        switch (Option(rkProjects)) {
        case roReassign: {
            // The reassignment takes a note, and the wizard asks for none, so a blank one is
            // passed.
            TExtRichText note;
            note.MakeBlank();
            TDBC_ProjectRecordTable::ReassignProjectsByOwner(factory, FUserID, ChosenUserID(rkProjects), note, frame);
            break;
        }
        case roSecond: {
            // Open means neither closed nor deleted, with null in either column read as no. The
            // IDs are collected first and the projects then completed one by one in ID order.
            const QList<qint64> projects = OpenIDsOf(FDBC_Factory,
                QStringLiteral("SELECT [TICKET_ID] FROM [TT_TICKETS] WHERE ([TICKET_OWNER]=:UserID) AND "
                               "(([TICKET_CLOSED]=0) OR ([TICKET_CLOSED] IS NULL)) AND (([TICKET_DELETED]=0) OR "
                               "([TICKET_DELETED] IS NULL)) ORDER BY [TICKET_ID]"),
                QStringLiteral("TICKET_ID"), FUserID);
            for (qint64 project : projects)
                TDBC_ProjectRecord::CompleteProject(factory, project, QString(), frame);
            break;
        }
        case roKeep:
            break;
        }
        SetTotalComplete(rkProjects);
    }
}

// True therefore means either that nothing depended on the user or that the wizard was finished,
// and the caller can treat both as done.
bool ShowWizardBulkReassignUser(bool AShowMessage, qint64 AUserID)
{
    TDBC_Factory &factory = AdminScreensFactory();
    const int version = factory.TablesVersionDB();
    const bool linksAvailable = version >= TDBC_OrgLinkClientUser::kMinimumTablesVersion;
    std::array<int, TfrmWizardBulkReassignUser::rkCount> counts {};
    using W = TfrmWizardBulkReassignUser;
    counts[W::rkCustomers] = factory.GetDBC<TDBC_Customers>()->GetCustomerCountByUser(AUserID);
    // On a database without the link table the count is 0, which also keeps the relationships page
    // hidden and lets the check for no dependencies succeed.
    counts[W::rkCustomerLinks]
        = linksAvailable ? factory.GetDBC<TDBC_OrgLinkClientUser>()->GetCustomerLinkCountByUser(AUserID) : 0;
    counts[W::rkTasks] = factory.GetDBC<TDBC_Tasks>()->GetTaskCountByOwner(AUserID);
    counts[W::rkTaskTemplates] = factory.GetDBC<TDBC_TaskTemplates>()->GetTaskTemplateCountByDefaultTaskOwner(AUserID);
    counts[W::rkProjects] = int(factory.GetDBC<TDBC_Projects>()->GetProjectCountByOwner(AUserID));
    counts[W::rkProjectTemplates]
        = factory.GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateCountByDefaultProjectOwner(AUserID);
    if (std::all_of(counts.begin(), counts.end(), [](int ACount) { return ACount == 0; })) {
        if (AShowMessage)
            ShowInformationMessage(QStringLiteral("Other objects do not have any dependencies on ")
                + TDBC_UserRecord::GetUserDescription(&factory, AUserID, true, false) + QStringLiteral("."));
        return true;
    }
    // Made with new and not deleted here, because the wizard deletes itself when closed; do not
    // use the pointer after exec().
    auto *wizard = new TfrmWizardBulkReassignUser(AdminOwnerWindow());
    wizard->SetUserID(AUserID);
    for (int kind = 0; kind < W::rkCount; ++kind)
        wizard->SetCount(W::TKind(kind), counts[kind]);
    // The page numbers are the kind plus 1 and must follow the enum. The start, summary and result
    // pages are visible by default and are not set here.
    wizard->SetPageVisible(1, version >= kCustomersVersion && counts[W::rkCustomers] >= 1);
    wizard->SetPageVisible(2, linksAvailable && counts[W::rkCustomerLinks] >= 1);
    wizard->SetPageVisible(3, counts[W::rkTasks] > 0);
    wizard->SetPageVisible(4, counts[W::rkTaskTemplates] > 0);
    wizard->SetPageVisible(5, counts[W::rkProjects] > 0);
    wizard->SetPageVisible(6, counts[W::rkProjectTemplates] > 0);
    wizard->Start();
    return wizard->exec() == QDialog::Accepted;
}

} // namespace bcv
