/*
 * Builds the ribbon bars and the description and grid areas of a list window, and leaves the grid
 * work to the frame that a descendant answers from GetFrameGridView. The constructor makes the
 * window's own parts; FormCreate joins them to the frame later, when the virtual call reaches the
 * descendant. After that the readiness question and the control updates run between window and
 * frame through callbacks. An export goes from the clicked button through the shared action, which
 * reads the button's tag to learn the format. Methods that cannot work without a frame go through
 * RequireFrame and raise; the others skip the missing frame.
 */
#include "gui/grids/FormGridViewBase.h"

#include "platform/widgets/Grid.h"

#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/GridExportRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"

#include <QFrame>
#include <QVBoxLayout>
#include <iterator>

namespace bcv {

/// The export buttons share actExport; the handler needs the button that ran it, which an action
/// does not tell, so each button records itself while its click runs.
class TfrmGridViewBase::TExportButton : public TBarLargeButton
{
public:
    // The export buttons are all given the address of the same window field, so that field has to
    // exist for as long as one of them can be clicked.
    TExportButton(TBarManager *ABarManager, QPointer<TBarItem> *AActionComponent)
        : TBarLargeButton(ABarManager), FActionComponent(AActionComponent)
    { }

    void Click() override
    {
        *FActionComponent = this;
        // The field is cleared on both ways out. Left set after a failed export, it would lend
        // this button's format to a later run of the action that no button started. The exception
        // itself goes on to the caller.
        try {
            TBarLargeButton::Click();
        } catch (...) {
            *FActionComponent = nullptr;
            throw;
        }
        *FActionComponent = nullptr;
    }

private:
    QPointer<TBarItem> *FActionComponent;
};

namespace {

// An item counts only when its visibility is ivAlways. A bar without links gives false, so the
// callers hide it.
bool HasVisibleItem(const TBar *ABar)
{
    for (int i = 0; i < ABar->ItemLinks().Count(); ++i)
        if (ABar->ItemLinks().Item(i)->Visible() == ivAlways)
            return true;
    return false;
}

} // namespace

TfrmGridViewBase::TfrmGridViewBase(QWidget *AParent) : TfrmBarManagerBase(AParent)
{
    // The window is marked as loading until all its parts exist. The matching call with false is
    // the constructor's last statement, so new set-up code belongs between the two.
    SetComponentLoading(this, true);
    TBarManager *bars = BarManager();

    barActions = bars->AddBar(QStringLiteral("Actions"), QStringLiteral("barActions"));
    barActions->SetLargeItems(true);
    barlbActionsSelectMultiple = new TBarLargeButton(bars);
    barlbActionsSelectMultiple->setObjectName(QStringLiteral("barlbActionsSelectMultiple"));
    barlbActionsSelectMultiple->SetCaption(QStringLiteral("Select Multiple"));
    barlbActionsSelectMultiple->SetButtonStyle(bsChecked);
    barActions->ItemLinks().Add(barlbActionsSelectMultiple);

    actExport = new TAction(this);
    actExport->setObjectName(QStringLiteral("actExport"));
    actExport->SetCaption(QStringLiteral("Export"));
    actExport->SetOnExecute([this] { actExportExecute(); }, this);
    barExport = bars->AddBar(QStringLiteral("Export"), QStringLiteral("barExport"));
    barExport->SetLargeItems(true);
    barsiExport = new TBarSubItem(bars);
    barsiExport->setObjectName(QStringLiteral("barsiExport"));
    barsiExport->SetCaption(QStringLiteral("Export"));
    barExport->ItemLinks().Add(barsiExport);
    static const struct {
        const char *Name;
        const char *Caption;
    } exports[] = {
        {"barlbExportXLSX", "Export to XLSX"},
        {"barlbExportXLS", "Export to XLS"},
        {"barlbExportXML", "Export to XML"},
        {"barlbExportTXT", "Export to TXT"},
        {"barlbExportHTML", "Export to HTML"},
    };
    // FExportButtons and this table are both indexed by kind. A new export kind stops the build
    // here until the table has a row for it.
    static_assert(std::size(exports) == GridExportKindCount);
    for (int kind = 0; kind < GridExportKindCount; ++kind) {
        auto *button = new TExportButton(bars, &FExportActionComponent);
        button->setObjectName(QLatin1String(exports[kind].Name));
        button->SetAction(actExport);
        // The action gives every button its own state; the caption and tag are the button's.
        button->SetCaption(QLatin1String(exports[kind].Caption));
        // The tag is the kind that actExportExecute passes to ExportGridToFile, so the rows must
        // stand in the order of the kinds: barlbExportXML is row 2 and gets tag 2.
        button->SetTag(kind);
        barsiExport->ItemLinks().Add(button);
        FExportButtons[kind] = button;
    }

    barViewOptions = bars->AddBar(QStringLiteral("View Options"), QStringLiteral("barViewOptions"));
    barViewOptions->SetLargeItems(true);
    barsiViewOptionsFilters = new TBarSubItem(bars);
    barsiViewOptionsFilters->setObjectName(QStringLiteral("barsiViewOptionsFilters"));
    barsiViewOptionsFilters->SetCaption(QStringLiteral("Filters"));
    barViewOptions->ItemLinks().Add(barsiViewOptionsFilters);
    barsiViewOptionsReports = new TBarSubItem(bars);
    barsiViewOptionsReports->setObjectName(QStringLiteral("barsiViewOptionsReports"));
    barsiViewOptionsReports->SetCaption(QStringLiteral("Reports"));
    barViewOptions->ItemLinks().Add(barsiViewOptionsReports);

    // The ribbon's own commands draw theme pictures: 32 px on the large items, 16 px in their menus.
    SetThemeGlyph(barlbActionsSelectMultiple, QStringLiteral("edit-select-all"), 32);
    SetThemeGlyph(barsiExport, QStringLiteral("document-export"), 32);
    SetThemeGlyph(barsiViewOptionsFilters, QStringLiteral("view-filter"), 32);
    SetThemeGlyph(barsiViewOptionsReports, QStringLiteral("view-statistics"), 32);
    static const char *const exportIcons[]
        = {"x-office-spreadsheet", "x-office-spreadsheet", "text-xml", "text-plain", "text-html"};
    // The icons are picked by the same kind index as the buttons, so the two lists have to keep
    // the same order and length.
    static_assert(std::size(exportIcons) == GridExportKindCount);
    for (int kind = 0; kind < GridExportKindCount; ++kind)
        SetThemeGlyph(FExportButtons[kind], QLatin1String(exportIcons[kind]), 16);

    // Actions, Export and View Options come before the base's System group.
    RibbonTab()->InsertGroup(0, barActions);
    // Positions 0, 1 and 2 are filled in rising order, so each insertion lands behind the one
    // before and pushes the groups already on the tab to the right.
    RibbonTab()->InsertGroup(1, barExport);
    RibbonTab()->InsertGroup(2, barViewOptions);

    lcMain = new QVBoxLayout(ContentPanel());
    lcMain->setContentsMargins(0, 0, 0, 0);
    lgDescription = new QFrame(ContentPanel());
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    lcMain->addWidget(lgDescription);
    lgFrame = new QWidget(ContentPanel());
    lgFrame->setObjectName(QStringLiteral("lgFrame"));
    liFrame = new QVBoxLayout(lgFrame);
    liFrame->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the spare height to the frame area; the description panel has stretch 0 and
    // takes what it needs.
    lcMain->addWidget(lgFrame, 1);

    FSynchronizer = std::make_unique<TStdWinSynchronizer>(QStringLiteral("FormGridViewBase"));
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);
    SetComponentLoading(this, false);
}

TfrmGridViewBase::~TfrmGridViewBase()
{
    // From here on the frame finds its owner not ready and calls nothing back.
    SetComponentDestroying(this);
    // The panel was built on lgDescription, so it is released before the base destructors take the
    // widgets down.
    FInfoPanel.reset();
}

TfraCheckedGridViewFrame *TfrmGridViewBase::Frame() const
{
    return const_cast<TfrmGridViewBase *>(this)->GetFrameGridView();
}

TfraCheckedGridViewFrame *TfrmGridViewBase::RequireFrame(const char *AMethod)
{
    TfraCheckedGridViewFrame *frame = GetFrameGridView();
    // The method name goes into the text, so a missing override shows which call needed the frame,
    // for example "Error in TfrmGridViewBase.UpdateAllControls."
    if (!frame)
        throw Exception(QStringLiteral("Error in TfrmGridViewBase.%1. Function GetFrameGridView not overridden.")
                            .arg(QLatin1String(AMethod)));
    return frame;
}

TBarMenuReportManager *TfrmGridViewBase::GetBarReportManager()
{
    // The cast gives null both when there is no manager and when a descendant answers one of
    // another type, so callers need a single test.
    return dynamic_cast<TBarMenuReportManager *>(GetBarMenuManager());
}

TBarMenuManager *TfrmGridViewBase::GetBarMenuManager()
{
    TfraCheckedGridViewFrame *frame = GetFrameGridView();
    return frame ? frame->GetBarReportManager() : nullptr;
}

void TfrmGridViewBase::InitializeForm()
{
    FormCreate();
    TfrmBarManagerBase::InitializeForm();
}

void TfrmGridViewBase::FormCreate()
{
    if (FFormCreated)
        return;
    // Set before the work starts, so a second InitializeForm, even one made from inside the
    // binding, does not bind the frame twice.
    FFormCreated = true;
    if (TBarMenuReportManager *reports = GetBarReportManager()) {
        reports->SetFiltersBar(barViewOptions);
        reports->SetFiltersBarSubItem(barsiViewOptionsFilters);
        reports->SetReportsBarSubItem(barsiViewOptionsReports);
        // The name is handed over here once. A descendant has to set FReportFormName before
        // InitializeForm; a later change is not passed on by this class.
        reports->SetReportFormName(FReportFormName);
    }
    if (TfraCheckedGridViewFrame *frame = GetFrameGridView()) {
        frame->SetFrameOwnerReady([this] { return IsFormReady(); });
        frame->SetFrameOwnerUAC(
            TProcedureOfObject(static_cast<TfrmBarManagerBase *>(this), &TfrmBarManagerBase::FireUpdateAllControls));
        // The frame first takes its mode from the button's Down state and then installs its own
        // click handler on the button.
        frame->SetCheckedModeButton(barlbActionsSelectMultiple);
    }
}

void TfrmGridViewBase::SetupSelectMultiple(const QString &ACaption, int AImageIndex, int ALargeImageIndex)
{
    TfraCheckedGridViewFrame *frame = RequireFrame("SetupSelectMultiple");
    barlbActionsSelectMultiple->SetCaption(ACaption);
    barlbActionsSelectMultiple->SetImageIndex(AImageIndex);
    barlbActionsSelectMultiple->SetLargeImageIndex(ALargeImageIndex);
    frame->SetPopupMenuItemImageIndexCheckedMode(AImageIndex);
    frame->SetPopupMenuItemCaptionCheckedMode(TStdStringCutter::ToSentenceCase(ACaption, true));
}

void TfrmGridViewBase::HideSelectMultiple()
{
    TfraCheckedGridViewFrame *frame = RequireFrame("HideSelectMultiple");
    barlbActionsSelectMultiple->SetVisible(ivNever);
    // The button is hidden before the test, otherwise it would count itself and the bar would
    // stay.
    if (!HasVisibleItem(barActions))
        barActions->SetVisible(false);
    // The second false keeps the mode change silent: no mode event and no update pass. Disabling
    // the popup item afterwards also disables the ribbon button, so the mode cannot be switched on
    // again from either.
    frame->SetCheckedMode(false, false);
    frame->SetPopupMenuItemEnabledCheckedMode(false);
}

void TfrmGridViewBase::HideViewOptionsReports()
{
    barsiViewOptionsReports->SetVisible(ivNever);
    if (!HasVisibleItem(barViewOptions))
        barViewOptions->SetVisible(false);
}

bool TfrmGridViewBase::UpdateAllControls()
{
    const bool result = TfrmBarManagerBase::UpdateAllControls();
    if (!result)
        return false;
    // The frame is demanded after the base's pass has succeeded, so a window whose pass is refused
    // does not raise for a missing frame.
    TfraCheckedGridViewFrame *frame = RequireFrame("UpdateAllControls");
    const bool ready = IsFormReady();
    barlbActionsSelectMultiple->SetEnabled(ready);
    barsiViewOptionsFilters->SetEnabled(ready);
    barsiViewOptionsReports->SetEnabled(ready);
    barsiExport->SetEnabled(ready);
    actExport->setEnabled(ready);
    frame->FireUpdateAllControls();
    return result;
}

void TfrmGridViewBase::SetActiveControl()
{
    if (TfraCheckedGridViewFrame *frame = GetFrameGridView())
        frame->SetActiveControl(this);
}

void TfrmGridViewBase::SaveLayout()
{
    TfrmBarManagerBase::SaveLayout();
    if (TfraCheckedGridViewFrame *frame = GetFrameGridView())
        frame->SaveGridLayout(false);
}

void TfrmGridViewBase::LoadInternal()
{
    // Held in a named variable so that it lasts until Reload has returned or thrown; an unnamed
    // result would end at once.
    const auto hourglass = TVdcMainForm::AutoHourglass();
    if (TfraCheckedGridViewFrame *frame = GetFrameGridView())
        frame->Reload();
}

bool TfrmGridViewBase::IsLoading() const
{
    // The frame is asked only when the base says it is loading. If the base says true and the
    // frame is idle, the answer is false; if the base says false, the frame has no say.
    const bool loading = TfrmBarManagerBase::IsLoading();
    const TfraCheckedGridViewFrame *frame = loading ? Frame() : nullptr;
    return frame ? frame->IsFrameLoading() : loading;
}

bool TfrmGridViewBase::IsFormLoaded() const
{
    // The counterpart of IsLoading: a loaded window whose frame is still busy answers false, and
    // without a frame the base's answer stands.
    const bool loaded = TfrmBarManagerBase::IsFormLoaded();
    const TfraCheckedGridViewFrame *frame = loaded ? Frame() : nullptr;
    return frame ? !frame->IsFrameLoading() : loaded;
}

void TfrmGridViewBase::actExportExecute()
{
    TfraCheckedGridViewFrame *frame = GetFrameGridView();
    // Without a recorded button there is no tag and so no format to choose, and a run of the
    // action from elsewhere does nothing.
    if (!FExportActionComponent || !frame)
        return;
    ExportGridToFile(int(FExportActionComponent->Tag()), frame->GetGrid(), windowTitle());
}

void RegisterGridViewBaseBehavior()
{
    // No settings of its own: registering makes list windows get the program's font.
    TVdcMainForm::RegisterStandardFormBehavior<TfrmGridViewBase>([](QWidget *) {});
}

} // namespace bcv
