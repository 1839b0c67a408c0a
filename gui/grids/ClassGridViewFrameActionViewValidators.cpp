/*
 * Builds the checks that decide whether a grid command may run on a row or a selection, and the
 * sentence shown when it may not. Most functions pass a test and a reason builder to Register,
 * which wraps them in one closure and adds it to the command; an empty string from that closure
 * means the row is valid. Checks whose text depends on the value found, and the one that looks at
 * the whole selection, add their closure directly. Values come either from a column behaviour or,
 * for a plain grid column, from the command's grid frame at the moment of the check.
 */
#include "gui/grids/ClassGridViewFrameActionViewValidators.h"

#include "foundation/text/TextRoutines.h"
#include "gui/grids/FrameGridView.h"
#include "platform/widgets/GridDataController.h"

namespace bcv::TGridViewFrameActionViewValidators {

namespace {

// The three texts go in with a single arg call, so a percent sequence inside an object name or a
// reason is not taken for another placeholder.
QString Because(TGridViewFrameActionView &AView, const QString &ATemplate, const QString &AArgument)
{
    return ATemplate.arg(AView.ObjectNameSingle(), AView.ActionNamePassive(), AArgument);
}

// Takes its words from the command just as Because does, but needs no argument, as the cause is
// the same for each missing column.
QString Outdated(TGridViewFrameActionView &AView)
{
    return QStringLiteral("This %1 cannot be %2 because of the outdated database version")
        .arg(AView.ObjectNameSingle(), AView.ActionNamePassive());
}

/// Registers a record validator that is invalid (with the reason) when AInvalid answers true for the row,
/// or always, with the outdated-version reason, without a column.
TGridViewFrameActionView &Register(TGridViewFrameActionView &AView, bool AHasColumn,
    std::function<bool(int ARecordIndex)> AInvalid, std::function<QString(int ARecordIndex)> AReason)
{
    // The closure keeps the address of the command and reads its names when the check runs. The
    // command must therefore outlive its validators, and a later change of its names shows up in
    // the messages.
    TGridViewFrameActionView *view = &AView;
    return AView.AddOnValidate([view, AHasColumn, AInvalid, AReason](int ARecordIndex) {
        // This test comes before AInvalid because the callers' closures dereference the column
        // without a null check of their own.
        if (!AHasColumn)
            return Outdated(*view);
        // The reason is built only for a row that failed, and the empty string reports a valid
        // one.
        return AInvalid(ARecordIndex) ? AReason(ARecordIndex) : QString();
    });
}

// Finds the frame anew on each call, through the command's action manager. A manager of another
// type, or one without a frame, yields a default Variant instead of a cell value.
Variant ColumnValue(TGridViewFrameActionView &AView, TGridColumn *AColumn, int ARecordIndex)
{
    auto *manager = dynamic_cast<TGridViewFrameActionManager *>(AView.ActionManager());
    TfraGridViewFrame *frame = manager ? manager->GridViewFrame() : nullptr;
    if (!frame)
        return Variant();
    return frame->GetDataController()->GetValue(ARecordIndex, AColumn->ItemIndex);
}

// Null counts as False, so a Null cell passes InvalidateIfTrue but fails InvalidateIfFalse.
bool ColumnBool(TGridViewFrameActionView &AView, TGridColumn *AColumn, int ARecordIndex)
{
    const Variant value = ColumnValue(AView, AColumn, ARecordIndex);
    return !value.IsNull() && value.ToBool();
}

// Null counts as 0, so a Null cell fails InvalidateIfZeroID and passes both the non-zero and the
// negative test.
qint64 ColumnId(TGridViewFrameActionView &AView, TGridColumn *AColumn, int ARecordIndex)
{
    const Variant value = ColumnValue(AView, AColumn, ARecordIndex);
    return value.IsNull() ? 0 : value.ToInt64();
}

// In these templates %1 is the object name, %2 the passive action name and %3 the reason or
// status. A new template has to keep this order, because Because fills them by number.
const QString ItIsAlready = QStringLiteral("This %1 cannot be %2 because it is already %3");
const QString ItIs = QStringLiteral("This %1 cannot be %2 because it is %3");
const QString BecauseText = QStringLiteral("This %1 cannot be %2 because %3");
const QString HasBeenAlready = QStringLiteral("This %1 cannot be %2 because it has been %3 already");
const QString HasTheStatusOf = QStringLiteral("This %1 cannot be %2 because it has the status of \"%3\"");

/// A status test: the row's integer equals the condition's stored integer.
template<class THelper, class TStatus>
TGridViewFrameActionView &StatusTest(
    TGridViewFrameActionView &AView, PGVCColumn AColumn, TStatus ACondition, const QString &ATemplate)
{
    // Compares plain integers and does not convert the cell to a status, so a code that belongs to
    // no status simply fails to match and the row stays valid.
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AColumn != nullptr,
        [AColumn, ACondition](int R) { return AColumn->GetValueAsInt32(R) == THelper::ToInt(ACondition); },
        [view, ACondition, ATemplate](
            int) { return Because(*view, ATemplate, AsciiLowerCase(THelper::AsString(ACondition))); });
}

/// An id test over a grid column or a column behaviour.
template<class TColumn>
TGridViewFrameActionView &IdTest(
    TGridViewFrameActionView &AView, TColumn AColumn, const QString &ABecauseText, bool (*ATest)(qint64))
{
    // ATest is a plain function pointer, so a caller can pass only a lambda without captures.
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AColumn != nullptr,
        [view, AColumn, ATest](int R) {
            // The choice is made at compile time, since the two column types have different
            // interfaces: a behaviour reads its own value, while a grid column needs the command's
            // frame to reach the data.
            if constexpr (std::is_same_v<TColumn, PGVCColumn>)
                return ATest(AColumn->GetValueAsInt64(R));
            else
                return ATest(ColumnId(*view, AColumn, R));
        },
        [view, ABecauseText](int) { return Because(*view, BecauseText, ABecauseText); });
}

} // namespace

// AFailReason completes the phrase "because it is already", so it should be a state such as
// "closed".
TGridViewFrameActionView &InvalidateIfTrue(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &AFailReason)
{
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AColumn != nullptr, [view, AColumn](int R) { return ColumnBool(*view, AColumn, R); },
        [view, AFailReason](int) { return Because(*view, ItIsAlready, AFailReason); });
}

// The column holds the state the command requires. AFailReason follows "because it is", so it has
// to name the opposite of what the column says.
TGridViewFrameActionView &InvalidateIfFalse(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &AFailReason)
{
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AColumn != nullptr, [view, AColumn](int R) { return !ColumnBool(*view, AColumn, R); },
        [view, AFailReason](int) { return Because(*view, ItIs, AFailReason); });
}

// Same test as the grid column form, but the value comes from the behaviour and AFailReason
// completes "because it has been ... already".
TGridViewFrameActionView &InvalidateIfTrue(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &AFailReason)
{
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AColumnBehavior != nullptr, [AColumnBehavior](int R) { return AColumnBehavior->GetValueAsBoolean(R); },
        [view, AFailReason](int) { return Because(*view, HasBeenAlready, AFailReason); });
}

// The behaviour's answer is negated, so a row is rejected when the column reads False.
TGridViewFrameActionView &InvalidateIfFalse(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &AFailReason)
{
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AColumnBehavior != nullptr, [AColumnBehavior](int R) { return !AColumnBehavior->GetValueAsBoolean(R); },
        [view, AFailReason](int) { return Because(*view, HasBeenAlready, AFailReason); });
}

// ABecauseText is a whole clause placed after "because", as in the other ID checks.
TGridViewFrameActionView &InvalidateIfZeroID(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &ABecauseText)
{
    return IdTest(AView, AColumn, ABecauseText, [](qint64 AID) { return AID == 0; });
}

TGridViewFrameActionView &InvalidateIfZeroID(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &ABecauseText)
{
    return IdTest(AView, AColumnBehavior, ABecauseText, [](qint64 AID) { return AID == 0; });
}

// Rejects rows that do point at something: an ID of 7 or -7 fails, while 0 or Null passes.
TGridViewFrameActionView &InvalidateIfNonZeroID(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &ABecauseText)
{
    return IdTest(AView, AColumn, ABecauseText, [](qint64 AID) { return AID != 0; });
}

TGridViewFrameActionView &InvalidateIfNonZeroID(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &ABecauseText)
{
    return IdTest(AView, AColumnBehavior, ABecauseText, [](qint64 AID) { return AID != 0; });
}

// Only IDs below zero fail: -5 is rejected, 0 and 7 pass.
TGridViewFrameActionView &InvalidateIfNegativeID(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &ABecauseText)
{
    return IdTest(AView, AColumn, ABecauseText, [](qint64 AID) { return AID < 0; });
}

TGridViewFrameActionView &InvalidateIfNegativeID(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &ABecauseText)
{
    return IdTest(AView, AColumnBehavior, ABecauseText, [](qint64 AID) { return AID < 0; });
}

// Converts the cell to a status before comparing, unlike StatusTest, which compares the stored
// integers.
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusImageColumnBehavior, TEnabledOrDeletedStatus AFailCondition)
{
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AStatusImageColumnBehavior != nullptr,
        [AStatusImageColumnBehavior, AFailCondition](int R) {
            return TEnabledOrDeletedStatusHelper::FromInt(AStatusImageColumnBehavior->GetValueAsInt32(R))
                == AFailCondition;
        },
        [view, AFailCondition](int) {
            return Because(*view, ItIsAlready, AsciiLowerCase(TEnabledOrDeletedStatusHelper::AsString(AFailCondition)));
        });
}

// The column supplies a Boolean here, which the helper turns into one of the two statuses before
// the comparison.
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusImageColumnBehavior, TDeletedNonDeletedStatus AFailCondition)
{
    TGridViewFrameActionView *view = &AView;
    return Register(
        AView, AStatusImageColumnBehavior != nullptr,
        [AStatusImageColumnBehavior, AFailCondition](int R) {
            return TDeletedNonDeletedStatusHelper::FromBoolean(AStatusImageColumnBehavior->GetValueAsBoolean(R))
                == AFailCondition;
        },
        [view, AFailCondition](int) {
            return Because(
                *view, ItIsAlready, AsciiLowerCase(TDeletedNonDeletedStatusHelper::AsString(AFailCondition)));
        });
}

TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TReferralStatus AFailCondition)
{
    return StatusTest<TReferralStatusHelper>(AView, AStatusColumnBehavior, AFailCondition, ItIsAlready);
}

TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TCustomerStatus AFailCondition)
{
    return StatusTest<TCustomerStatusHelper>(AView, AStatusColumnBehavior, AFailCondition, ItIsAlready);
}

// Uses the "has the status of" wording, where the referral and customer forms say "is already".
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TGlPaymentStatus AFailCondition)
{
    return StatusTest<TGlPaymentStatusHelper>(AView, AStatusColumnBehavior, AFailCondition, HasTheStatusOf);
}

// Adds its closure directly because the message must name the status that matched, and Register's
// reason builder is not told which one that was.
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, const QList<TGlInvoiceStatus> &AFailConditions)
{
    TGridViewFrameActionView *view = &AView;
    return AView.AddOnValidate([view, AStatusColumnBehavior, AFailConditions](int R) {
        if (!AStatusColumnBehavior)
            return Outdated(*view);
        // The cell is read once and compared with the conditions in list order. An empty list
        // rejects nothing as long as the column exists.
        const int value = AStatusColumnBehavior->GetValueAsInt32(R);
        for (const TGlInvoiceStatus condition : AFailConditions)
            if (value == TGlInvoiceStatusHelper::ToInt(condition))
                return Because(*view, HasTheStatusOf, AsciiLowerCase(TGlInvoiceStatusHelper::AsString(condition)));
        return QString();
    });
}

// Lists the one status that is allowed. The message quotes both the status found and the one
// expected, so the test and the text share one closure.
TGridViewFrameActionView &InvalidateIfNot(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TGlBillingStatus APassCondition)
{
    TGridViewFrameActionView *view = &AView;
    return AView.AddOnValidate([view, AStatusColumnBehavior, APassCondition](int R) {
        if (!AStatusColumnBehavior)
            return Outdated(*view);
        const TGlBillingStatus status = TGlBillingStatusHelper::FromInt(AStatusColumnBehavior->GetValueAsInt32(R));
        if (status == APassCondition)
            return QString();
        return QStringLiteral("This %1 cannot be %2 because it has the status of \"%3\" while the status of \"%4\" was "
                              "expected")
            .arg(view->ObjectNameSingle(), view->ActionNamePassive(),
                AsciiLowerCase(TGlBillingStatusHelper::AsString(status)),
                AsciiLowerCase(TGlBillingStatusHelper::AsString(APassCondition)));
    });
}

// Runs once for the whole selection and not per row. AFailText is returned as it stands, so it
// must be a complete sentence.
TGridViewFrameActionView &InvalidateIfDifferentIDs(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &AFailText)
{
    TGridViewFrameActionView *view = &AView;
    return AView.AddOnBatchValidate([view, AColumnBehavior, AFailText](const QList<int> &AIndexes) {
        if (!AColumnBehavior)
            return Outdated(*view);
        // No row or a single row cannot disagree and passes. For the IDs 7, 7, 9 the first gives
        // 7, the second matches and the third returns AFailText.
        if (AIndexes.size() > 1) {
            const qint64 first = AColumnBehavior->GetValueAsInt64(AIndexes.first());
            for (qsizetype i = 1; i < AIndexes.size(); ++i)
                if (AColumnBehavior->GetValueAsInt64(AIndexes.at(i)) != first)
                    return AFailText;
        }
        return QString();
    });
}

// The caller's text replaces the usual template. It should not be empty, since an empty answer is
// what a valid row returns.
TGridViewFrameActionView &InvalidateIfNotPositiveCurrency(
    TGridViewFrameActionView &AView, PGVCColumn ACurrencyColumnBehavior, const QString &AFailText)
{
    return Register(
        AView, ACurrencyColumnBehavior != nullptr,
        [ACurrencyColumnBehavior](int R) { return ACurrencyColumnBehavior->GetValueAsCurrency(R) < Currency(); },
        [AFailText](int) { return AFailText; });
}

} // namespace bcv::TGridViewFrameActionViewValidators
