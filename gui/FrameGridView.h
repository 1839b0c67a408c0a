// The frame behind every list: one grid with its table view, the grid's popup menu and the filter-bar
// and report manager; its owner fills the rows when the frame asks it to reload. This is the part the
// list windows rely on; columns, layouts, search and row operations build on it.
#pragma once

#include "gui/VdcFraBase.h"

#include <functional>
#include <memory>

class QTreeView;

namespace bcv {

class TBarManager;
class TBarMenuReportManager;
class TBarSubItem;
class TGridTableView;

/// A grid frame. Its owner installs the reload handler and fills the grid between BeginLoadingFrame
/// and EndLoadingFrame when it is called. Main thread; owned by its Qt parent; owns its grid, table
/// view, bar manager and report manager. Exceptions of the reload handler pass to the caller of Reload.
class TfraGridViewFrame : public TfraBase
{
    Q_OBJECT

public:
    /// Refills the grid; the sender is the frame's Reload command, or none when code reloads.
    using TGridViewFrameReloadEventHandler = std::function<void(QObject *ASender)>;

    explicit TfraGridViewFrame(QWidget *AOwner = nullptr);
    ~TfraGridViewFrame() override;

    QTreeView *GetGrid() const { return grGrid; }
    TGridTableView *GetTableView() const { return grtvGridView; }
    /// The filter bar and saved reports of the grid; owned by the frame.
    TBarMenuReportManager *GetBarReportManager() const { return FBarReportManager.get(); }
    /// The bar manager of the frame's own commands and its popup menu.
    TBarManager *BarManager() const { return bmGridView; }
    /// The grid's context menu; opening it runs its OnPopup first.
    TBarSubItem *PopupMenu() const { return barpmGridView; }

    void SetOnReload(TGridViewFrameReloadEventHandler AHandler) { FOnReload = std::move(AHandler); }
    /// True while the reload handler runs.
    bool IsReloading() const { return FLoading; }
    /// Runs the reload handler unless one runs already; nothing without a handler.
    void Reload() override;
    /// Stores the grid's layout for the user. AForceSave stores also an empty grid's layout. The
    /// per-user layout store is not part of this frame yet, so nothing is stored here; descendants and
    /// the layout manager complete it.
    virtual void SaveGridLayout(bool AForceSave) { }
    /// Whether the rows are chosen by a check column; false here.
    virtual bool IsCheckedMode() const { return false; }

    /// Focuses the grid, once, when the form lets it.
    void SetActiveControl(QWidget *AForm) override;
    /// Also the report manager's parent form.
    void SetParentForm(QWidget *AParentForm) override;

protected:
    /// Calls the reload handler with the sender unless it runs already; the running mark is cleared
    /// also when the handler fails.
    void ReloadData(QObject *ASender);

    QTreeView *grGrid;
    TGridTableView *grtvGridView;
    TBarManager *bmGridView;
    TBarSubItem *barpmGridView;

private:
    void GridContextMenu(const QPoint &APos);

    std::unique_ptr<TBarMenuReportManager> FBarReportManager;
    TGridViewFrameReloadEventHandler FOnReload;
    bool FLoading = false;
};

} // namespace bcv
