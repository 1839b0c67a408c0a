// Commands of a grid frame that act on the selected rows (the checked rows of a checked grid, else
// the focused row): per-row enablers, validators, permissions, confirmations and executors, run as
// one pipeline with the rejected rows struck out in the grid.
#pragma once

#include "gui/VdcActionView.h"
#include "gui/fraLog.h"

#include <QHash>
#include <QList>
#include <optional>

namespace bcv {

class TfraGridViewFrame;
class TGridViewFrameActionManager;
struct TGridColumn;
class TStdPooledThread;

/// One grid command. Main thread, except record executors run as a long operation: they run on the
/// log frame's worker and get that thread; the grid is touched only on the main thread. Execution
/// runs, each step ending it on failure: enabled, pending edit posted, form-level validity and
/// permission, row validation (invalid rows struck out; the user may go on with the rest), batch
/// validation, row permission (likewise), form-level confirmation, row and batch confirmation, the
/// executors, the finish message. Misconfiguration raises at set-up with the messages below.
class TGridViewFrameActionView : public TVdcActionView
{
public:
    using TRecordEnabler = std::function<bool(int ARecordIndex)>;
    /// Whether a custom caption applies to the row.
    using TCustomCaptionFilter = std::function<bool(int ARecordIndex)>;
    using TRecordValidator = std::function<QString(int ARecordIndex)>;
    using TBatchValidator = std::function<QString(const QList<int> &ARecordIndexes)>;
    using TRecordPermissioner = std::function<QString(int ARecordIndex)>;
    using TRecordConfirmator = std::function<QString(int ARecordIndex)>;
    /// A question (empty: none) and, optionally, the captions of the Yes and No buttons.
    using TYesNoRecordConfirmator = std::function<QString(int ARecordIndex, QString &AYesCaption, QString &ANoCaption)>;
    /// The selected record indexes, or the selected rows' ids when asked so.
    using TBatchConfirmator = std::function<bool(const QList<qint64> &AList)>;
    /// The row (-1 when it left the grid) and the long operation's worker (none when run directly);
    /// a non-empty text marks the row failed.
    using TRecordExecutor = std::function<QString(int ARecordIndex, TStdPooledThread *AThread)>;
    using TBatchExecutor = std::function<void(const QList<qint64> &AIDs)>;
    using TStringFunction = std::function<QString()>;
    using TLongOperationObjectNameGetter = std::function<QString(int ARecordIndex)>;
    struct TConfirmDialogOption {
        int ButtonIcon = 0;
        QString ButtonCaption;
        QString ButtonExplanation;
        TRecordExecutor Executor;
    };

    TGridViewFrameActionView(TGridViewFrameActionManager *AActionManager, const QList<QObject *> &ALinkedControls,
        TAction *AAction = nullptr);

    static TGridViewFrameActionView &Link(
        TGridViewFrameActionManager *AActionManager, TAction *AAction, const QList<QObject *> &ALinkedControls);
    static TGridViewFrameActionView &Link(
        TGridViewFrameActionManager *AActionManager, const QList<QObject *> &ALinkedControls);

    /// Verbs and object names; the caption counts the selected rows.
    TGridViewFrameActionView &SetActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
        const QString &AObjectNamePlural, const QString &AObjectNameSingle);
    /// A fixed caption.
    TGridViewFrameActionView &SetActionInfo(const QString &ACustomCaptionName);
    /// A caption with a count template of its own ("{…|…|…}", "%0:d"), counting the selected rows.
    TGridViewFrameActionView &SetActionInfo(const QString &ACustomActionName, const QString &AActionNameTemplate);
    /// An alternative caption and pictures, used when the filter accepts every selected row.
    TGridViewFrameActionView &AddCustomActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
        TCustomCaptionFilter ACustomCaptionFilter, int ALargeImageIndex, int ASmallImageIndex,
        const QString &AObjectNamePlural, const QString &AObjectNameSingle);
    /// The same for the rows whose value in the column, read as an integer (Null as 0), is AValue.
    TGridViewFrameActionView &AddCustomActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
        TGridColumn *AColumn, qint64 AValue, int ALargeImageIndex, int ASmallImageIndex,
        const QString &AObjectNamePlural, const QString &AObjectNameSingle);
    /// Enabled only for exactly one selected row, whose caption (and pictures) the builder makes.
    TGridViewFrameActionView &SetSingleRecordMode(TVdcActionCaptionBuilder::TEditCaptionBuilder ABuilder);
    TGridViewFrameActionView &SetSingleRecordMode(TVdcActionCaptionBuilder::TEditCaptionAndImageBuilder ABuilder);
    TGridViewFrameActionView &AddOnEnable(TRecordEnabler AEnabler);
    /// Enabled only while exactly one row is selected.
    TGridViewFrameActionView &AddOnEnableSingleRecord();
    TGridViewFrameActionView &AddOnValidate(TRecordValidator AValidator);
    TGridViewFrameActionView &AddOnBatchValidate(TBatchValidator AValidator);
    /// Empties both validator lists, the built-in "not created yet" one included.
    TGridViewFrameActionView &ClearValidators();
    TGridViewFrameActionView &AddOnPermit(TRecordPermissioner APermissioner);
    TGridViewFrameActionView &ClearPermissioners();
    TGridViewFrameActionView &SetOnRecordConfirm(TYesNoRecordConfirmator AConfirmator);
    /// Raises when a batch executor is set.
    TGridViewFrameActionView &SetOnRecordConfirm(const QString &AMessage, TRecordConfirmator AConfirmator);
    TGridViewFrameActionView &AddOnRecordConfirmExecute(
        int AButtonIcon, const QString &AButtonCaption, TRecordExecutor AExecutor, const QString &AButtonExplanation);
    TGridViewFrameActionView &SetOnBatchConfirm(bool ASendIDs, TBatchConfirmator AConfirmator);
    /// The standard question "Are you sure to delete the selected client?".
    TGridViewFrameActionView &SetOnBatchConfirm(bool APromptForOneRecord);
    /// The question and the Yes button from templates resolved by the number of selected rows
    /// ("{…|…|…}", "%0:d"), with the given Cancel button.
    TGridViewFrameActionView &SetOnBatchConfirm(bool APromptForOneRecord, const QString &AMessageTemplate,
        const QString &ACancelCaption, const QString &AButtonTemplate);
    TGridViewFrameActionView &SetOnExecute(TRecordExecutor AExecutor);
    TGridViewFrameActionView &SetOnBatchExecute(TBatchExecutor AExecutor);
    TGridViewFrameActionView &SetOnLongOperation(
        int AStartCount, TLongOperationObjectNameGetter AObjectNameGetter = nullptr);
    TGridViewFrameActionView &SetOnExecuteStart(TStringFunction AStarter);
    TGridViewFrameActionView &SetOnExecuteFinish(TStringFunction AFinisher);

    /// The selection an update or an execution works on; none outside them.
    void SetCheckedIndexes(std::optional<QList<int>> AIndexes) { FCheckedIndexes = std::move(AIndexes); }
    void ClearCheckedIndexes() { FCheckedIndexes.reset(); }
    const std::optional<QList<int>> &CheckedIndexes() const { return FCheckedIndexes; }

    void BuildCaption() override;
    bool IsShown() override;
    bool IsEnabled() override;
    bool IsPermitted() override;
    bool IsValid() override;
    bool ConfirmExecute() override;
    bool CheckPermissions() override;
    void FireExecuteEvent() override;
    bool DisplayYesNoConfirmationDialog(const QString &AMessageText) override;

private:
    TfraGridViewFrame *Frame() const;
    TGridViewFrameActionManager *GridActionManager() const;
    /// Strikes the rejected rows out and asks whether to go on with the rest; false ends the run.
    bool RejectRows(const QList<QPair<int, QString>> &ARejected, const QString &ANoneLeftText,
        const QString &ASomeLeftTemplate, const QString &ACaption);
    QString ResolveCounts(const QString &ATemplate, int ARejected, int ARemaining) const;
    QString SelectionQuestionTemplate() const;
    QString SelectionYesCaptionTemplate() const;
    /// The selected rows' count and, for exactly one, its record index (else -1).
    void CountSelection(int &AItemIndex, int &AItemCount) const;
    /// AskConfirmation with the templates resolved by the count.
    static bool AskBatchConfirmation(
        const QString &AQuestionTemplate, const QString &AButtonTemplate, const QString &ACancelCaption, qint64 ACount);
    TRecordExecutor ChooseRecordExecutor(const QString &AConfirmationText);
    void Execute();
    QString RunRecordExecutor(qint64 AID, TStdPooledThread *AThread);

    std::optional<QList<int>> FCheckedIndexes;
    QList<TRecordEnabler> FRecordEnablers;
    QString FNoValidRecordsMessageText;
    QString FSomeValidRecordsMessageTemplate;
    QString FNoPermittedRecordsMessageText;
    QString FSomePermittedRecordsMessageTemplate;
    QList<TRecordValidator> FRecordValidators;
    QList<TBatchValidator> FBatchValidators;
    QList<TRecordPermissioner> FRecordPermissioners;
    TBatchConfirmator FBatchConfirmator;
    bool FBatchConfirmatorPromptForOneRecord = false;
    bool FBatchConfirmatorSendIDs = false;
    TRecordConfirmator FRecordConfirmator;
    QString FRecordConfirmationMessage;
    QList<TConfirmDialogOption> FRecordConfirmationDialogOptions;
    TYesNoRecordConfirmator FYesNoRecordConfirmator;
    TRecordExecutor FRecordExecutor;
    QHash<qint64, TRecordExecutor> FRecordExecutors; // by row id, during one execution
    TBatchExecutor FBatchExecutor;
    TStringFunction FExecuteFinisher;
    TStringFunction FExecuteStarter;
    TLongOperationObjectNameGetter FLongOperationObjectNameGetter;
    int FLongOperationStartCount = 0;
};

/// The commands of one grid frame; each update hands them the current selection. Main thread; the
/// form and frame are borrowed.
class TGridViewFrameActionManager : public TVdcActionManager
{
public:
    TGridViewFrameActionManager(QWidget *AForm, TfraGridViewFrame *AGridViewFrame);

    TfraGridViewFrame *GridViewFrame() const { return FGridViewFrame; }
    void AddOnUpdateRecordFocus(std::function<void(int ARecordIndex)> AUpdater);
    void UpdateAllControls(bool AIsOwnerReady, bool AIsOwnerVisible) override;

    /// The checked rows of a checked grid in checked mode, else the focused data row (none focused:
    /// an empty list).
    QList<int> GetSelectedIndexes() const;
    /// The ID column's values of the rows (Null as 0), in their order; none without an ID column.
    std::optional<QList<qint64>> GetCheckedRecordIDs(const QList<int> &AIndexes) const;

private:
    TfraGridViewFrame *FGridViewFrame;
    QList<std::function<void(int)>> FRecordFocusUpdaters;
};

} // namespace bcv
