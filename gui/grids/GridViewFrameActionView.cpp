/*
 * Runs an action over the selected rows of a grid: it decides whether the action is shown and
 * enabled, builds its questions, and takes the rows through validation, permission, confirmation
 * and execution. The manager lends the views the current selection while controls are updated; a
 * run reads its own in IsValid and drops it at the end. Rows refused or skipped on the way are
 * struck out and removed from FCheckedIndexes, which the steps share, so a later step sees only
 * what is left. Rows are indexes until Execute turns them into record IDs.
 */
#include "gui/grids/GridViewFrameActionView.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/grids/FrameGridView.h"
#include "gui/grids/frmLongOperation.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"

namespace bcv {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString ContinueQuestion = QStringLiteral("Do you want to continue?");
const QString SkipSentence = QStringLiteral("You selected to skip it.");

QString SentenceCase(const QString &AText, bool ACapitalizeFirstWord)
{
    return TStdStringCutter::ToSentenceCase(AText, ACapitalizeFirstWord);
}

/// Resolves the count blocks by the number and puts it in for "%0:d".
QString ResolveByCount(const QString &ATemplate, qint64 ACount)
{
    // The blocks are resolved before Format runs, so the placeholders of a dropped branch are gone
    // by then. With 3, "{|the selected task|%0:d selected tasks}" gives "3 selected tasks"; with 1
    // it gives "the selected task".
    return Format(ResolvePluralBlocks(ATemplate, {ACount}), {ACount});
}

} // namespace

// ---- TGridViewFrameActionView ---------------------------------------------------------------------

TGridViewFrameActionView::TGridViewFrameActionView(
    TGridViewFrameActionManager *AActionManager, const QList<QObject *> &ALinkedControls, TAction *AAction)
    : TVdcActionView(AActionManager, ALinkedControls, AAction)
{
    // With interactive validation off, IsEnabled runs the record validators too and disables the
    // action when no selected row passes. IsValid runs them on a click in either mode.
    SetInteractiveValidationMode(false);
    SetIfOwnerInvisible(iobHide);
    // Built-in first validator: a row whose ID cell is null, empty or 0 counts as not yet created.
    // A grid without an ID column passes. The names are read when the validator runs, so
    // SetActionInfo may come later.
    FRecordValidators.append([this](int ARecordIndex) {
        const TGridColumn *column = Frame()->ColumnID();
        if (!column)
            return QString();
        const Variant &value = Frame()->GetDataController()->GetValue(ARecordIndex, column->ItemIndex);
        if (!value.IsNull() && !value.IsEmpty() && value.ToInt64() != 0)
            return QString();
        return Format(QStringLiteral("This %s cannot be %s because it has not been created yet"),
            {ObjectNameSingle(), ActionNamePassive()});
    });
}

TGridViewFrameActionView &TGridViewFrameActionView::Link(
    TGridViewFrameActionManager *AActionManager, TAction *AAction, const QList<QObject *> &ALinkedControls)
{
    // Ownership moves to the manager; the reference returned is for chaining the setters.
    return AActionManager->Add(std::make_unique<TGridViewFrameActionView>(AActionManager, ALinkedControls, AAction));
}

TGridViewFrameActionView &TGridViewFrameActionView::Link(
    TGridViewFrameActionManager *AActionManager, const QList<QObject *> &ALinkedControls)
{
    return Link(AActionManager, nullptr, ALinkedControls);
}

TfraGridViewFrame *TGridViewFrameActionView::Frame() const
{
    return GridActionManager()->GridViewFrame();
}

TGridViewFrameActionManager *TGridViewFrameActionView::GridActionManager() const
{
    // The cast holds because the constructor accepts only a TGridViewFrameActionManager.
    return static_cast<TGridViewFrameActionManager *>(ActionManager());
}

TGridViewFrameActionView &TGridViewFrameActionView::SetActionInfo(const QString &AActionNameActive,
    const QString &AActionNamePassive, const QString &AObjectNamePlural, const QString &AObjectNameSingle)
{
    // The base class takes the single name before the plural one, the reverse of this method's
    // parameters. Both are strings, so a mix-up would compile and show only in the texts.
    TVdcActionView::SetActionInfo(AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural,
        [this](int &AItemIndex, int &AItemCount) { CountSelection(AItemIndex, AItemCount); });
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetActionInfo(const QString &ACustomCaptionName)
{
    TVdcActionView::SetActionInfo(ACustomCaptionName);
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetActionInfo(
    const QString &ACustomActionName, const QString &AActionNameTemplate)
{
    TVdcActionView::SetActionInfo(ACustomActionName, AActionNameTemplate,
        [this](int &AItemIndex, int &AItemCount) { CountSelection(AItemIndex, AItemCount); });
    return *this;
}

// Tells the caption code how many rows are selected and, for exactly one, which. Row 7 alone gives
// count 1 and index 7; rows 3 and 7 give count 2 and index -1; no selection gives 0 and -1.
void TGridViewFrameActionView::CountSelection(int &AItemIndex, int &AItemCount) const
{
    AItemCount = FCheckedIndexes ? int(FCheckedIndexes->size()) : 0;
    AItemIndex = AItemCount == 1 ? FCheckedIndexes->first() : -1;
}

TGridViewFrameActionView &TGridViewFrameActionView::AddCustomActionInfo(const QString &AActionNameActive,
    const QString &AActionNamePassive, TCustomCaptionFilter ACustomCaptionFilter, int ALargeImageIndex,
    int ASmallImageIndex, const QString &AObjectNamePlural, const QString &AObjectNameSingle)
{
    // The caption builder asks by position in the selection.
    CaptionBuilder().AddCustomActionInfo(AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural,
        ASmallImageIndex, ALargeImageIndex, [this, filter = std::move(ACustomCaptionFilter)](int AItemPosition) {
            // The position is checked against the selection, which is absent outside an update or
            // a run. With rows 4 and 9 selected, position 1 asks the filter about row 9.
            return FCheckedIndexes && AItemPosition >= 0 && AItemPosition < FCheckedIndexes->size()
                && filter(FCheckedIndexes->at(AItemPosition));
        });
    return *this;
}

// Applies the texts to rows whose cell in AColumn equals AValue. A null or empty cell counts as 0,
// so an AValue of 0 matches blank cells too. The filter keeps the column pointer, which must stay
// valid as long as the filter can be called.
TGridViewFrameActionView &TGridViewFrameActionView::AddCustomActionInfo(const QString &AActionNameActive,
    const QString &AActionNamePassive, TGridColumn *AColumn, qint64 AValue, int ALargeImageIndex, int ASmallImageIndex,
    const QString &AObjectNamePlural, const QString &AObjectNameSingle)
{
    return AddCustomActionInfo(
        AActionNameActive, AActionNamePassive,
        [this, AColumn, AValue](int ARecordIndex) {
            const Variant &value = Frame()->GetDataController()->GetValue(ARecordIndex, AColumn->ItemIndex);
            return (value.IsEmptyOrNull() ? 0 : value.ToInt64()) == AValue;
        },
        ALargeImageIndex, ASmallImageIndex, AObjectNamePlural, AObjectNameSingle);
}

TGridViewFrameActionView &TGridViewFrameActionView::AddOnEnableSingleRecord()
{
    TVdcActionView::AddOnEnable(TEnabler([this] { return FCheckedIndexes && FCheckedIndexes->size() == 1; }));
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetSingleRecordMode(
    TVdcActionCaptionBuilder::TEditCaptionBuilder ABuilder)
{
    AddOnEnableSingleRecord();
    CaptionBuilder().SetEditCaptionBuilder(std::move(ABuilder));
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetSingleRecordMode(
    TVdcActionCaptionBuilder::TEditCaptionAndImageBuilder ABuilder)
{
    AddOnEnableSingleRecord();
    CaptionBuilder().SetEditCaptionAndImageBuilder(std::move(ABuilder));
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::AddOnEnable(TRecordEnabler AEnabler)
{
    FRecordEnablers.append(std::move(AEnabler));
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::AddOnValidate(TRecordValidator AValidator)
{
    FRecordValidators.append(std::move(AValidator));
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::AddOnBatchValidate(TBatchValidator AValidator)
{
    FBatchValidators.append(std::move(AValidator));
    return *this;
}

// Drops the constructor's check for rows without an ID as well, so after this call validation no
// longer stops a row whose ID is 0.
TGridViewFrameActionView &TGridViewFrameActionView::ClearValidators()
{
    FRecordValidators.clear();
    FBatchValidators.clear();
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::AddOnPermit(TRecordPermissioner APermissioner)
{
    FRecordPermissioners.append(std::move(APermissioner));
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::ClearPermissioners()
{
    FRecordPermissioners.clear();
    return *this;
}

// Can be combined with either kind of executor and with the confirmation that offers alternative
// executors; ConfirmExecute asks this question first.
TGridViewFrameActionView &TGridViewFrameActionView::SetOnRecordConfirm(TYesNoRecordConfirmator AConfirmator)
{
    FYesNoRecordConfirmator = std::move(AConfirmator);
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnRecordConfirm(
    const QString &AMessage, TRecordConfirmator AConfirmator)
{
    // SetOnBatchExecute makes the opposite check, so the pair is refused whichever setter is
    // called first. A batch executor gets all IDs in one call and leaves no room for an executor
    // chosen per row.
    if (FBatchExecutor)
        throw Exception(QStringLiteral(
            "Record confirmation with alternative executors cannot be used in conjunction with the batch executor"));
    FRecordConfirmationMessage = AMessage;
    FRecordConfirmator = std::move(AConfirmator);
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::AddOnRecordConfirmExecute(
    int AButtonIcon, const QString &AButtonCaption, TRecordExecutor AExecutor, const QString &AButtonExplanation)
{
    if (FBatchExecutor)
        throw Exception(QStringLiteral(
            "Record confirmation with alternative executors cannot be used in conjunction with the batch executor"));
    // The options become the dialog's buttons in the order of these calls. ChooseRecordExecutor
    // throws unless there are exactly three when the question is asked.
    FRecordConfirmationDialogOptions.append({AButtonIcon, AButtonCaption, AButtonExplanation, std::move(AExecutor)});
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnBatchConfirm(bool ASendIDs, TBatchConfirmator AConfirmator)
{
    FBatchConfirmator = std::move(AConfirmator);
    // In this form the confirmator is called for a single row too; the other two overloads let the
    // caller choose.
    FBatchConfirmatorPromptForOneRecord = true;
    FBatchConfirmatorSendIDs = ASendIDs;
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnBatchConfirm(bool APromptForOneRecord)
{
    // Names and caption template are read when the question is asked, so SetActionInfo may still
    // follow this call. An action described by a custom caption has that caption as its question;
    // the others name the selected objects.
    FBatchConfirmator = [this](const QList<qint64> &AList) {
        const qint64 count = AList.size();
        if (CaptionBuilder().IsCustomActionDescription())
            return AskConfirmation(
                       Format(QStringLiteral("Are you sure to %s?"),
                           {SentenceCase(ResolveByCount(CaptionBuilder().ActionCaptionTemplate(), count), false)}),
                       QStringLiteral("Yes"), QStringLiteral("Cancel"))
                == mrYes;
        return AskBatchConfirmation(
            SelectionQuestionTemplate(), SelectionYesCaptionTemplate(), QStringLiteral("Cancel"), count);
    };
    FBatchConfirmatorPromptForOneRecord = APromptForOneRecord;
    // The confirmator uses only the size of the list, so row indexes serve as well as IDs and the
    // question does not depend on an ID column.
    FBatchConfirmatorSendIDs = false;
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnBatchConfirm(bool APromptForOneRecord,
    const QString &AMessageTemplate, const QString &ACancelCaption, const QString &AButtonTemplate)
{
    FBatchConfirmator = [AMessageTemplate, ACancelCaption, AButtonTemplate](const QList<qint64> &AList) {
        return AskBatchConfirmation(AMessageTemplate, AButtonTemplate, ACancelCaption, AList.size());
    };
    FBatchConfirmatorPromptForOneRecord = APromptForOneRecord;
    FBatchConfirmatorSendIDs = false;
    return *this;
}

bool TGridViewFrameActionView::AskBatchConfirmation(
    const QString &AQuestionTemplate, const QString &AButtonTemplate, const QString &ACancelCaption, qint64 ACount)
{
    return AskConfirmation(
               ResolveByCount(AQuestionTemplate, ACount), ResolveByCount(AButtonTemplate, ACount), ACancelCaption)
        == mrYes;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnExecute(TRecordExecutor AExecutor)
{
    if (FBatchExecutor)
        throw Exception(QStringLiteral("Record executor and batch executor are mutually exclusive"));
    FRecordExecutor = std::move(AExecutor);
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnBatchExecute(TBatchExecutor AExecutor)
{
    // A batch executor excludes whatever works row by row: alternative executors, a record
    // executor and the long operation. The setters of those features test for a batch executor in
    // turn, so the order of set-up calls does not matter.
    if (FRecordConfirmator || !FRecordConfirmationDialogOptions.isEmpty())
        throw Exception(QStringLiteral(
            "Batch executor cannot be used in conjunction with the record confirmation with alternative executors"));
    if (FRecordExecutor)
        throw Exception(QStringLiteral("Batch executor and record executor are mutually exclusive"));
    if (FLongOperationStartCount != 0)
        throw Exception(QStringLiteral("Batch executor cannot be used in the long operation mode"));
    FBatchExecutor = std::move(AExecutor);
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnLongOperation(
    int AStartCount, TLongOperationObjectNameGetter AObjectNameGetter)
{
    if (FBatchExecutor)
        throw Exception(QStringLiteral("Long operation is not supported for batch executor"));
    // The number of records from which Execute hands the work to the long operation; 0 keeps that
    // mode off. With 5, four records run in place and five go to the long operation.
    FLongOperationStartCount = AStartCount;
    FLongOperationObjectNameGetter = std::move(AObjectNameGetter);
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnExecuteStart(TStringFunction AStarter)
{
    FExecuteStarter = std::move(AStarter);
    return *this;
}

TGridViewFrameActionView &TGridViewFrameActionView::SetOnExecuteFinish(TStringFunction AFinisher)
{
    FExecuteFinisher = std::move(AFinisher);
    return *this;
}

// ---- Texts ------------------------------------------------------------------------------------------

void TGridViewFrameActionView::BuildCaption()
{
    // Names are filled in here and numbers only when rows are refused: "%%1:d" leaves this Format
    // as "%1:d" and waits for ResolveCounts, where argument 0 is the number of refused rows and 1
    // the number remaining.
    const QString a = ActionNameActive(), p = ActionNamePassive(), s = ObjectNameSingle(), sp = ObjectNamePlural();
    if (CaptionBuilder().IsCustomActionDescription()) {
        const QString d = SentenceCase(ActionCaption(), true);
        FNoValidRecordsMessageText = Format(QStringLiteral("There are no valid records for action:\r\n%s."), {d});
        FSomeValidRecordsMessageTemplate = Format(
            QStringLiteral("{|There is one record not valid for action:\r\n%s.\r\nWould you like to proceed with the "
                           "remaining valid {|record|%%1:d records}?|There are %%0:d records not valid for "
                           "action:\r\n%s.\r\nWould you like to proceed with the remaining valid {|record|%%1:d "
                           "records}?}"),
            {d, d});
        FNoPermittedRecordsMessageText
            = Format(QStringLiteral("There are no permitted records for action:\r\n%s."), {d});
        FSomePermittedRecordsMessageTemplate = Format(
            QStringLiteral("{|There is one record not permitted for action:\r\n%s.\r\nWould you like to proceed with "
                           "the remaining permitted {|record|%%1:d records}?|There are %%0:d records not permitted "
                           "for action:\r\n%s.\r\nWould you like to proceed with the remaining permitted "
                           "{|record|%%1:d records}?}"),
            {d, d});
    } else {
        FNoValidRecordsMessageText = Format(QStringLiteral("There are no %s that can be %s."), {sp, p});
        // The arguments follow the placeholders from left to right, the branch for one refused row
        // first, then the branch for several. For "close" and "task", 2 refused and 3 remaining
        // read "There are 2 tasks that cannot be closed." and "Would you like to close the
        // remaining 3 tasks?". A changed wording needs its arguments reordered to match.
        FSomeValidRecordsMessageTemplate
            = Format(QStringLiteral("{|There is one %s that cannot be %s.\r\nWould you like to %s the remaining "
                                    "{|%s|%%1:d %s}?|There are %%0:d %s that cannot be %s.\r\nWould you like to %s "
                                    "the remaining {|%s|%%1:d %s}?}"),
                {s, p, a, s, sp, sp, p, a, s, sp});
        FNoPermittedRecordsMessageText
            = Format(QStringLiteral("There are no %s that you are permitted to %s."), {sp, a});
        FSomePermittedRecordsMessageTemplate
            = Format(QStringLiteral("{|There is one %s that you are not permitted to %s.\r\nWould you like to %s the "
                                    "remaining {|%s|%%1:d %s}?|There are %%0:d %s that your are not permitted to "
                                    "%s.\r\nWould you like to %s the remaining {|%s|%%1:d %s}?}"),
                {s, a, a, s, sp, sp, a, a, s, sp});
    }
    TVdcActionView::BuildCaption();
}

QString TGridViewFrameActionView::ResolveCounts(const QString &ATemplate, int ARejected, int ARemaining) const
{
    // Both steps need the two numbers: the first to choose the wording, the second to print them.
    return Format(ResolvePluralBlocks(ATemplate, {ARejected, ARemaining}), {ARejected, ARemaining});
}

QString TGridViewFrameActionView::SelectionQuestionTemplate() const
{
    return Format(QStringLiteral("Are you sure to %s {|the selected %s|%%0:d selected %s}?"),
        {ActionNameActive(), ObjectNameSingle(), ObjectNamePlural()});
}

QString TGridViewFrameActionView::SelectionYesCaptionTemplate() const
{
    // Worded to match the question: for "close" and "task", one row gives "Close this task" and
    // several give "Close these tasks".
    return Format(QStringLiteral("%s {|this %s|these %s}"),
        {SentenceCase(ActionNameActive(), true), ObjectNameSingle(), ObjectNamePlural()});
}

// ---- Evaluation -------------------------------------------------------------------------------------

bool TGridViewFrameActionView::IsShown()
{
    // With neither executor set there is nothing to run, so the action stays hidden whatever the
    // base class answers.
    return TVdcActionView::IsShown() && (FRecordExecutor || FBatchExecutor);
}

// Enablers and validators weigh the selection differently. Each enabler must accept each selected
// row, while one row that passes the record validators is enough, because IsValid can go on
// without the others. With rows 2 and 5 selected, an enabler that refuses row 5 disables the
// action; a validator that refuses row 5 leaves it enabled.
bool TGridViewFrameActionView::IsEnabled()
{
    if (!TVdcActionView::IsEnabled())
        return false;
    if (!(FRecordExecutor || FBatchExecutor) || !FCheckedIndexes || FCheckedIndexes->isEmpty())
        return false;
    for (int row : *FCheckedIndexes)
        for (const TRecordEnabler &enabler : FRecordEnablers)
            if (!enabler(row))
                return false;
    if (!InteractiveValidationMode() && (!FRecordValidators.isEmpty() || !FBatchValidators.isEmpty())) {
        if (FRecordValidators.isEmpty())
            return false;
        for (int row : *FCheckedIndexes) {
            bool valid = true;
            for (const TRecordValidator &validator : FRecordValidators)
                if (!validator(row).isEmpty()) {
                    valid = false;
                    break;
                }
            if (valid)
                return true;
        }
        return false;
    }
    return true;
}

bool TGridViewFrameActionView::IsPermitted()
{
    if (!TVdcActionView::IsPermitted() || !FCheckedIndexes || FCheckedIndexes->isEmpty()
        || FRecordPermissioners.isEmpty())
        return false;
    for (int row : *FCheckedIndexes) {
        bool permitted = true;
        for (const TRecordPermissioner &permissioner : FRecordPermissioners)
            if (!permissioner(row).isEmpty()) {
                permitted = false;
                break;
            }
        // One permitted row is enough, since CheckPermissions offers to continue without the
        // refused ones.
        if (permitted)
            return true;
    }
    return false;
}

// Strikes out the refused rows with their reasons, then either reports that none is left or asks
// whether to go on with the rest. With 5 rows selected and 2 refused, the question speaks of 3
// remaining. True means the user agreed and FCheckedIndexes holds only the remaining rows; after
// false the run must stop. Needs a selection to be present and each refused row listed once.
bool TGridViewFrameActionView::RejectRows(const QList<QPair<int, QString>> &ARejected, const QString &ANoneLeftText,
    const QString &ASomeLeftTemplate, const QString &ACaption)
{
    // Marks are set before the dialog opens, so the user sees the rows in question while
    // answering, and they stay if the answer is no.
    Frame()->ClearStrikeOutRows();
    Frame()->AddStrikeOutRecordIndexes(ARejected);
    const int rejected = int(ARejected.size());
    const int remaining = int(FCheckedIndexes->size()) - rejected;
    if (remaining <= 0) {
        ShowErrorMessage(ANoneLeftText);
        return false;
    }
    if (ShowTwoButtonQuestion(ACaption, ResolveCounts(ASomeLeftTemplate, rejected, remaining), QStringLiteral("Yes"),
            QStringLiteral("Continue"), QStringLiteral("No"), QStringLiteral("Cancel"), 0, 2)
        != mrYes)
        return false;
    for (const auto &entry : ARejected)
        FCheckedIndexes->removeAll(entry.first);
    return true;
}

// Starts the run's selection: the rows are read from the grid afresh, and CheckPermissions,
// ConfirmExecute and Execute work on this list. It therefore has to come before them.
bool TGridViewFrameActionView::IsValid()
{
    FCheckedIndexes = GridActionManager()->GetSelectedIndexes();
    QList<QPair<int, QString>> invalid;
    for (int row : *FCheckedIndexes)
        for (const TRecordValidator &validator : FRecordValidators) {
            const QString reason = validator(row);
            if (!reason.isEmpty()) {
                invalid.append({row, reason});
                // The first reason is enough. A second entry for the same row would be counted as
                // another refused row in RejectRows and make the remaining number too small.
                break;
            }
        }
    if (!invalid.isEmpty()
        && !RejectRows(
            invalid, FNoValidRecordsMessageText, FSomeValidRecordsMessageTemplate, QStringLiteral("Validation")))
        return false;
    for (const TBatchValidator &validator : FBatchValidators) {
        // Batch validators run last and see only the rows that are still in. They judge the
        // selection as a whole, so a reason from one of them ends the run with no offer to
        // continue.
        const QString reason = validator(*FCheckedIndexes);
        if (!reason.isEmpty()) {
            ShowErrorMessage(reason);
            return false;
        }
    }
    return true;
}

bool TGridViewFrameActionView::CheckPermissions()
{
    // IsValid can succeed with nothing selected; such a run ends here, even when no permissioner
    // is set.
    if (!FCheckedIndexes || FCheckedIndexes->isEmpty())
        return false;
    if (FRecordPermissioners.isEmpty())
        return true;
    QList<QPair<int, QString>> refused;
    for (int row : *FCheckedIndexes)
        for (const TRecordPermissioner &permissioner : FRecordPermissioners) {
            const QString reason = permissioner(row);
            if (!reason.isEmpty()) {
                refused.append({row, reason});
                break;
            }
        }
    // As in validation, the user may go on with the permitted rows, and RejectRows takes the
    // others out of the selection.
    return refused.isEmpty()
        || RejectRows(refused, FNoPermittedRecordsMessageText, FSomePermittedRecordsMessageTemplate,
            QStringLiteral("Permission"));
}

// Asks which of three registered executors to use for one row. The confirmator's text comes first,
// followed by the message common to all rows. An empty result means that no executor was chosen,
// and ConfirmExecute then skips the row.
TGridViewFrameActionView::TRecordExecutor TGridViewFrameActionView::ChooseRecordExecutor(
    const QString &AConfirmationText)
{
    if (FRecordConfirmationDialogOptions.size() != 3)
        throw Exception(QStringLiteral("Other options are not implemented yet."));
    const auto &o = FRecordConfirmationDialogOptions;
    switch (ShowThreeButtonQuestion(QStringLiteral("Confirm"),
        JoinSentences(AConfirmationText, FRecordConfirmationMessage, QStringLiteral(" ")), o[0].ButtonCaption,
        o[0].ButtonExplanation, o[1].ButtonCaption, o[1].ButtonExplanation, o[2].ButtonCaption, o[2].ButtonExplanation,
        o[0].ButtonIcon, o[1].ButtonIcon, o[2].ButtonIcon)) {
    case mrYes:
        return o[0].Executor;
    case mrNo:
        return o[1].Executor;
    // Here mrCancel stands for the third button, a choice like the other two, and not for giving
    // up.
    case mrCancel:
        return o[2].Executor;
    default:
        return nullptr;
    }
}

// Asks row by row first and about the whole selection afterwards, so the count in the batch
// question leaves out the rows already skipped. False means that nothing is to be executed.
bool TGridViewFrameActionView::ConfirmExecute()
{
    if (!TVdcActionView::ConfirmExecute() || !FCheckedIndexes)
        return false;
    QList<int> &rows = *FCheckedIndexes;
    if (!rows.isEmpty() && (FYesNoRecordConfirmator || FRecordConfirmator)) {
        QList<QPair<int, QString>> skipped;
        for (int row : rows) {
            if (FYesNoRecordConfirmator) {
                QString yes, no;
                const QString question = FYesNoRecordConfirmator(row, yes, no);
                // An empty question from the confirmator means that this row needs no
                // confirmation. Empty button texts fall back to "Continue" and "Cancel".
                if (!question.isEmpty()
                    && AskConfirmation(JoinSentences(question, ContinueQuestion, CrLf),
                           yes.isEmpty() ? QStringLiteral("Continue") : yes,
                           no.isEmpty() ? QStringLiteral("Cancel") : no)
                        != mrYes) {
                    skipped.append({row, JoinSentences(question, SkipSentence, QStringLiteral(" "))});
                    // A row declined here is not asked about a second time by the other
                    // confirmator.
                    continue;
                }
            }
            if (FRecordConfirmator) {
                const QString text = FRecordConfirmator(row);
                // No text means no choice is needed: the row stays in and RunRecordExecutor falls
                // back to the common record executor.
                if (text.isEmpty())
                    continue;
                if (TRecordExecutor executor = ChooseRecordExecutor(text)) {
                    // The choice is stored by record ID, because Execute finds the rows again by
                    // ID. Without an ID column the key is 0, but Execute then returns before
                    // looking anything up.
                    const auto ids = GridActionManager()->GetCheckedRecordIDs({row});
                    FRecordExecutors.insert(ids ? ids->first() : 0, std::move(executor));
                } else {
                    skipped.append({row, JoinSentences(text, SkipSentence, QStringLiteral(" "))});
                }
            }
        }
        // The rows skipped here replace every earlier mark.
        Frame()->ClearStrikeOutRows();
        Frame()->AddStrikeOutRecordIndexes(skipped);
        // Removed only now, because the loop above walks this same list.
        for (const auto &entry : skipped)
            rows.removeAll(entry.first);
    }
    if (rows.isEmpty())
        return false;
    // A single row goes through without the batch question unless the confirmator was set up to
    // prompt for one record.
    if (!FBatchConfirmator || (rows.size() == 1 && !FBatchConfirmatorPromptForOneRecord))
        return true;
    if (FBatchConfirmatorSendIDs) {
        const auto ids = GridActionManager()->GetCheckedRecordIDs(rows);
        // When the IDs cannot be read, the action counts as not confirmed.
        return ids && FBatchConfirmator(*ids);
    }
    // Without ASendIDs the confirmator gets row indexes, merely widened to 64 bits; they must not
    // be used as record IDs.
    return FBatchConfirmator(QList<qint64>(rows.begin(), rows.end()));
}

bool TGridViewFrameActionView::DisplayYesNoConfirmationDialog(const QString &AMessageText)
{
    // With no selection held, the base class's own question applies. With one held but empty, the
    // answer is no and no dialog opens.
    if (!FCheckedIndexes)
        return TVdcActionView::DisplayYesNoConfirmationDialog(AMessageText);
    const qint64 count = FCheckedIndexes->size();
    if (count == 0)
        return false;
    const QString question = AMessageText.isEmpty() ? ResolveByCount(SelectionQuestionTemplate(), count)
                                                    : JoinSentences(AMessageText, ContinueQuestion, CrLf);
    return AskConfirmation(question, ResolveByCount(SelectionYesCaptionTemplate(), count), QStringLiteral("Cancel"))
        == mrYes;
}

// ---- Execution --------------------------------------------------------------------------------------

void TGridViewFrameActionView::FireExecuteEvent()
{
    if (!Action()->isEnabled())
        return;
    // The selection and the chosen executors live for this run only, whatever happens.
    struct TRunEnd {
        TGridViewFrameActionView *View;
        ~TRunEnd()
        {
            // Runs on each way out below, early returns and exceptions included. A leftover
            // executor would otherwise be used for the same record in the next run, without the
            // user having chosen it again.
            View->FRecordExecutors.clear();
            View->ClearCheckedIndexes();
        }
    } runEnd {this};
    // The base versions are called by name because the overrides of IsValid and CheckPermissions
    // do not call them. ConfirmExecute does so itself and is called only once.
    if (!ActionManager()->PostEditValue() || !TVdcActionView::IsValid() || !TVdcActionView::CheckPermissions())
        return;
    // The order matters: IsValid fills the selection, CheckPermissions narrows it, and only then
    // is the user asked to confirm what is left.
    if (!IsValid() || !CheckPermissions() || !ConfirmExecute())
        return;
    Execute();
}

// Runs one record with the executor chosen for it in ConfirmExecute, or with the common one. The
// row is looked up again for each record, since an earlier one may have changed the grid. An error
// text strikes the row out if it is still there, and is also returned.
QString TGridViewFrameActionView::RunRecordExecutor(qint64 AID, TStdPooledThread *AThread)
{
    const int row = Frame()->GetRecordIndexByID(AID);
    const TRecordExecutor &executor = FRecordExecutors.contains(AID) ? FRecordExecutors[AID] : FRecordExecutor;
    const QString error = executor ? executor(row, AThread) : QString();
    if (!error.isEmpty() && row >= 0)
        Frame()->AddStrikeOutRecordIndex(row, error);
    return error;
}

void TGridViewFrameActionView::Execute()
{
    if (!FCheckedIndexes || FCheckedIndexes->isEmpty())
        return;
    // Rows are addressed by id from here on: executing may reload the grid.
    const auto found = GridActionManager()->GetCheckedRecordIDs(*FCheckedIndexes);
    // Without an ID column the rows could not be found again after a reload, so nothing is
    // executed.
    if (!found)
        return;
    const QList<qint64> ids = *found;
    if (FLongOperationStartCount != 0 && ids.size() >= FLongOperationStartCount) {
        // The log frame asks names on its worker: they are read from the grid here, beforehand.
        QStringList names;
        if (FLongOperationObjectNameGetter)
            for (qint64 id : ids) {
                const int row = Frame()->GetRecordIndexByID(id);
                // A record that has left the grid still gets an entry, an empty name, so names and
                // ids keep the same positions and one index serves both.
                names.append(row < 0 ? QString() : FLongOperationObjectNameGetter(row));
            }
        ExecuteLongOperation(
            CaptionBuilder().ActionDescription(), int(ids.size()),
            [this, ids](TStdPooledThread *AThread, int AIndex, QString &) { RunRecordExecutor(ids[AIndex], AThread); },
            nullptr, FExecuteFinisher, FExecuteStarter,
            FLongOperationObjectNameGetter
                ? TfraLog::TThreadedObjectNameGetterByIndex([names](int AIndex) { return names.value(AIndex); })
                : nullptr);
        // The long operation was given the starter and the finisher, so the calls below must not
        // be made as well.
        return;
    }
    // In place, the starter runs once before the first record and the finisher once after the
    // last; any text the finisher returns is shown to the user.
    if (FExecuteStarter)
        FExecuteStarter();
    if (FBatchExecutor)
        FBatchExecutor(ids);
    else
        for (qint64 id : ids)
            RunRecordExecutor(id, nullptr);
    if (FExecuteFinisher) {
        const QString text = FExecuteFinisher();
        if (!text.isEmpty())
            ShowInformationMessage(text);
    }
}

// ---- TGridViewFrameActionManager ------------------------------------------------------------------

TGridViewFrameActionManager::TGridViewFrameActionManager(QWidget *AForm, TfraGridViewFrame *AGridViewFrame)
    : TVdcActionManager(AForm), FGridViewFrame(AGridViewFrame)
{ }

void TGridViewFrameActionManager::AddOnUpdateRecordFocus(std::function<void(int ARecordIndex)> AUpdater)
{
    // UpdateAllControls calls these updaters in the order they were added, after the controls
    // themselves.
    FRecordFocusUpdaters.append(std::move(AUpdater));
}

// In checked mode the selection is the ticked rows, in ascending order, and a null or empty tick
// cell counts as not ticked. Otherwise it is the focused data row, or nothing.
QList<int> TGridViewFrameActionManager::GetSelectedIndexes() const
{
    QList<int> rows;
    auto *checked = qobject_cast<TfraCheckedGridViewFrame *>(FGridViewFrame);
    if (checked && checked->CheckedMode()) {
        const TGridDataController *controller = checked->GetDataController();
        const int item = checked->GetCheckedColumn()->ItemIndex;
        for (int row = 0; row < controller->RecordCount(); ++row) {
            const Variant &value = controller->GetValue(row, item);
            if (!value.IsNull() && !value.IsEmpty() && value.ToBool())
                rows.append(row);
        }
        // With nothing ticked this list is empty; the focused row does not step in for it.
        return rows;
    }
    if (FGridViewFrame->HasFocusedDataRow())
        rows.append(FGridViewFrame->GetFocusedDataRowIndex());
    return rows;
}

// Answers one ID per given row, in the same order, so both lists can be read by the same position.
// A null or empty cell gives 0: rows 4 and 9 holding 120 and nothing give 120 and 0. No value at
// all means that the grid has no ID column.
std::optional<QList<qint64>> TGridViewFrameActionManager::GetCheckedRecordIDs(const QList<int> &AIndexes) const
{
    const TGridColumn *column = FGridViewFrame->ColumnID();
    if (!column)
        return std::nullopt;
    QList<qint64> ids;
    for (int row : AIndexes) {
        const Variant &value = FGridViewFrame->GetDataController()->GetValue(row, column->ItemIndex);
        ids.append(value.IsNull() || value.IsEmpty() ? 0 : value.ToInt64());
    }
    return ids;
}

void TGridViewFrameActionManager::UpdateAllControls(bool AIsOwnerReady, bool AIsOwnerVisible)
{
    // Read once and handed to each grid view, so that the views judge the same rows and the grid
    // is not searched again for each of them.
    const QList<int> selection = GetSelectedIndexes();
    auto forGridViews = [this](const std::function<void(TGridViewFrameActionView &)> &AProc) {
        // The manager may hold views of other kinds as well; those take no selection and are
        // passed over.
        for (int i = 0; i < Count(); ++i)
            if (auto *view = dynamic_cast<TGridViewFrameActionView *>(&View(i)))
                AProc(*view);
    };
    forGridViews([&](TGridViewFrameActionView &AView) { AView.SetCheckedIndexes(selection); });
    try {
        TVdcActionManager::UpdateAllControls(AIsOwnerReady, AIsOwnerVisible);
        if (!FRecordFocusUpdaters.isEmpty()) {
            // Updaters get a row only when the owner is ready, exactly one row is selected and a
            // data row has focus. In other cases they get -1, so they must accept it as "no
            // record".
            const int focused = AIsOwnerReady && selection.size() == 1 && FGridViewFrame->HasFocusedDataRow()
                ? selection.first()
                : -1;
            // Loops over a copy, so an updater that registers another one does not disturb the
            // loop; the new one is first called at the next update.
            for (const auto &updater : QList(FRecordFocusUpdaters))
                updater(focused);
        }
    } catch (...) {
        // The views must not keep this selection after a failure either: its row indexes may no
        // longer fit the grid later on.
        forGridViews([](TGridViewFrameActionView &AView) { AView.ClearCheckedIndexes(); });
        throw;
    }
    forGridViews([](TGridViewFrameActionView &AView) { AView.ClearCheckedIndexes(); });
}

} // namespace bcv
