// The editor of one saved report: its name, owner, window and description, its deleted state, and a
// copy for another user; and the create and edit dialogs the Reports menus and the reports list open.
#pragma once

#include "foundation/core/Variant.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/widgets/ModalResult.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <memory>

class QPlainTextEdit;

namespace bcv {

class TBarMenuFilterManager;
class TBarMenuFilterView_ID;
class TBarMenuView_RecordStatus;
class TBarSubItem;
class TComboBoxEdit;
class TComboBoxView;
class TDBC_Factory;
class TDBC_GuiReportRecord;
class TDBC_Record;
class TTextEdit;
class TTextEditView;

/// What the report dialogs need of the program: the workstation, the session guard of the writes and
/// the logged-in user (0 for none).
struct TGuiReportDialogContext {
    TDBC_Factory *Factory = nullptr;
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
    std::function<qint64()> CurrentUserID;
};

/// Main thread. Created with the report id (0: a new report, whose values a default-value setter
/// fills), then InitializeForm, Load and ShowModal. Writes with the form as the broadcaster.
class TfrmEditGUIReport : public TfrmBarManagerInputBase
{
    Q_OBJECT
public:
    TfrmEditGUIReport(const TGuiReportDialogContext &AContext, qint64 AReportID, QWidget *AParent = nullptr);
    ~TfrmEditGUIReport() override;

    void SetActiveControl() override;
    bool Save() override;
    /// An empty name, or another report of the owner with the same window and name (live or deleted).
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    void WriteToLinkedObjects() override;
    void FormLoaded(bool AFirstLoad) override;

    TDBC_GuiReportRecord *ReportRecord() const;
    TTextEdit *ReportNameEdit() const { return edtReportName; }
    QPlainTextEdit *ReportDescriptionMemo() const { return memReportDescription; }
    TComboBoxEdit *UserComboBox() const { return cbxUser; }
    TTextEdit *ReportFormNameEdit() const { return edtReportFormName; }
    TBarMenuView_RecordStatus *ReportStatusView() const { return v_ReportStatus; }
    TVdcActionView *CopyToAnotherUserAction() const { return a_ReportsCopyToAnotherUser; }

private:
    void AllChange();
    void CopyToAnotherUser();

    TGuiReportDialogContext FContext;
    std::unique_ptr<TDBC_Record> FReportRecord;
    std::unique_ptr<TBarMenuFilterManager> FBarFilterManager;
    TBarMenuFilterView_ID *f_GuiReportID = nullptr;
    TTextEdit *edtReportName = nullptr;
    TComboBoxEdit *cbxUser = nullptr;
    TTextEdit *edtReportFormName = nullptr;
    QPlainTextEdit *memReportDescription = nullptr;
    TBarSubItem *barsiReportsStatus = nullptr;
    TTextEditView *v_edtReportName = nullptr;
    TComboBoxView *v_cbxUser = nullptr;
    TTextEditView *v_edtReportFormName = nullptr;
    TBarMenuView_RecordStatus *v_ReportStatus = nullptr;
    TVdcActionView *a_ReportsCopyToAnotherUser = nullptr;
    bool FActiveControlSet = false;
};

/// The dialogs' context; the create dialog becomes GuiReportHooks().CreateReport. An empty context
/// (no factory) removes both. Main thread.
void InstallGuiReportDialogs(const TGuiReportDialogContext &AContext);

/// The create dialog for a view of the window: on OK answers true with the new report's id; the name
/// is the record's in either case (id 0 without OK or without installed dialogs).
bool ShowFormCreateGUIReportDialog(const QString &AReportFormName, const Variant &AGridView, const Variant &AFilters,
    QString &AReportName, qint64 &AReportID);
/// The edit dialog of a saved report; its modal result (Cancel without installed dialogs).
TModalResult ShowFormEditGUIReport(qint64 AReportID);

/// Modal, status bar visible, the standard size. Once, at start-up.
void RegisterEditGUIReportBehavior();

} // namespace bcv
