// The base of every window that lists one kind of record: a ribbon window with an information panel
// on top and one grid frame filling the rest, whose ribbon offers Select Multiple, Export and the
// frame's Filters and Reports menus, and which leaves loading, layouts and focus to the frame.
#pragma once

#include "gui/frmBarManagerBase.h"

#include <QPointer>
#include <QString>
#include <memory>

class QFrame;
class QVBoxLayout;

namespace bcv {

class TBarItem;
class TBarMenuReportManager;
class TBarSubItem;
class TfraCheckedGridViewFrame;
class TInfoPanel;

/// A list window. Descendants create their grid frame in their constructor, place it in lgFrame
/// (layout liFrame) and answer it from GetFrameGridView; InitializeForm then binds the frame to the
/// ribbon (readiness, update pass, Select Multiple, Filters, Reports) before the window's own
/// initialisation. Main thread. The window owns its panel and bar items; the frame is the descendant's.
/// SetupSelectMultiple, HideSelectMultiple and the update pass raise bcv::Exception when
/// GetFrameGridView gives none; export errors pass to the command error handler.
class TfrmGridViewBase : public TfrmBarManagerBase
{
    Q_OBJECT

public:
    explicit TfrmGridViewBase(QWidget *AParent = nullptr);
    ~TfrmGridViewBase() override;

    /// The window's grid frame; none in the base.
    virtual TfraCheckedGridViewFrame *GetFrameGridView() { return nullptr; }
    /// The window's bar-menu manager when it is a report manager, otherwise none.
    TBarMenuReportManager *GetBarReportManager();
    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    const QString &ReportFormName() const { return FReportFormName; }

    /// Binds the grid frame and the report manager to the ribbon, once, then initialises the window.
    void InitializeForm() override;
    /// The caption and images of the Select Multiple button; the frame's popup item takes the image
    /// and the caption in sentence case.
    void SetupSelectMultiple(const QString &ACaption, int AImageIndex, int ALargeImageIndex);
    /// Hides Select Multiple (and the Actions bar when nothing else of it shows) and switches the
    /// frame's checked mode off for good.
    void HideSelectMultiple();
    /// Hides the Reports menu (and the View Options bar when nothing else of it shows).
    void HideViewOptionsReports();

    /// False when the base's pass is; otherwise enables Select Multiple, Filters, Reports and Export
    /// exactly when the window is ready and updates the frame.
    bool UpdateAllControls() override;
    void SetActiveControl() override;
    /// The base's layouts, then the grid's (not forced).
    void SaveLayout() override;
    /// The frame's Reload with the hourglass shown.
    void LoadInternal() override;
    /// While the base loads, the frame's loading decides.
    bool IsLoading() const override;
    /// Loaded only while the frame is not loading.
    bool IsFormLoaded() const override;
    /// The grid frame's report manager; none without a frame.
    TBarMenuManager *GetBarMenuManager() override;

    TBar *ActionsBar() const { return barActions; }
    TBar *ExportBar() const { return barExport; }
    TBar *ViewOptionsBar() const { return barViewOptions; }
    TBarLargeButton *SelectMultipleButton() const { return barlbActionsSelectMultiple; }
    TBarSubItem *ExportSubItem() const { return barsiExport; }
    /// The export buttons in tag order: XLSX, XLS, XML, TXT, HTML.
    TBarLargeButton *ExportButton(int AKind) const { return FExportButtons[AKind]; }
    TAction *ExportAction() const { return actExport; }
    TBarSubItem *FiltersSubItem() const { return barsiViewOptionsFilters; }
    TBarSubItem *ReportsSubItem() const { return barsiViewOptionsReports; }

protected:
    /// The frame found through a const member (IsLoading and IsFormLoaded are const in the base).
    TfraCheckedGridViewFrame *Frame() const;
    /// The name under which the window's saved reports are stored; set by the descendant.
    QString FReportFormName;
    /// Kept for descendants.
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    QVBoxLayout *lcMain;
    QFrame *lgDescription;
    QWidget *lgFrame;
    QVBoxLayout *liFrame;

private:
    class TExportButton;
    void FormCreate();
    void actExportExecute();
    TfraCheckedGridViewFrame *RequireFrame(const char *AMethod);

    std::unique_ptr<TInfoPanel> FInfoPanel;
    TBar *barActions;
    TBarLargeButton *barlbActionsSelectMultiple;
    TBar *barExport;
    TBarSubItem *barsiExport;
    TBarLargeButton *FExportButtons[5];
    TAction *actExport;
    TBar *barViewOptions;
    TBarSubItem *barsiViewOptionsFilters;
    TBarSubItem *barsiViewOptionsReports;
    /// The export button being clicked while actExport runs.
    QPointer<TBarItem> FExportActionComponent;
    bool FFormCreated = false;
};

/// Registers the standard behaviour of list windows (none of its own: the font adjustment). Main
/// thread, at start-up after RegisterGuiFoundation; once.
void RegisterGridViewBaseBehavior();

} // namespace bcv
