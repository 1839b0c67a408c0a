/*
 * Keeps the saved reports of one grid and the Reports menu that offers them. A report is two
 * blobs, the grid layout and the filter values: SaveReportClick writes both through FGridSaver and
 * the filter manager, and SetReportID reads them back through FGridLoader. Applying the first
 * report sets aside the view the user had, and ResetReportClick restores it. Grid signals and
 * FilterChanged drop the current report when the view changes, while FIsLoadingReport and the
 * report lock keep the code's own changes from counting as the user's. Saver, loader and grid view
 * must be set before SetReportID has any effect.
 */
#include "gui/grids/BarMenuReportManager.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/Format.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "gui/grids/ClassVDC_GuiReport.h"

namespace bcv {

namespace {

/// From this schema version on the database keeps saved reports.
constexpr int kFirstReportsTablesVersion = 175;

const QString NotAvailableHint = QStringLiteral("\u201C%1\u201D is not available in this version of Brindlecove.");

/// A stream's bytes as a blob value; Null for none.
Variant BlobOf(QBuffer *AStream)
{
    // Starts as Null so that a view part that was not written is stored as Null, which StreamOf
    // turns back into no stream.
    Variant value = Variant::Null();
    if (AStream)
        SaveStreamToBlobVariant(*AStream, value);
    return value;
}

/// A new stream holding the blob's bytes; none for Null.
std::unique_ptr<QBuffer> StreamOf(const Variant &ABlob)
{
    if (ABlob.IsEmptyOrNull())
        return nullptr;
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    CopyFromBlobVariantToStream(ABlob, *stream);
    // Copying leaves the position behind the last byte; without the rewind a reader would find
    // nothing.
    stream->seek(0);
    return stream;
}

/// Holds the filter manager's loading for a scope: the filter change fires once, at the end.
struct TLoadingFilters {
    TBarMenuFilterManager *Manager;
    explicit TLoadingFilters(TBarMenuFilterManager *AManager) : Manager(AManager) { Manager->BeginLoadingFilters(); }
    // Runs on an exception too, so a failed load cannot leave the filters held.
    ~TLoadingFilters() { Manager->EndLoadingFilters(false); }
};

/// Holds a report lock for a scope.
struct TReportLock {
    TBarMenuReportManager *Manager;
    explicit TReportLock(TBarMenuReportManager *AManager) : Manager(AManager) { Manager->LockReport(); }
    ~TReportLock() { Manager->UnlockReport(); }
};

} // namespace

TGuiReportHooks &GuiReportHooks()
{
    // Built on the first call and kept until the program ends. Callers fetch the hooks again at
    // each use, so windows registered after a menu was filled are still found.
    static TGuiReportHooks hooks;
    return hooks;
}

bool ShowFormCreateGUIReport(const QString &AReportFormName, const Variant &AGridView, const Variant &AFilters,
    QString &AReportName, qint64 &AReportID)
{
    AReportName.clear();
    AReportID = 0;
    const TGuiReportHooks &hooks = GuiReportHooks();
    return hooks.CreateReport && hooks.CreateReport(AReportFormName, AGridView, AFilters, AReportName, AReportID);
}

int GuiReportsTablesVersion()
{
    // Without a factory the answer is 0, which is below the first version with reports and so
    // hides the menu.
    TDBC_Factory *factory = ValueDescriptorFactory();
    return factory ? factory->TablesVersionDB() : 0;
}

// ---- TBarMenuReportManager --------------------------------------------------------------------------

TBarMenuReportManager::TBarMenuReportManager(TStdWinSynchronizer *ASynchronizer) : TBarMenuFilterManager(ASynchronizer)
{ }

// The bar items belong to the bar manager and can outlive this object, so their handlers, which
// point here, are taken off. The guarded pointers read as null for items already gone. The grid
// signals go first for the same reason: their lambda captures this object.
TBarMenuReportManager::~TBarMenuReportManager()
{
    UnhookGridView();
    if (FReportsBarSubItem)
        FReportsBarSubItem->SetOnPopup(TNotifyEvent());
    for (TBarButton *button :
        {FBarButtonReportsReset.data(), FBarButtonReportsSave.data(), FBarButtonReportsShow.data()})
        if (button)
            button->SetOnClick(TNotifyEvent());
}

void TBarMenuReportManager::SetReportFormName(const QString &AReportFormName)
{
    // The name is the key of the reports: saver, loader, create dialog and reports list all
    // receive it.
    FReportFormName = AReportFormName;
    if (FGuiReportsMenuView)
        FGuiReportsMenuView->SetReportFormName(AReportFormName);
}

void TBarMenuReportManager::SetReportsBarSubItem(TBarSubItem *AReportsBarSubItem)
{
    // A null menu is ignored, so the menu given before stays in use.
    if (!AReportsBarSubItem)
        return;
    // Version 174 hides the menu and 175 fills it. The hidden menu is not remembered, so the
    // commands have no buttons and ReportsBarSubItem stays as it was.
    if (GuiReportsTablesVersion() < kFirstReportsTablesVersion) {
        AReportsBarSubItem->SetVisible(ivNever);
        return;
    }
    // The bar manager's reset hooks are the filters menu's business: they put back only that menu.
    if (FReportsBarSubItem && FReportsBarSubItem != AReportsBarSubItem)
        FReportsBarSubItem->SetOnPopup(TNotifyEvent());
    FReportsBarSubItem = AReportsBarSubItem;
    TBarManager *barManager = AReportsBarSubItem->BarManager();
    // BeginUpdate and EndUpdate must pair up, so the catch block ends the update before it passes
    // the exception on.
    barManager->BeginUpdate();
    try {
        // Emptied first, so that giving the same menu again does not list the commands twice.
        ClearAllSubItems(AReportsBarSubItem);
        FBarButtonReportsReset = CreateBarButton(AReportsBarSubItem, QStringLiteral("Reset report"), QString(),
            bsDefault, 0, false, 0, TNotifyEvent(this, &TBarMenuReportManager::ResetReportClick), -1, -1);
        FBarButtonReportsSave = CreateBarButton(AReportsBarSubItem, QStringLiteral("Save this view as a new report..."),
            QString(), bsDefault, 0, false, 0, TNotifyEvent(this, &TBarMenuReportManager::SaveReportClick), -1, -1);
        FBarButtonReportsShow = CreateBarButton(AReportsBarSubItem, QStringLiteral("Edit reports..."), QString(),
            bsDefault, 0, false, 0, TNotifyEvent(this, &TBarMenuReportManager::EditReportsClick), -1, -1);
        FReportsBarSeparator = CreateBarSeparator(AReportsBarSubItem);
        AReportsBarSubItem->SetOnPopup(TNotifyEvent(this, &TBarMenuReportManager::ReportsSubItemPopup));
        // Linked once; a menu given later reuses the same view of saved reports.
        if (!FGuiReportsMenuView)
            FGuiReportsMenuView = TBarMenuView_GuiReport::Link(this);
        UpdateCommandStates();
    } catch (...) {
        barManager->EndUpdate();
        throw;
    }
    barManager->EndUpdate();
}

void TBarMenuReportManager::SetGridLoader(TGridLoader ALoader)
{
    // Setting the loader is also the moment to connect to the grid. A grid view that is set or
    // replaced later is picked up by SetReportID, which hooks again.
    FGridLoader = std::move(ALoader);
    HookGridView();
}

void TBarMenuReportManager::UpdateCommandStates()
{
    const TGuiReportHooks &hooks = GuiReportHooks();
    // A command without its window is disabled and its hint says why; an available one gets an
    // empty hint, which clears an earlier explanation.
    const auto offer = [](TBarButton *AButton, bool AAvailable) {
        if (!AButton)
            return;
        AButton->SetEnabled(AAvailable);
        AButton->SetHint(AAvailable ? QString() : NotAvailableHint.arg(AButton->Caption()));
    };
    if (FBarButtonReportsReset)
        FBarButtonReportsReset->SetEnabled(HasCurrentReport());
    offer(FBarButtonReportsSave, bool(hooks.CreateReport));
    offer(FBarButtonReportsShow, bool(hooks.ViewReports));
}

void TBarMenuReportManager::ReportsSubItemPopup(QObject *)
{
    TBarManager *barManager = FReportsBarSubItem ? FReportsBarSubItem->BarManager() : nullptr;
    if (!barManager)
        return;
    // The states and the list of saved reports are worked out at each opening, since reports,
    // hooks and the current report can change while the menu is closed.
    barManager->BeginUpdate();
    try {
        UpdateCommandStates();
        if (FGuiReportsMenuView)
            FGuiReportsMenuView->Build();
    } catch (...) {
        barManager->EndUpdate();
        throw;
    }
    barManager->EndUpdate();
}

// Id and name are compared separately. FOnReportChange follows the name alone, and by then the new
// id is already stored, so a handler reads a matching pair. Two reports of the same name with ids
// 5 and 6 switch without that event, but still count as a change for AFireUpdate.
void TBarMenuReportManager::SetCurrentReport(const QString &AReportName, bool AFireUpdate, qint64 AReportID)
{
    bool changed = false;
    if (FReportID != AReportID) {
        FReportID = AReportID;
        changed = true;
    }
    if (FReportName != AReportName) {
        FReportName = AReportName;
        changed = true;
        if (FOnReportChange)
            FOnReportChange(this);
    }
    if (changed && AFireUpdate)
        FireUpdateAllControls();
}

void TBarMenuReportManager::ResetReport()
{
    SetCurrentReport(QString(), false, -1);
    // Fired even when no report was current, unlike the update in SetCurrentReport, which needs a
    // change.
    FireUpdateAllControls();
}

void TBarMenuReportManager::LockReport()
{
    ++FReportLockCount;
}

void TBarMenuReportManager::UnlockReport()
{
    // A surplus unlock is ignored, so the count cannot go below zero and defeat the next lock.
    if (FReportLockCount > 0)
        --FReportLockCount;
}

QString TBarMenuReportManager::GetReportDescription() const
{
    if (FReportName.isEmpty())
        return QString();
    return Format(QStringLiteral("You are viewing report \"%0:s\"."), {FReportName});
}

void TBarMenuReportManager::RaiseIfNoGridView() const
{
    if (!GridView())
        throw Exception(QStringLiteral("Filters controls not initialized. Set property Grid or Frame."));
}

void TBarMenuReportManager::HookGridView()
{
    TGridTableView *view = GridView();
    // Hooking the same view again does nothing, so callers may call this freely without doubling
    // the connections.
    if (view == FHookedGridView)
        return;
    UnhookGridView();
    FHookedGridView = view;
    if (!view)
        return;
    // The view is the context object, so Qt drops the connections when the view is destroyed;
    // UnhookGridView covers the case where this object goes first.
    const auto changed = [this] { GridViewReportChanged(); };
    FReportConnections = {
        QObject::connect(view, &TGridTableView::SortingChanged, view, changed),
        QObject::connect(view, &TGridTableView::GroupingChanged, view, changed),
        QObject::connect(&view->Filter(), &TGridFilterCriteria::Changed, view, changed),
    };
}

void TBarMenuReportManager::UnhookGridView()
{
    for (const QMetaObject::Connection &connection : std::as_const(FReportConnections))
        QObject::disconnect(connection);
    FReportConnections.clear();
    FHookedGridView = nullptr;
}

void TBarMenuReportManager::GridViewReportChanged()
{
    // Column sizes and positions do not leave a report; sorting, grouping and the filter do.
    if (FReportLockCount == 0 && !FIsLoadingReport && HasCurrentReport())
        ResetReport();
}

void TBarMenuReportManager::FilterChanged(TBarMenuFilterView *AView)
{
    TBarMenuFilterManager::FilterChanged(AView);
    // The report lock is not consulted here: it covers the grid's signals, while this call comes
    // from the filter bar. During SetReportID the loading flag keeps the report.
    if (!FIsLoadingReport && HasCurrentReport())
        ResetReport();
}

void TBarMenuReportManager::SaveView(std::unique_ptr<QBuffer> &AGrid, std::unique_ptr<QBuffer> &AFilters)
{
    // Taking filters out for the save and putting them back is no change of the view.
    TReportLock lock(this);
    // FGridSaver is called without a test, and an empty one would throw, so both paths to this
    // method check it first.
    FGridSaver(AGrid, FReportFormName);
    SaveFiltersToStream(AFilters);
}

void TBarMenuReportManager::StoreBaseView()
{
    SaveView(FStreamStoredGrid, FStreamStoredFilters);
}

void TBarMenuReportManager::SaveReportClick(QObject *)
{
    RaiseIfNoGridView();
    if (!FGridSaver)
        return;
    Variant grid, filters;
    // With a report current the view goes into local streams, because the stored base view must
    // survive for "Reset report". Without one, the view being saved is itself the base view.
    if (HasCurrentReport()) {
        std::unique_ptr<QBuffer> gridStream, filtersStream;
        SaveView(gridStream, filtersStream);
        grid = BlobOf(gridStream.get());
        filters = BlobOf(filtersStream.get());
    } else {
        StoreBaseView();
        grid = BlobOf(FStreamStoredGrid.get());
        filters = BlobOf(FStreamStoredFilters.get());
    }
    QString name;
    qint64 id = 0;
    if (ShowFormCreateGUIReport(FReportFormName, grid, filters, name, id))
        SetCurrentReport(name, true, id);
}

void TBarMenuReportManager::SetReportID(qint64 AReportID)
{
    if (!GridView() || !FGridLoader || !FGridSaver)
        return;
    HookGridView();
    // Going from report 5 to report 6 skips this, so the base stays the view from before report 5.
    if (!HasCurrentReport())
        StoreBaseView();
    std::unique_ptr<TDBC_Record> row = ValueDescriptorCache<TDBC_GuiReports>()->CreateDatabaseRecord();
    auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
    report.SetIdentityValue(AReportID);
    report.ExecSelect();
    // A report without a version is handed to the loader as version 0.
    const Variant version = report.TryValueByName(QStringLiteral("REPORT_VERSION"), Variant::Null());

    // The flag is raised before the filters are held and lowered after they are released. The
    // filter change fired at that release therefore still sees it, on success and on failure
    // alike, and does not drop the report.
    FIsLoadingReport = true;
    try {
        TLoadingFilters loading(this);
        std::unique_ptr<QBuffer> grid = StreamOf(report.GetValueByName(QStringLiteral("REPORT_DATA_GRID_VIEW")));
        FGridLoader(grid.get(), version.IsEmptyOrNull() ? 0 : version.ToInt32(), FReportFormName);
        // Visible filters are cleared before the stored values are read; the other way round would
        // wipe them. Hidden filters keep their values.
        for (TBarMenuFilterView *view : Filters())
            if (!view->IsHidden())
                view->Reset();
        std::unique_ptr<QBuffer> filters = StreamOf(report.GetValueByName(QStringLiteral("REPORT_DATA_FILTERS")));
        LoadFiltersFromStream(filters.get());
        // Last step, so a failure before it leaves the previous id and name in place.
        SetCurrentReport(report.GetGuiReportName(), false, AReportID);
    } catch (...) {
        FIsLoadingReport = false;
        throw;
    }
    FIsLoadingReport = false;
}

void TBarMenuReportManager::ResetReportClick(QObject *)
{
    if (!FGridLoader)
        return;
    {
        // Released in reverse order: the report lock first, then the filters. A filter change
        // fired at that point may already drop the report, and the call after the block then finds
        // nothing left to change.
        TLoadingFilters loading(this);
        TReportLock lock(this);
        // An earlier save or reset leaves the position inside the stream, so it is rewound to let
        // the same base view be restored repeatedly.
        if (FStreamStoredGrid)
            FStreamStoredGrid->seek(0);
        // The base view was written by this running program, hence the current version and not one
        // read from a row.
        FGridLoader(FStreamStoredGrid.get(), CurrentReportVersion, FReportFormName);
        LoadFiltersFromStream(FStreamStoredFilters.get());
    }
    SetCurrentReport(QString(), false, -1);
}

void TBarMenuReportManager::EditReportsClick(QObject *)
{
    RaiseIfNoGridView();
    const TGuiReportHooks &hooks = GuiReportHooks();
    if (hooks.ViewReports)
        hooks.ViewReports(FReportFormName, hooks.CurrentUserID ? hooks.CurrentUserID() : 0);
}

} // namespace bcv
