// The grid of problem templates with their category, scope, solution and use, its create, edit and
// delete commands and the solve-problems menu of the focused template; kept current through the change
// log. Checked mode lets a window pick several templates.
#pragma once

#include "datacache/ClassYesNoStatus.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include <memory>

namespace bcv {

class TBarMenuFilterView_ProblemTemplateID;
class TBarMenuView_SolveProblemByProblemTemplate;
class TGridViewColumnDependencyDictionary;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TGridViewFrameDBCMT;
class TVdcActionView;
struct TSQL_SelectQueryBuilder;

/// Main thread. Reads and writes through the installed problem screens' workstation
/// (ProblemScreensContext); the filters it is given are borrowed.
class TfraProblemTemplates : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    /// The default column set of the problem templates grid in the column catalogue.
    static constexpr int kColumnGroup = 20;

    explicit TfraProblemTemplates(QWidget *AOwner = nullptr);
    ~TfraProblemTemplates() override;

    void SetFilter_DeletedStatus(TBarMenuFilterView_DeletedNonDeletedStatus *AFilter);
    void SetFilterValue_DeletedStatus(
        TDeletedNonDeletedStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilter_InternalOnly(TBarMenuFilterView_YesNoStatus *AFilter);
    void SetFilterValue_InternalOnly(
        TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    TBarMenuFilterView_YesNoStatus *GetFilter_InternalOnly() const { return f_InternalOnly; }
    /// Links the solve-problems menu of the focused template to the sub-item.
    void SetMenu_SolveProblem(TBarSubItem *ABarSubItem);
    bool UpdateAllControls() override;

    /// The grid's statement for the filters set and the database's schema version.
    void BuildProblemTemplatesQuery(TSQL_SelectQueryBuilder &ABuilder) const;
    static QString BuildProblemTemplatesSelectText(int ATablesVersion);
    /// The delete question of a template: its object words and, by the template's pending problems and
    /// triggers, the question and the Yes text; ANoText is "Do not delete this problem template.".
    static void BuildDeleteProblemTemplateQuestion(const QString &AProblemTemplateName, QString &AYesText,
        QString &AQuestion, QString &ANoText, int AProblemCount, int AProblemTriggerCount);

    TVdcActionView *CreateAction() const { return a_Create; }
    TGridViewFrameActionView *EditAction() const { return a_Edit; }
    TGridViewFrameActionView *DeleteAction() const { return a_Delete; }
    TBarMenuView_SolveProblemByProblemTemplate *SolveProblemMenu() const { return v_SolveProblemByProblemTemplate; }

private:
    void ReloadTemplates();
    qint64 RowTemplateID(int ARecordIndex) const;
    QString RowTemplateName(int ARecordIndex) const;

    TBarMenuFilterView_ProblemTemplateID *f_FocusedProblemTemplateID = nullptr;
    TBarMenuFilterView_DeletedNonDeletedStatus *f_DeletedStatus = nullptr;
    TBarMenuFilterView_YesNoStatus *f_InternalOnly = nullptr;
    std::unique_ptr<TGridViewColumnDependencyDictionary> FDependencies;
    std::unique_ptr<TGridViewFrameDBCMT> FProblemCategoryDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProblemTemplateDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FReloadDBCMT;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TVdcActionView *a_Create = nullptr;
    TGridViewFrameActionView *a_Edit = nullptr;
    TGridViewFrameActionView *a_Delete = nullptr;
    TBarMenuView_SolveProblemByProblemTemplate *v_SolveProblemByProblemTemplate = nullptr;
};

} // namespace bcv
