// Ready-made row and selection validators of grid commands: each registers one validator on the
// command and returns it, so that calls chain. A column that is missing (nullptr: an older database
// lacks it) makes the command invalid for every row with the outdated-version reason.
#pragma once

#include "datacache/ClassCustomerStatus.h"
#include "datacache/ClassDeletedNonDeletedStatus.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/ClassGlBillingStatus.h"
#include "datacache/ClassGlInvoiceStatus.h"
#include "datacache/ClassGlPaymentStatus.h"
#include "datacache/ClassReferralStatus.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/GridViewFrameActionView.h"

namespace bcv {

class TGridColumn;

/// The reasons read "This <object> cannot be <action passive> because …", with the command's own words.
/// Grid-column forms read the value from the command's grid frame; Null reads as False or 0.
namespace TGridViewFrameActionViewValidators {

TGridViewFrameActionView &InvalidateIfTrue(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &AFailReason);
TGridViewFrameActionView &InvalidateIfFalse(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &AFailReason);
TGridViewFrameActionView &InvalidateIfTrue(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &AFailReason);
TGridViewFrameActionView &InvalidateIfFalse(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &AFailReason);
TGridViewFrameActionView &InvalidateIfZeroID(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &ABecauseText);
TGridViewFrameActionView &InvalidateIfZeroID(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &ABecauseText);
TGridViewFrameActionView &InvalidateIfNonZeroID(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &ABecauseText);
TGridViewFrameActionView &InvalidateIfNonZeroID(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &ABecauseText);
TGridViewFrameActionView &InvalidateIfNegativeID(
    TGridViewFrameActionView &AView, TGridColumn *AColumn, const QString &ABecauseText);
TGridViewFrameActionView &InvalidateIfNegativeID(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &ABecauseText);
/// The status from the column's integer; a code outside the statuses raises the helper's error.
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusImageColumnBehavior, TEnabledOrDeletedStatus AFailCondition);
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusImageColumnBehavior, TDeletedNonDeletedStatus AFailCondition);
/// The column's integer equals the status's stored integer ("… because it is already <status>").
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TReferralStatus AFailCondition);
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TCustomerStatus AFailCondition);
/// "… because it has the status of "<status>"".
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TGlPaymentStatus AFailCondition);
/// The first of the statuses the row holds names it.
TGridViewFrameActionView &InvalidateIf(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, const QList<TGlInvoiceStatus> &AFailConditions);
/// Any other billing status than APassCondition fails; a code outside the statuses raises "Invalid work
/// time billing status value: " and the code.
TGridViewFrameActionView &InvalidateIfNot(
    TGridViewFrameActionView &AView, PGVCColumn AStatusColumnBehavior, TGlBillingStatus APassCondition);
/// A selection validator: fails with AFailText when the selected rows do not all hold the first one's id.
TGridViewFrameActionView &InvalidateIfDifferentIDs(
    TGridViewFrameActionView &AView, PGVCColumn AColumnBehavior, const QString &AFailText);
/// A negative amount fails with AFailText; zero passes.
TGridViewFrameActionView &InvalidateIfNotPositiveCurrency(
    TGridViewFrameActionView &AView, PGVCColumn ACurrencyColumnBehavior, const QString &AFailText);

} // namespace TGridViewFrameActionViewValidators

} // namespace bcv
