// The project template combo of the template, project and client-import screens, and the project
// template filter of grid filter bars, both over the project templates cache.
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ComboBoxView.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"

namespace bcv {

class TComboBoxView_ProjectTemplate;

/// The templates by name (case ignored) with their ids: not deleted, not the excluded one, disabled ones
/// only when asked, recurrent ones only when asked. Built on the main thread once the cache has loaded.
/// Owned by its view.
class TInputControlData_ProjectTemplate : public TInputControlData
{
public:
    explicit TInputControlData_ProjectTemplate(TControlTarget AControlTarget = ctSelectControl);

    static TComboBoxView_ProjectTemplate *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);

    void SetExcludeProjectTemplateID(qint64 AID) { FExcludeProjectTemplateID = AID; }
    void SetIsShowDisabled(bool AValue) { FIsShowDisabled = AValue; }
    void SetIsShowRecurrent(bool AValue) { FIsShowRecurrent = AValue; }

    void AddListItems() override;
    bool LaunchBuildThread(TControlView *AControlView) override;

private:
    qint64 FExcludeProjectTemplateID = -1;
    bool FIsShowDisabled = false;
    bool FIsShowRecurrent = false;
};

/// Owned by its manager; main thread. The setters apply to the next build.
class TComboBoxView_ProjectTemplate : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
    void SetExcludeProjectTemplateID(qint64 AID);
    void SetIsShowDisabled(bool AValue);
    void SetIsShowRecurrent(bool AValue);

private:
    TInputControlData_ProjectTemplate *Data() const;
};

/// The templates of the filter menu: every template that is not disabled, by name.
class TControlData_ProjectTemplate : public TCacheBoundData<TControlData, TDBC_ProjectTemplates>
{
public:
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Project Templates --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
    bool AcceptRecord(const TSQL_Fields *ARecord) override;
};

/// The project template filter (type 6), captioned "Project template"; a visible view with a filter id
/// lists the templates.
class TBarMenuFilterView_ProjectTemplate : public TBarMenuFilterView_ProjectTemplateID
{
public:
    TBarMenuFilterView_ProjectTemplate(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    static TBarMenuFilterView_ProjectTemplate *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, qint64 AValueDefault, qint64 AValue,
        const QString &AAllItemsText);
    static TBarMenuFilterView_ProjectTemplate *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_ProjectTemplate *AddHidden(TBarMenuFilterManager *ABarManager);
};

/// Registers the filter class for type 6. Once at start-up.
void RegisterProjectTemplateFilterView();

} // namespace bcv
