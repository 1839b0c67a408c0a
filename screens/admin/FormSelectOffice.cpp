/*
 * Runs a modal office list in two modes, plain selection and import, and turns the way it ends
 * into an office id. Each entry routine builds the picker through one helper, initializes it,
 * loads the grid, shows it and then reads the stored id rather than the modal result. A positive
 * id is an office, 0 means no office and -1 means that the import was aborted. Ribbon buttons and
 * the select action end in one method that stores the id and closes; a plain close during an
 * import goes through a question that can also create the missing office. Loading state is shared
 * with the embedded grid frame, so the form does not count as loaded while the grid is still
 * reloading.
 */
#include "screens/admin/FormSelectOffice.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/Ribbon.h"
#include "records/offices/ClassDBC_Offices.h"
#include "screens/admin/AdminCommandIcons.h"
#include "screens/admin/AdminScreensContext.h"

#include <QFrame>
#include <QVBoxLayout>

namespace bcv {

namespace {

TBarLargeButton *AddButton(TBarManager *ABars, TBar *ABar, const char *AName, const char *ACaption)
{
    auto *button = new TBarLargeButton(ABars);
    button->setObjectName(QLatin1String(AName));
    button->SetCaption(QLatin1String(ACaption));
    ABar->ItemLinks().Add(button);
    return button;
}

} // namespace

// Builds the grid frame first, because the ribbon buttons further down are linked to actions that
// the frame owns.
TfrmSelectOffice::TfrmSelectOffice(QWidget *AParent) : TfrmBarManagerModalBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmSelectOffice.BarManager");
    setWindowTitle(QStringLiteral("Select Office"));
    SetHelpContext(507);
    auto *layout = new QVBoxLayout(ContentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    lgDescription = new QFrame(ContentPanel());
    layout->addWidget(lgDescription);
    FFrame = new TfraOffices(ContentPanel());
    layout->addWidget(FFrame, 1);
    FFrame->SetGridPath(QStringLiteral("TfrmSelectOffice.fraOffices"));
    // Form and frame depend on each other through these two callbacks: the frame asks the form
    // whether it is ready, and asks it to refresh its controls when something in the grid changes.
    FFrame->SetFrameOwnerReady([this] { return IsFormReady(); });
    FFrame->SetFrameOwnerUAC(
        TProcedureOfObject(static_cast<TfrmBarManagerBase *>(this), &TfrmBarManagerBase::FireUpdateAllControls));
    FFrame->SetFrameAlwaysVisible();
    FFrame->SetPopupMenuItemEnabledCheckedMode(false);
    FFrame->SetStandardGridViewBehavior(
        QStringLiteral("Select Office"), QStringLiteral("office"), QStringLiteral("offices"));
    FFrame->CreateInfoPanel(this, lgDescription);

    TBarManager *bars = BarManager();
    TBar *barActions = bars->AddBar(QStringLiteral("Office Actions"), QStringLiteral("barOfficeActions"));
    barActions->SetLargeItems(true);
    lbSelectOffice = AddButton(bars, barActions, "lbSelectOffice", "Select Office");
    lbCreateOffice = AddButton(bars, barActions, "lbCreateOffice", "Create New Office");
    // Create and edit have no handler here. The buttons run the frame's own actions, so ribbon and
    // grid share one behaviour; the caption is given again once the action is linked.
    lbCreateOffice->SetAction(FFrame->a_GridViewCreate);
    KeepAdminCommandCaption(lbCreateOffice, QStringLiteral("Create New Office"));
    lbEditOffice = AddButton(bars, barActions, "lbEditOffice", "Edit Selected Office");
    lbEditOffice->SetAction(FFrame->a_GridViewEdit);
    KeepAdminCommandCaption(lbEditOffice, QStringLiteral("Edit Selected Office"));
    SetAdminCommandIcon(lbSelectOffice, TAdminCommand::Select);
    SetAdminCommandIcon(lbCreateOffice, TAdminCommand::Create);
    SetAdminCommandIcon(lbEditOffice, TAdminCommand::Edit);
    barImportActions = bars->AddBar(QStringLiteral("Import Actions"), QStringLiteral("barImportActions"));
    barImportActions->SetLargeItems(true);
    lbSkipOffice = AddButton(bars, barImportActions, "lbSkipOffice", "Skip Office");
    lbAbortValidation = AddButton(bars, barImportActions, "lbAbortValidation", "Abort Validation");
    lbReplaceAll = AddButton(bars, barImportActions, "lbReplaceAll", "Replace Office Moving Forward");
    lbReplaceAll->SetButtonStyle(bsChecked);
    SetAdminCommandIcon(lbSkipOffice, TAdminCommand::Skip);
    SetAdminCommandIcon(lbAbortValidation, TAdminCommand::Abort);
    SetAdminCommandIcon(lbReplaceAll, TAdminCommand::Replace);
    // Skip passes 0 and abort passes -1. Neither can be mistaken for a chosen office, since only
    // ids above 0 count as one.
    lbSkipOffice->SetOnClick(TNotifyEvent::Keyed(lbSkipOffice, this, [this](QObject *) { Choose(0); }));
    lbAbortValidation->SetOnClick(TNotifyEvent::Keyed(lbAbortValidation, this, [this](QObject *) { Choose(-1); }));
    // This button does not close the picker. It only records whether it is down, and the import
    // routine reads that after an office has been chosen.
    lbReplaceAll->SetOnClick(
        TNotifyEvent::Keyed(lbReplaceAll, this, [this](QObject *) { FReplaceAll = lbReplaceAll->Down(); }));
    RibbonTab()->InsertGroup(0, barActions);
    RibbonTab()->InsertGroup(1, barImportActions);
    // Hidden until SetImport shows it, which keeps the -1 answer out of reach in plain selection.
    barImportActions->SetVisible(false);

    actSelectOffice = new TAction(this);
    actSelectOffice->setObjectName(QStringLiteral("actSelectOffice"));
    actSelectOffice->SetCaption(QStringLiteral("Select Office"));
    // The action is enabled only while a data row has the focus, so a group row or an empty grid
    // gives nothing to choose.
    TVdcActionView::Link(&ActionManager(), actSelectOffice, {lbSelectOffice})
        .SetActionInfo(
            QStringLiteral("select"), QStringLiteral("selected"), QStringLiteral("offices"), QStringLiteral("office"))
        .SetActionSmallImageIndex(11)
        .SetActionLargeImageIndex(19)
        .AddOnEnable([this] { return FFrame->HasFocusedDataRow(); })
        .SetOnExecute([this] { Choose(FFrame->GetFocusedDataRowID()); });
    // The grid's popup menu runs the same action as the ribbon button and therefore follows the
    // same enabling rule.
    auto *popupSelect = new TBarButton(FFrame->BarManager());
    popupSelect->setObjectName(QStringLiteral("bbSelectOffice"));
    popupSelect->SetCaption(QStringLiteral("Select office"));
    popupSelect->SetAction(actSelectOffice);
    SetAdminCommandIcon(popupSelect, TAdminCommand::Select);
    FFrame->AddPopupMenuItem(popupSelect, 0, false, true);
    FFrame->SetPopupMenuItemDefault(popupSelect);
}

// The two buttons point at actions of the frame, so the links are cut while both sides still
// exist.
TfrmSelectOffice::~TfrmSelectOffice()
{
    lbCreateOffice->SetAction(nullptr);
    lbEditOffice->SetAction(nullptr);
}

// Call before the picker is shown. From then on a close without a choice raises the question in
// CloseQuery, and the name given here is the one a new office gets.
void TfrmSelectOffice::SetImport(const QString &AOfficeName)
{
    FOfficeNameImport = AOfficeName;
    FCalledFromImport = true;
    barImportActions->SetVisible(true);
}

// The id and the no-question flag are set before the modal result, because closing consults
// CloseQuery. Office 42 gives mrOk; 0 and -1 both give mrCancel, so callers must tell those two
// apart by the id.
void TfrmSelectOffice::Choose(qint64 AOfficeID)
{
    FSelectedOfficeID = AOfficeID;
    FCloseWOConfirm = true;
    SetModalResult(AOfficeID > 0 ? mrOk : mrCancel);
}

bool TfrmSelectOffice::CloseQuery()
{
    // A running load blocks every close, even one that follows a choice.
    if (IsLoading())
        return false;
    if (!FCalledFromImport || FCloseWOConfirm)
        return true;
    const TModalResult answer = ShowThreeButtonQuestion(QStringLiteral("Office not found."),
        QStringLiteral("What do you want to do with this office?"), QStringLiteral("Skip this office"),
        QStringLiteral("Clear the office field."), QStringLiteral("Save this office"),
        QStringLiteral("Create a new office. You may want to edit the office \"") + FOfficeNameImport
            + QStringLiteral("\" manually after the import finishes."),
        QStringLiteral("Cancel"), QStringLiteral("Go back to selecting."), 0, 1, 2);
    // Skipping leaves id 0 and lets the form close. Any answer other than the first two falls
    // through to the end and keeps the picker open.
    if (answer == mrYes) {
        FSelectedOfficeID = 0;
        return true;
    }
    if (answer == mrNo) {
        ShowHourglassCursor();
        qint64 id = 0;
        // The hourglass is taken down on both paths. When creation raises, the exception travels
        // on and the selected id is unchanged.
        try {
            id = TDBC_OfficeRecord::CreateNewOffice(
                &AdminScreensFactory(), FOfficeNameImport, AdminSessionMutex(), nullptr, nullptr);
        } catch (...) {
            HideHourglassCursor();
            throw;
        }
        HideHourglassCursor();
        FSelectedOfficeID = id;
        // An id of 0 means no office came into being, so the picker stays open. A new id closes it
        // and counts as a choice, although no row was selected.
        return id != 0;
    }
    return false;
}

void TfrmSelectOffice::LoadInternal()
{
    FFrame->Reload();
}

// The grid's reload counts as loading of the form. CloseQuery relies on this to refuse a close in
// the middle of one.
bool TfrmSelectOffice::IsLoading() const
{
    return TfrmBarManagerModalBase::IsLoading() || FFrame->IsReloading();
}

bool TfrmSelectOffice::IsFormLoaded() const
{
    return TfrmBarManagerModalBase::IsFormLoaded() && !FFrame->IsReloading();
}

bool TfrmSelectOffice::UpdateAllControls()
{
    // When the base class declines the update, the frame is left alone as well.
    if (!TfrmBarManagerModalBase::UpdateAllControls())
        return false;
    FFrame->FireUpdateAllControls();
    return true;
}

void TfrmSelectOffice::SaveLayout()
{
    TfrmBarManagerModalBase::SaveLayout();
    FFrame->SaveGridLayout(false);
}

namespace {

std::unique_ptr<TfrmSelectOffice> NewOfficePicker(const QString &ADescription)
{
    // Called for its check alone: without a database it raises here, before any window is built.
    AdminScreensFactory();
    auto picker = std::make_unique<TfrmSelectOffice>(AdminOwnerWindow());
    // A Qt widget with a parent is drawn inside it unless it carries the window flag, so an owned
    // picker gets the flag explicitly.
    if (AdminOwnerWindow())
        picker->setWindowFlag(Qt::Window);
    picker->SetDescription(ADescription);
    const QString description = ADescription.trimmed();
    // The caller's text is put in front as a sentence of its own. Empty or blank text leaves just
    // the fixed words, without a leading space.
    picker->fraOffices()->SetDescription(
        (description.isEmpty() ? QString() : EnsureSentenceEnd(description) + QLatin1Char(' '))
        + QStringLiteral("You are viewing all offices"));
    return picker;
}

} // namespace

// Closing without a choice returns the initial id, 0, so the modal result need not be looked at.
qint64 SelectOffice(const QString &ADescription)
{
    std::unique_ptr<TfrmSelectOffice> picker = NewOfficePicker(ADescription);
    picker->InitializeForm();
    picker->Reload(); // loaded before it shows: a close never meets a running load
    picker->ShowModal();
    return picker->SelectedOfficeID();
}

int SelectOfficeForImport(const QString &ADescription, const QString &AOfficeName, qint64 &AOfficeID)
{
    std::unique_ptr<TfrmSelectOffice> picker = NewOfficePicker(ADescription);
    picker->SetImport(AOfficeName);
    picker->InitializeForm();
    picker->Reload(); // loaded before it shows: a close never meets a running load
    picker->ShowModal();
    AOfficeID = picker->SelectedOfficeID();
    // The sign of the id decides first: -1 answers 3 and 0 answers 5, whatever the replace button
    // says. Office 42 answers 14 with that button down and 1 otherwise.
    if (AOfficeID < 0)
        return 3;
    if (AOfficeID == 0)
        return 5;
    return picker->ReplaceAll() ? 14 : 1;
}

// With at least one office it returns false without asking. Otherwise only the "Ignore" answer
// lets the caller go on; any other way out of the question returns true.
bool CheckOfficesBeforeSelect()
{
    if (AdminScreensFactory().GetDBC<TDBC_Offices>()->HasOffices())
        return false;
    return ShowTwoButtonQuestion(QStringLiteral("The list of offices is empty."),
               QStringLiteral("You have not provided any office information. Please go to Administration / Office "
                              "settings and populate the sidebar tab \"Office Information\" with data about your "
                              "offices."),
               QStringLiteral("Ignore"),
               QStringLiteral(
                   "Open the \"Select Office\" form anyway. You will have an opportunity to add offices from "
                   "there."),
               QStringLiteral("Cancel"), QStringLiteral("Go back to editing."), 0, 1)
        != mrYes;
}

} // namespace bcv
