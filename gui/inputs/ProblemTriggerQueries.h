// The problem-trigger list (rows of TT_INTERRUPTS with their exception type, category, task type,
// project type and client), its record counters, the trigger editor's name-conflict message and the
// questions asked before a trigger is deleted or disabled.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"

#include <functional>

namespace bcv {

/// The list's SELECT with its joins; the expiration year from schema 7, the deleted flag from 16.
QString ProblemTriggerSelectText(int ATablesVersion);
/// Clears the builder and fills it: the SELECT, then the client, task-type and exception-type
/// conditions and the status condition on the deleted and enabled flags.
void BuildProblemTriggerListQuery(TSQL_SelectQueryBuilder &ABuilder, int ATablesVersion,
    const TBarMenuFilterView_CustomerID *ACustomer, const TBarMenuFilterView_EnabledOrDeletedStatus *AStatus,
    const TBarMenuFilterView_ID *AExceptionType, const TBarMenuFilterView_ID *ATaskType);
/// The number of the client's (or task template's) triggers, handed to the controller's consumer.
void CountProblemTriggersByCustomer(
    TDBC_Base *ATriggers, const TBarMenuFilterView_CustomerID *AView, const TDBC_ValueConsumer &AConsumer);
void CountProblemTriggersByTaskTemplate(
    TDBC_Base *ATriggers, const TBarMenuFilterView_TaskTemplateID *AView, const TDBC_ValueConsumer &AConsumer);

/// The status of another trigger with the same name, as the trigger controller answers it.
enum class TProblemTriggerNameOwner { None, Enabled, Disabled, Deleted };
/// Empty without conflict (or when only a deleted trigger has the name); else the editor's message.
QString GetProblemTriggerNameConflict(TProblemTriggerNameOwner AOwner);

/// The number of pending problems a trigger created; the problems controller provides it.
using TTriggerProblemCounter = std::function<qint64(qint64 AProblemTriggerID)>;
/// The texts of a delete or disable confirmation.
struct TProblemTriggerQuestion {
    QString Question;
    QString YesCaption;
    QString NoCaption;
};
/// The count is read while the hourglass shows; with pending problems the question offers to solve
/// them.
TProblemTriggerQuestion BuildDeleteProblemTriggerQuestion(
    const TTriggerProblemCounter &ACounter, qint64 AProblemTriggerID, const QString &AProblemTriggerName);
TProblemTriggerQuestion BuildDisableProblemTriggerQuestion(
    const TTriggerProblemCounter &ACounter, qint64 AProblemTriggerID, const QString &AProblemTriggerName);

} // namespace bcv
