/*
 * Reads, describes and changes one project row, and applies the same changes to groups of projects
 * picked by template, owner, office or recurrence chain. The static operations take ids, pass
 * through a helper that supplies a worker frame, load the row and call the instance operation of
 * the same name. The usual instance change resets the modified marks, sets fields, writes and
 * announces the row, then posts a user action. Base, previous and next ids tie a recurrence chain
 * together; rows that depend on each other are written in one transaction and announced after its
 * commit.
 */
#include "records/workflow/ClassDBC_ProjectRecord.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "datacache/DescriptionTexts.h"
#include "datacache/UserRoleMask.h"
#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "platform/dataaccess/DbConnection.h"
#include "records/WorkflowServices.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/RichTextMacros.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"

#include <cmath>

namespace bcv {

// Local clock time. The timestamp columns hold server time or UTC, so a value from here goes
// through a setter ending in Local or through the server time manager before it is stored.
TDateTime LocalNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

// The explanation alone, for actions that have no words before it: the leading part and the
// separator are both left empty.
QString ExplanationPhrase(const QString &AExplanation)
{
    return BuildExtraActionText(QString(), AExplanation, QString());
}

bool UserIsAdministratorOrManager(TDBC_Factory *ADBC_Factory, qint64 AUserID) noexcept
{
    // The function is noexcept, so an exception that escaped would end the process. A failed
    // lookup and an unknown user both count as having no such role.
    try {
        IDBC_CacheRecord<TDBC_UserRecord> user = ADBC_Factory->GetDBC<TDBC_Users>()->GetRecordIntf(AUserID);
        return user && RoleMaskHasAdministratorOrManager(user->GetRoleMask());
    } catch (...) {
        return false;
    }
}

namespace {

QString TrimmedNoteText(const TExtRichText &ANote)
{
    return Trim(ANote.PlainText);
}

} // namespace

// ---- Accessors

const TDBC_Projects &TDBC_ProjectRecord::Projects() const
{
    // The cast is unchecked: a project record must be created by the projects controller, which
    // also carries the column indexes that the accessors below use.
    return *static_cast<const TDBC_Projects *>(FParentDBC);
}

const TDBC_Projects &TDBC_ProjectRecord::ColumnIndexes() const
{
    return Projects();
}

using TColumnRecord = TDBC_ProjectRecord;
// The column list expands to accessor definitions for the class named by the alias above, so the
// alias has to stay in front of it.
BCV_PROJECT_COLUMNS(BCV_COLUMN_ACCESSOR_DEF)

std::unique_ptr<TSQL_Record> TDBC_ProjectRecord::GetCopy() const
{
    // A full copy with its own field values, owned by the caller. PrepareUserAction keeps one as a
    // snapshot, and CreateRecurrentProject turns one into the next project of a chain.
    return std::make_unique<TDBC_ProjectRecord>(*this);
}

qint64 TDBC_ProjectRecord::GetProjectManagerID() const
{
    // A negative index means that the table has no manager column; the owner then counts as the
    // manager.
    return Projects().IDX_TICKET_MANAGER >= 0 ? GetIdOrZeroByIndex(Projects().IDX_TICKET_MANAGER) : GetProjectOwnerID();
}

void TDBC_ProjectRecord::SetProjectManagerID(qint64 AValue)
{
    // Without a manager column the value is dropped silently, and the getter goes on answering
    // with the owner.
    if (Projects().IDX_TICKET_MANAGER >= 0)
        SetIdOrZeroByIndex(Projects().IDX_TICKET_MANAGER, AValue);
}

qint64 TDBC_ProjectRecord::GetProjectCloserID() const
{
    if (Projects().IDX_TICKET_CLOSER >= 0)
        return GetIdOrZeroByIndex(Projects().IDX_TICKET_CLOSER);
    // Without a closer column the closer is derived: a completed project owned by user 7 reports
    // 7, and an open one reports 0.
    return GetProjectIsCompleted() ? GetProjectOwnerID() : 0;
}

void TDBC_ProjectRecord::SetProjectCloserID(qint64 AValue)
{
    if (Projects().IDX_TICKET_CLOSER >= 0)
        SetIdOrZeroByIndex(Projects().IDX_TICKET_CLOSER, AValue);
}

void TDBC_ProjectRecord::SetProjectParentID(qint64 AValue)
{
    SetIdOrZeroByIndex(Projects().IDX_TICKET_PARENT_ID, AValue);
}

TPeriodInstance TDBC_ProjectRecord::GetProjectPeriodInstance() const
{
    return TPeriodInstance::Create(GetProjectYear(), GetProjectQuarter(), GetProjectMonth(), GetProjectWeek());
}

TWF_ProjectPeriod TDBC_ProjectRecord::GetProjectPeriod() const
{
    // Type and increment belong together, and SetProjectPeriod writes them as a pair. Null columns
    // read as 0 before the conversion.
    TWF_ProjectPeriod period;
    period.PeriodType = IntToProjectPeriodType(GetIntegerOrZeroByIndex(Projects().IDX_TICKET_PERIOD_TYPE));
    period.IncrementValue = GetIntegerOrZeroByIndex(Projects().IDX_TICKET_PERIOD_INCREMENT);
    return period;
}

void TDBC_ProjectRecord::SetProjectPeriod(const TWF_ProjectPeriod &AProjectPeriod)
{
    SetIntegerByIndex(Projects().IDX_TICKET_PERIOD_TYPE, ProjectPeriodTypeToInt(AProjectPeriod.PeriodType));
    SetIntegerByIndex(Projects().IDX_TICKET_PERIOD_INCREMENT, AProjectPeriod.IncrementValue);
}

TWF_ProjectRecurrencyType TDBC_ProjectRecord::GetProjectRecurrencyType() const
{
    return TWF_ProjectRecurrencyTypeHelper::FromInt(GetIntegerOrZeroByIndex(Projects().IDX_TICKET_RECURRENCY_TYPE));
}

void TDBC_ProjectRecord::SetProjectRecurrencyType(TWF_ProjectRecurrencyType AValue)
{
    SetIntegerByIndex(Projects().IDX_TICKET_RECURRENCY_TYPE, TWF_ProjectRecurrencyTypeHelper::ToInt(AValue));
}

TWF_RecurrencyCopyRules TDBC_ProjectRecord::GetRecurrencyCopyRules() const
{
    return IntToRecurrencyCopyRules(GetIntegerOrZeroByIndex(Projects().IDX_TICKET_RECURRENCY_INSTRUCTIONS_RULES));
}

void TDBC_ProjectRecord::SetRecurrencyCopyRules(TWF_RecurrencyCopyRules AValue)
{
    SetIntegerByIndex(Projects().IDX_TICKET_RECURRENCY_INSTRUCTIONS_RULES, RecurrencyCopyRulesToInt(AValue));
}

TExtRichText TDBC_ProjectRecord::GetProjectInstructions() const
{
    return {GetStringByIndex(Projects().IDX_TICKET_INFO), GetValueByIndex(Projects().IDX_TICKET_INFO_RTF)};
}

QString TDBC_ProjectRecord::GetProjectInstructionsPlainText() const
{
    // Runs of white space are compacted so that the text fits on one line; GetProjectInstructions
    // returns it as stored.
    return CompactWhiteSpace(GetStringByIndex(Projects().IDX_TICKET_INFO));
}

void TDBC_ProjectRecord::SetProjectInstructions(const TExtRichText &ARichText)
{
    // Plain and rich text are two columns of one value. Writing just one would let the
    // descriptions, which use the plain text, differ from what the rich text shows.
    SetStringByIndex(Projects().IDX_TICKET_INFO, ARichText.PlainText);
    SetValueByIndex(Projects().IDX_TICKET_INFO_RTF, ARichText.RichTextZip);
}

TDateTime TDBC_ProjectRecord::GetProjectDeadline() const
{
    // A deadline is a date without a time. The whole part of a TDateTime is the day, so a stored
    // 45000.75 is read as 45000; 0 stands for no deadline.
    return std::floor(GetDateTimeOrZeroByIndex(Projects().IDX_TICKET_DUEBY));
}

void TDBC_ProjectRecord::SetProjectDeadline(TDateTime ADeadline)
{
    // The time is cut off on writing as well, so that the column and the getter agree: 45000.75 is
    // stored as 45000.
    SetDateTimeOrZeroByIndex(Projects().IDX_TICKET_DUEBY, std::floor(ADeadline));
}

TWF_ProjectDeadline TDBC_ProjectRecord::GetProjectAutoDeadline() const
{
    const TDBC_Projects &p = Projects();
    const TWF_ProjectRecurrencyType recurrencyType = GetProjectRecurrencyType();
    TWF_ProjectDeadline deadline;
    // The order matters. Init prepares the rule for the recurrence type, then SetDeadlineType
    // picks the kind of deadline, and the questions to ForceDate below are asked after both.
    deadline.Init(recurrencyType);
    deadline.SetDeadlineType(GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_TYPE), recurrencyType);
    TWF_ProjectForceDate &date = deadline.ForceDate;
    // Just the date parts that the chosen rule uses are read. The others keep what the
    // initialisation gave them, whatever their columns contain.
    if (date.UsesMonth())
        date.MonthOfYear
            = TPeriodMonthHelper::FromInt(GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_FORCEDATE_MONTH));
    if (date.UsesMonthOfQuarter())
        date.MonthOfQuarter = TPeriodMonthOfQuarterHelper::FromInt(
            GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER));
    if (date.UsesDayOfMonth())
        date.DayOfMonth
            = TPeriodDayOfMonth::FromInt(GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_FORCEDATE_DAYOFMONTH));
    deadline.MoveToBusinessDate
        = IntToWeekendTransferDirection(GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_TRANSFER_DIRECTION));
    // The custom period counts for this one deadline type; for the others its three columns are
    // ignored.
    if (deadline.FDeadlineType == pdtCustomPeriodEnd)
        deadline.CustomDeadlinePeriod = {GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_CUSTOMPERIOD_MONTHS),
            GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_CUSTOMPERIOD_WEEKS),
            GetIntegerOrZeroByIndex(p.IDX_TICKET_AUTODEADLINE_CUSTOMPERIOD_DAYS)};
    return deadline;
}

void TDBC_ProjectRecord::SetProjectAutoDeadline(const TWF_ProjectDeadline &ADeadline)
{
    // Unlike the getter, this writes all the rule's columns, including those the chosen type does
    // not use. A change of type therefore also replaces the values left by the previous rule.
    const TDBC_Projects &p = Projects();
    SetIntegerByIndex(p.IDX_TICKET_AUTODEADLINE_TYPE, ProjectDeadlineTypeToInt(ADeadline.FDeadlineType));
    SetIntegerByIndex(
        p.IDX_TICKET_AUTODEADLINE_TRANSFER_DIRECTION, WeekendTransferDirectionToInt(ADeadline.MoveToBusinessDate));
    SetIntegerByIndex(p.IDX_TICKET_AUTODEADLINE_FORCEDATE_MONTH, int(ADeadline.ForceDate.MonthOfYear));
    SetIntegerByIndex(p.IDX_TICKET_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER,
        TPeriodMonthOfQuarterHelper::ToInt(ADeadline.ForceDate.MonthOfQuarter));
    SetIntegerByIndex(p.IDX_TICKET_AUTODEADLINE_FORCEDATE_DAYOFMONTH, ADeadline.ForceDate.DayOfMonth.ToInt());
    SetIntegerByIndex(p.IDX_TICKET_AUTODEADLINE_CUSTOMPERIOD_MONTHS, ADeadline.CustomDeadlinePeriod.Months);
    SetIntegerByIndex(p.IDX_TICKET_AUTODEADLINE_CUSTOMPERIOD_WEEKS, ADeadline.CustomDeadlinePeriod.Weeks);
    SetIntegerByIndex(p.IDX_TICKET_AUTODEADLINE_CUSTOMPERIOD_DAYS, ADeadline.CustomDeadlinePeriod.Days);
}

TDateTime TDBC_ProjectRecord::GetCreatedDate() const
{
    // The day is cut from the server's time, not from local time, so near midnight it can differ
    // from the day of GetCreatedTimeStampLocal.
    return std::floor(GetCreatedTimeStampServerTz());
}

TDateTime TDBC_ProjectRecord::GetCreatedTimeStampLocal() const
{
    const TDateTime value = GetCreatedTimeStampServerTz();
    // Zero means no timestamp and must not be converted: a time zone shift would turn it into a
    // real-looking date just beside day 0.
    return value == 0 ? 0 : Projects().DBC_Factory()->ServerTimeManager()->ServerTimeTzToLocalTime(value);
}

TDateTime TDBC_ProjectRecord::GetUpdatedTimeStampLocal() const
{
    const TDateTime value = GetDateTimeOrZeroByIndex(Projects().IDX_TICKET_UPDATED);
    // The updated time is stored in the server's time zone, as the created time is; the completed
    // time below is stored in UTC and needs the other conversion.
    return value == 0 ? 0 : Projects().DBC_Factory()->ServerTimeManager()->ServerTimeTzToLocalTime(value);
}

void TDBC_ProjectRecord::SetUpdatedTimeStampLocal(TDateTime AValue)
{
    // Zero is passed on unconverted, so that clearing the timestamp does not store a shifted zero.
    SetUpdatedTimeStampServerTz(
        AValue == 0 ? 0 : Projects().DBC_Factory()->ServerTimeManager()->LocalTimeToServerTimeTz(AValue));
}

void TDBC_ProjectRecord::SetUpdatedTimeStampServerTz(TDateTime AValue)
{
    SetDateTimeOrZeroByIndex(Projects().IDX_TICKET_UPDATED, AValue);
}

TDateTime TDBC_ProjectRecord::GetCompletedTimeStampLocal() const
{
    const TDateTime value = GetDateTimeOrZeroByIndex(Projects().IDX_TICKET_COMPLETED_TIMESTAMP_UTC);
    // This column is in UTC. Using the conversion of the created and updated times here would be
    // wrong by the server's offset.
    return value == 0 ? 0 : Projects().DBC_Factory()->ServerTimeManager()->ServerTimeUtcToLocalTime(value);
}

void TDBC_ProjectRecord::SetCompletedTimeStampLocal(TDateTime AValue)
{
    // The counterpart of the getter: local time goes in and UTC is stored, while 0 stays 0 and
    // clears the completion time, as CreateProject does for a new row.
    SetDateTimeOrZeroByIndex(Projects().IDX_TICKET_COMPLETED_TIMESTAMP_UTC,
        AValue == 0 ? 0 : Projects().DBC_Factory()->ServerTimeManager()->LocalTimeToServerTimeUtc(AValue));
}

bool TDBC_ProjectRecord::GetProjectIsPastDue() const
{
    const TDateTime deadline = GetProjectDeadline();
    // A new row with id 0, a completed project and a project without a deadline are not past due,
    // however old their other dates are.
    return GetIdentityValue() != 0 && !GetProjectIsCompleted() && deadline != 0 && LocalNow() > deadline;
}

bool TDBC_ProjectRecord::IsFutureProject() const
{
    const qint64 id = GetIdentityValue();
    // A negative id stands for a project that does not exist yet; its absolute value is the id of
    // the project it will follow.
    if (id < 0)
        return true;
    // The other mark of a future project is a row that names itself as its predecessor and has no
    // successor.
    return GetProjectPrevID() == id && GetProjectNextID() == 0;
}

// ---- Texts

QString TDBC_ProjectRecord::GetProjectDescription(const QString &AProjectTemplateName,
    const QString &AProjectInstructions, TWF_ProjectRecurrencyType AProjectRecurrencyType, qint64 AProjectID,
    const TPeriodInstance &APeriodInstance, bool ADeleted, bool APartOfSentence, bool AShowDeleted)
{
    // Future projects show the id they follow. Id -42 as the start of a text gives "Future project
    // occurring after #42", while id 42 gives "Project #42".
    const bool future = AProjectID < 0;
    QString head = future ? QStringLiteral("future project occurring after") : QStringLiteral("project");
    // Inside a sentence the lower-case head is kept; standing alone, its first letter is raised.
    if (!APartOfSentence)
        head[0] = head[0].toUpper();
    QString text = QStringLiteral("%1 #%2").arg(head).arg(qAbs(AProjectID));
    // Template name and instructions go into one quoted part, the instructions on one line and cut
    // at 50 characters. Name "Payroll" with "Send   forms" gives: "Payroll >> Send forms".
    const QString joined = JoinWithSeparator(AProjectTemplateName,
        TruncateWithEllipsis(CompactWhiteSpace(AProjectInstructions).trimmed(), 50), QStringLiteral(" >> "));
    if (!joined.isEmpty())
        text += QStringLiteral(": \"%1\"").arg(joined);
    // The period is named just for a recurrent project that has one; a recurrent project without a
    // period instance keeps the short text.
    if (AProjectRecurrencyType > 0 && !APeriodInstance.IsNone())
        text += QStringLiteral(" for %1 period \"%2\"")
                    .arg(TStdStringCutter::ToSentenceCase(
                             TWF_ProjectRecurrencyTypeHelper::AsString(AProjectRecurrencyType, true), false),
                        APeriodInstance.AsString());
    if (ADeleted && AShowDeleted)
        text = DeletedMarkerPrefix + text;
    return text;
}

QString TDBC_ProjectRecord::GetProjectDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetIdentityValue();
    // An unsaved row has no number to show, so it gets a fixed text before the template is looked
    // up.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new project") : QStringLiteral("New project");
    const qint64 templateID = GetProjectTemplateID();
    const QString name = templateID == 0
        ? QString()
        : Projects().DBC_Factory()->GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(templateID);
    // The instance text leaves out instructions, recurrence and period by passing empty values,
    // which keeps it short enough for action texts and log lines.
    return GetProjectDescription(name, QString(), prtNonRecurrent, id, TPeriodInstance::Create(), GetDeletedValue(),
        APartOfSentence, AShowDeleted);
}

QString TDBC_ProjectRecord::GetProjectDescription(
    TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID, bool APartOfSentence, bool AShowDeleted)
{
    // The project row is not read here, so its deletion state is unknown and the text carries no
    // deleted mark.
    Q_UNUSED(AShowDeleted);
    if (AProjectID == 0)
        return APartOfSentence ? QStringLiteral("new project") : QStringLiteral("New project");
    const QString name = AProjectTemplateID == 0
        ? QString()
        : ADBC_Factory->GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(AProjectTemplateID);
    return GetProjectDescription(
        name, QString(), prtNonRecurrent, AProjectID, TPeriodInstance::Create(), false, APartOfSentence, false);
}

QString TDBC_ProjectRecord::GetProjectDescription(
    TDBC_Factory *ADBC_Factory, qint64 AProjectID, bool APartOfSentence, bool AShowDeleted)
{
    // A future project has no row of its own, so the template is looked up under the absolute
    // value, the project it follows. Id 0 saves the query.
    const qint64 templateID
        = AProjectID == 0 ? 0 : ADBC_Factory->GetDBC<TDBC_Projects>()->DB_GetProjectTemplateID(qAbs(AProjectID));
    return GetProjectDescription(ADBC_Factory, AProjectID, templateID, APartOfSentence, AShowDeleted);
}

QString TDBC_ProjectRecord::GetProjectDescriptionForCustomer(
    TDBC_Factory *ADBC_Factory, qint64 ACustomerID, qint64 AProjectID, qint64 AProjectTemplateID, bool APartOfSentence)
{
    const QString project = GetProjectDescription(ADBC_Factory, AProjectID, AProjectTemplateID, APartOfSentence, false);
    // Without a customer the project text stands alone; otherwise the customer's description
    // follows it after " for ".
    if (ACustomerID == 0)
        return project;
    return JoinWithSeparator(project, TDBC_Customers::GetCustomerDescription(ADBC_Factory, ACustomerID, true, false),
        QStringLiteral(" for "));
}

std::unique_ptr<TDBC_ProjectRecord> TDBC_ProjectRecord::ReadColumn(
    TDBC_Factory *ADBC_Factory, qint64 AProjectID, const char *AColumn)
{
    // Id 0 and a failed read, such as a missing row, both give nullptr. The callers turn that into
    // 0, so they cannot tell a missing project from an empty column.
    if (AProjectID == 0)
        return nullptr;
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Projects>()->CreateDatabaseRecord();
    row->SetIdentityValue(AProjectID);
    try {
        // One column is read instead of the whole row. The record returned is good for the getter
        // of that column alone, since its other fields were not loaded.
        row->SetOtherFieldsNonSelectable(QLatin1String(AColumn));
        row->ExecSelect();
    } catch (const Exception &) {
        return nullptr;
    }
    // Ownership moves from the base pointer to the typed one; the projects controller created the
    // record, which is what makes the cast valid.
    return std::unique_ptr<TDBC_ProjectRecord>(static_cast<TDBC_ProjectRecord *>(row.release()));
}

qint64 TDBC_ProjectRecord::GetProjectCreatorID(TDBC_Factory *ADBC_Factory, qint64 AProjectID)
{
    const std::unique_ptr<TDBC_ProjectRecord> project = ReadColumn(ADBC_Factory, AProjectID, "TICKET_CREATOR");
    return project ? project->GetProjectCreatorID() : 0;
}

qint64 TDBC_ProjectRecord::GetProjectOwnerID(TDBC_Factory *ADBC_Factory, qint64 AProjectID)
{
    const std::unique_ptr<TDBC_ProjectRecord> project = ReadColumn(ADBC_Factory, AProjectID, "TICKET_OWNER");
    return project ? project->GetProjectOwnerID() : 0;
}

qint64 TDBC_ProjectRecord::GetProjectManagerID(TDBC_Factory *ADBC_Factory, qint64 AProjectID)
{
    // The column must be checked before the read. Without it the instance getter would fall back
    // to the owner, a field that a read of TICKET_MANAGER does not load.
    if (ADBC_Factory->GetDBC<TDBC_Projects>()->IDX_TICKET_MANAGER < 0)
        return GetProjectOwnerID(ADBC_Factory, AProjectID);
    const std::unique_ptr<TDBC_ProjectRecord> project = ReadColumn(ADBC_Factory, AProjectID, "TICKET_MANAGER");
    return project ? project->GetProjectManagerID() : 0;
}

TDateTime TDBC_ProjectRecord::GetProjectDeadline(TDBC_Factory *ADBC_Factory, qint64 AProjectID)
{
    const std::unique_ptr<TDBC_ProjectRecord> project = ReadColumn(ADBC_Factory, AProjectID, "TICKET_DUEBY");
    return project ? project->GetProjectDeadline() : 0;
}

QString TDBC_ProjectRecord::GetUserEmailNotificationReason(
    TUserActionType AUserActionType, TUserActionEntityType AEntityType, qint64 AUserID) const
{
    // A completed project gives no reason, with the exception of code 107. CloseProject posts that
    // code after it has set the completed flag, so without the exception a completion would give
    // nobody a reason.
    if (AUserID == 0 || AEntityType != taeProject || (GetProjectIsCompleted() && AUserActionType != 107))
        return QString();
    // The codes that can give a reason. Among those posted here, 304 for a new deadline is in the
    // list, while 305 for changed instructions is not and ends with an empty text.
    static const QList<int> kCodes {103, 107, 303, 304, 316, 322, 323, 324, 327};
    if (!kCodes.contains(int(AUserActionType)))
        return QString();
    // The first match wins, from the closest tie to the widest. A user who both owns and created
    // the project is told of the ownership.
    if (AUserID == GetProjectOwnerID())
        return QStringLiteral("You are the owner of this project");
    if (AUserID == GetProjectCreatorID())
        return QStringLiteral("You are the creator of this project");
    if (AUserID == GetProjectManagerID())
        return QStringLiteral("You are the manager of this project");
    // The role is asked last because it needs a lookup of the user, while the three tests above
    // use fields of this record.
    if (UserIsAdministratorOrManager(Projects().DBC_Factory(), AUserID))
        return QStringLiteral("You have administrator and/or manager privileges");
    return QString();
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_ProjectRecord::PrepareUserAction(
    TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    // The description is built without the deleted mark, so the text for a deletion names the
    // project as it was known before.
    const QString description = GetProjectDescription(true, false);
    // The getter may be called after this record has changed or gone. The shared pointer keeps a
    // copy alive for as long as the lambda exists, and the reasons come from the state at this
    // moment.
    std::shared_ptr<TSQL_Record> holder(GetCopy());
    auto *project = static_cast<TDBC_ProjectRecord *>(holder.get());
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(Projects().DBC_Factory(),
        AUserActionType, taeProject, GetProjectID(), ASessionMutex,
        TUserEmailNotificationReasonGetter(
            [holder, project](TUserActionType AType, TUserActionEntityType AKind, qint64 AUserID) {
                return project->GetUserEmailNotificationReason(AType, AKind, AUserID);
            }));
    action->ForProjectTemplateID(GetProjectTemplateID())
        .ForCustomerID(GetProjectCustomerID())
        .ForUserID(GetProjectOwnerID())
        .ForOfficeID(GetProjectOfficeID())
        .ForProjectInfo(GetProjectInstructions())
        .ForObject(description);
    return action;
}

void TDBC_ProjectRecord::PostAction(
    TUserActionType AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame) const
{
    // The action takes its snapshot of the record here, so fields have to be set before PostAction
    // is called. An empty extra text is not passed on.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(AUserActionType, AFrame.SessionMutex);
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

// ---- Recurrence

void TDBC_ProjectRecord::LoadNextRecurrentProject(qint64 ADefaultOwnerID)
{
    TDBC_Factory *factory = Projects().DBC_Factory();
    const TDBC_Projects &p = Projects();
    // The template may be missing. The chain then goes on with the recurrence type stored in the
    // project and the values copied from its predecessor.
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
        = factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(GetProjectTemplateID());
    // This record is overwritten step by step into its successor. Values of the predecessor that
    // are needed later, such as start, year and deadline rule, are taken out first.
    const TDateTime start = GetCreatedTimeStampServerTz();
    const qint32 year = GetProjectYear();
    TWF_ProjectRecurrency recurrency;
    if (projectTemplate)
        recurrency = projectTemplate->GetRecurrency();
    // The project's own type wins over the template's, so a template edited later does not change
    // the rhythm of a running chain. It must follow the assignment above, which replaces the whole
    // object.
    recurrency.SetRecurrencyType(GetProjectRecurrencyType());
    const TDateTime next = recurrency.GetNextStartDate(start);
    // Zero means that the rule gives no next date. Going on would create a project that starts on
    // day 0, so the error is raised before a field is changed.
    if (next == 0)
        throw Exception(QStringLiteral("Failed to calculate the next recurrence date for last project ProjectID=%1")
                            .arg(GetProjectID()));
    const qint64 customerID = GetProjectCustomerID();
    const TWF_ProjectDeadline autoDeadline = GetProjectAutoDeadline();
    // With this rule the owner and instructions are taken afresh from the template. Otherwise they
    // stay as they are, which means copied from the predecessor.
    if (GetRecurrencyCopyRules() == rcrProjectTemplate && projectTemplate) {
        TWF_OwnerAssignmentMode mode = oamManual;
        const qint64 owner = GetDefaultProjectOwnerID(
            factory, projectTemplate->GetDefaultProjectOwner(), customerID, ADefaultOwnerID, mode);
        // When neither the template nor the default names a user, the predecessor's owner is kept
        // rather than cleared.
        if (owner > 0)
            SetProjectOwnerID(owner);
        SetProjectInstructions(projectTemplate->GetDefaultProjectInstructions());
    }
    SetCreatedTimeStampServerTz(next);
    SetProjectIsCompleted(false);
    // The successor starts with no updated or completed time and no next link; left in place, the
    // predecessor's values would describe the wrong project.
    SetValueByIndex(p.IDX_TICKET_UPDATED, Variant::Null());
    SetValueByIndex(p.IDX_TICKET_COMPLETED_TIMESTAMP_UTC, Variant::Null());
    SetValueByIndex(p.IDX_TICKET_RECURRENT_SEQN, Variant(GetProjectSequenceNumber() + 1));
    // The predecessor link and the sequence number are read from the identity and number this
    // record still has. Project 42 with number 3 gives a successor with predecessor 42 and number
    // 4.
    SetIdOrZeroByIndex(p.IDX_TICKET_RECURRENT_PREV, GetProjectID());
    SetValueByIndex(p.IDX_TICKET_RECURRENT_NEXT, Variant::Null());
    const TPeriodInstance period = recurrency.GetPeriodInstance(GetProjectPeriod(), next);
    const TWF_ProjectRecurrencyType type = recurrency.RecurrencyType;
    // For the two long rhythms the year counts on from the predecessor's period, not from the
    // start date. A yearly project for 2023 that starts in 2024 is followed by one for 2024; the
    // other types take the year from the new period.
    SetProjectYear(type == prtYearly ? year + 1
            : type == prtEvery2Years ? year + 2
                                     : TPeriodYearHelper::ToInt(period.Year));
    SetProjectQuarter(TPeriodQuarterHelper::ToInt(period.Quarter));
    SetProjectMonth(TPeriodMonthHelper::ToInt(period.Month));
    SetProjectWeek(TPeriodWeekHelper::ToInt(period.Week));
    SetDeletedValue(false);
    // The stored rule is applied to the new start date, so the predecessor's deadline is not
    // carried over.
    SetProjectDeadline(recurrency.CalcDeadlineDate(autoDeadline, next));
    // The identity is cleared last, since the predecessor link above still needed it. Id 0 marks
    // the row as new for the insert that follows.
    SetIdentityValue(0);
}

qint64 TDBC_ProjectRecord::GetDefaultProjectOwnerID(TDBC_Factory *ADBC_Factory, const TWF_ProjectOwner &AProjectOwner,
    qint64 ACustomerID, qint64 ADefaultOwnerID, TWF_OwnerAssignmentMode &AOwnerAssignmentMode)
{
    // The default applies unless the template names a user or asks for the customer's
    // representative. The mode tells the caller where the owner came from.
    qint64 candidate = ADefaultOwnerID;
    AOwnerAssignmentMode = oamManual;
    if (AProjectOwner.OwnerType == potUser) {
        candidate = AProjectOwner.UserID;
        AOwnerAssignmentMode = oamFromProjectTemplate;
    } else if (AProjectOwner.OwnerType == potClientRepresentative) {
        candidate = ADBC_Factory->GetDBC<TDBC_Customers>()->GetCustomerRepresentativeID(ACustomerID);
        AOwnerAssignmentMode = oamFromProjectTemplate;
    }
    // A template rule that finds nobody, such as a customer without a representative, falls back
    // to the default. The mode goes back to manual, because the template did not supply the owner.
    if (candidate == 0) {
        AOwnerAssignmentMode = oamManual;
        return ADefaultOwnerID;
    }
    return candidate;
}

void TDBC_ProjectRecord::UpdateProjectTimestamp(
    TDBC_Factory *ADBC_Factory, qint64 AProjectID, const TWF_WriteFrame &AFrame)
{
    if (AProjectID == 0)
        return;
    TDBC_Projects *projects = ADBC_Factory->GetDBC<TDBC_Projects>();
    // The row is read and written inside the worker, so it is fresh when the write happens. The
    // lambda keeps just the controller and the id.
    ForkOrRunWrite(projects->ThreadPool(), AFrame, QStringLiteral("Refreshing project #%1").arg(AProjectID),
        [projects, AProjectID](const TWF_WriteFrame &AWorkerFrame) {
            std::unique_ptr<TDBC_Record> row = projects->CreateDatabaseRecord();
            auto &project = static_cast<TDBC_ProjectRecord &>(*row);
            project.SetIdentityValue(AProjectID);
            project.ExecSelect();
            // The marks left by setting the identity and loading are dropped, so that the update
            // contains the timestamp and not the rest of the row.
            project.ResetModified();
            project.SetUpdatedTimeStampLocal(LocalNow());
            project.NotifyDBC_Update(AWorkerFrame.Broadcaster);
        });
}

void TDBC_ProjectRecord::RunOnProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, const TWF_WriteFrame &AFrame,
    const QString &AWhat, std::function<void(TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AFrame)> AOperation)
{
    // The shared path of the static operations below: the helper loads the row by its id and hands
    // it over with the worker's frame. Operations use that frame, not the one of the caller.
    RunRecordWrite(ADBC_Factory->GetDBC<TDBC_Projects>(), AProjectID, AFrame, AWhat,
        [AOperation = std::move(AOperation)](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            AOperation(static_cast<TDBC_ProjectRecord &>(ARecord), AWorkerFrame);
        });
}

// ---- Creation

void TDBC_ProjectRecord::CreateCustomProject(TDBC_Factory *ADBC_Factory, const TWF_NewProjectValues &AValues,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, std::unique_ptr<TWF_TaskOwnerAndInstructionsList> ASavedInstructions,
    std::unique_ptr<TDBC_DocumentRecordList> AFileAttachments, qint64 AEmailID, const TWF_WriteFrame &AFrame,
    std::unique_ptr<TDBC_NoteRecordTable> ANotes)
{
    // The write helper takes a copyable function, and a lambda that owns a unique_ptr cannot be
    // copied. The three lists are therefore held through shared pointers.
    std::shared_ptr<TWF_TaskOwnerAndInstructionsList> saved(std::move(ASavedInstructions));
    auto files = std::make_shared<std::unique_ptr<TDBC_DocumentRecordList>>(std::move(AFileAttachments));
    auto notes = std::make_shared<std::unique_ptr<TDBC_NoteRecordTable>>(std::move(ANotes));
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Projects>()->ThreadPool(), AFrame, QStringLiteral("Creating a project"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            // The project is created first because the email link, the files and the notes all
            // need its id.
            const qint64 id = CreateProject(ADBC_Factory, AValues, AOwnerAssignmentMode, saved.get(), AWorkerFrame);
            if (AEmailID != 0)
                TWF_Services::EmailLinks().SetEmailProjectID(ADBC_Factory, AEmailID, id, AWorkerFrame);
            // Posting moves the list out of the shared holder, so this body can hand it over once.
            // Without a session the files are posted under user 0.
            if (*files)
                TDBC_DocumentRecordList::PostFiles(std::move(*files),
                    AWorkerFrame.SessionMutex ? AWorkerFrame.SessionMutex->GetCurrentUserID() : 0,
                    AValues.ProjectCustomerID, 0, 0, id, AValues.ProjectTemplateID, 0, 0, 0, AWorkerFrame.SessionMutex,
                    AWorkerFrame.Broadcaster, AWorkerFrame.Thread);
            if (*notes)
                TDBC_NoteRecordTable::PostDeferredNotesForProject(std::move(*notes), AValues.ProjectCustomerID, id,
                    AValues.ProjectTemplateID, AWorkerFrame.SessionMutex, AWorkerFrame.Broadcaster,
                    AWorkerFrame.Thread);
        });
}

qint64 TDBC_ProjectRecord::CreateProject(TDBC_Factory *ADBC_Factory, const TWF_NewProjectValues &AValues,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_TaskOwnerAndInstructionsList *ASavedInstructions,
    const TWF_WriteFrame &AFrame)
{
    // Fills a blank row from the values and leaves the insert, first tasks, invoice and user
    // action to the instance operation at the end.
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Projects>()->CreateDatabaseRecord();
    auto &project = static_cast<TDBC_ProjectRecord &>(*row);
    const TDateTime now = ADBC_Factory->ServerTimeManager()->LocalTimeToServerTimeTz(LocalNow());
    project.SetProjectInstructions(AValues.ProjectInstructions);
    project.SetProjectYear(AValues.ProjectYear);
    project.SetProjectOwnerID(AValues.ProjectOwnerID);
    project.SetProjectManagerID(AValues.ProjectManagerID);
    project.SetProjectCreatorID(AValues.ProjectCreatorID);
    project.SetProjectParentID(AValues.ProjectParentID);
    project.SetProjectTemplateID(AValues.ProjectTemplateID);
    project.SetProjectCustomerID(AValues.ProjectCustomerID);
    project.SetProjectOfficeID(AValues.ProjectOfficeID);
    project.SetProjectDeadline(AValues.ProjectDeadline);
    project.SetProjectQuarter(AValues.ProjectQuarter);
    project.SetProjectMonth(AValues.ProjectMonth);
    project.SetProjectWeek(AValues.ProjectWeek);
    // A given creation time is kept, and 0 means now. The updated time is now in both cases, so a
    // back-dated project still shows when it was entered.
    project.SetCreatedTimeStampServerTz(AValues.CreatedTimeStampServerTz != 0 ? AValues.CreatedTimeStampServerTz : now);
    project.SetUpdatedTimeStampServerTz(now);
    project.SetProjectRecurrencyType(AValues.ProjectRecurrencyType);
    project.SetProjectAutoDeadline(AValues.ProjectAutoDeadline);
    project.SetRecurrencyCopyRules(AValues.RecurrencyCopyRules);
    project.SetProjectPeriod(AValues.ProjectPeriod);
    // A new project starts open, whatever the values came from: no closer, not completed, no
    // completion time.
    project.SetProjectCloserID(0);
    project.SetProjectIsCompleted(false);
    project.SetCompletedTimeStampLocal(0);
    return project.CreateProject(AOwnerAssignmentMode, ASavedInstructions, AFrame);
}

qint64 TDBC_ProjectRecord::CreateProject(TWF_OwnerAssignmentMode AOwnerAssignmentMode,
    const TWF_TaskOwnerAndInstructionsList *ASavedInstructions, const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = Projects().DBC_Factory();
    // Clearing the identity and the deleted flag makes this an insert of a live row even when the
    // record was loaded from another project.
    SetIdentityValue(0);
    SetDeletedValue(false);
    const TWF_ProjectRecurrencyType recurrency = GetProjectRecurrencyType();
    if (recurrency == prtNonRecurrent)
        NotifyDBC_Insert(AFrame.Broadcaster);
    else
        // A recurrent project without its chain base would be a chain the recurrence run cannot follow.
        WriteInOneTransaction(*static_cast<TDBC_Projects *>(FParentDBC), AFrame.Broadcaster,
            [&](TSQL_Query &AQuery) {
                // The base id of a chain's first project is its own id, which is known after the
                // insert. That takes two writes: inserted as 42, the row is then updated with base
                // 42.
                ExecInTransaction(AQuery, ttInsert);
                // Without the reset the update would write the freshly inserted columns a second
                // time.
                ResetModified();
                SetProjectBaseID(GetProjectID());
                ExecInTransaction(AQuery, ttUpdate);
            },
            {{this, ttInsert}});
    // The row is committed from here on. Instructions, tasks, invoice and user action are further
    // steps, and a failure in one of them does not take the project back.
    const qint64 id = GetProjectID();
    // Saved instructions are posted before the first tasks are created; CreateRecurrentProject
    // copies the workflow and creates the tasks in the same order.
    if (ASavedInstructions)
        ASavedInstructions->PostInstructions(factory, id, AFrame);
    TDBC_TaskRecord::CreateTaskOnCreateProject(factory, id, GetProjectTemplateID(), GetProjectOwnerID(),
        GetProjectCustomerID(), GetProjectOfficeID(), GetProjectDeadline(), AFrame);
    TWF_Services::Billing().CreateInvoiceOnCreateProject(factory, id, GetProjectTemplateID(), GetProjectCustomerID(),
        GetProjectYear(), GetProjectQuarter(), GetProjectMonth(), GetProjectWeek(), GetProjectOfficeID(), AFrame);
    const TDateTime deadline = GetProjectDeadline();
    // The extra text starts with the deadline, and a recurrent project adds its rhythm: "due by",
    // the date, "reoccurring" and the schedule in lower case.
    QString extra
        = deadline == 0 ? QStringLiteral("without deadline") : QStringLiteral("due by ") + DeadlineToString(deadline);
    if (recurrency > 0)
        extra += QStringLiteral(" reoccurring ")
            + TWF_ProjectRecurrencyTypeHelper::AsDatedString(recurrency, true, GetCreatedDate()).toLower();
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(TUserActionType(327), AFrame.SessionMutex);
    // Besides the owner, the action records how the owner was chosen, which is why this does not
    // go through PostAction.
    action->ExtraAction(extra).ForAssignee(GetProjectOwnerID(), AOwnerAssignmentMode);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
    return id;
}

// ---- Changes

void TDBC_ProjectRecord::ChangeProjectDeadline(TDBC_Factory *ADBC_Factory, qint64 AProjectID, TDateTime ADeadline,
    const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    RunOnProject(ADBC_Factory, AProjectID, AFrame, QStringLiteral("Changing the project deadline"),
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.ChangeProjectDeadline(ADeadline, AExplanation, AWorkerFrame);
        });
}

void TDBC_ProjectRecord::ChangeProjectDeadline(
    TDateTime ADeadline, const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    // Two texts tell of one change: the project's action just says "to" and the date, while the
    // tasks get a full sentence that names the project deadline. A deadline of 0 clears it and is
    // worded so.
    const QString date = ADeadline == 0 ? QString() : QStringLiteral("to ") + DeadlineToString(std::floor(ADeadline));
    const QString actionText = BuildExtraActionText(date, AExplanation, QStringLiteral(" "));
    const QString taskText = BuildExtraActionText(ADeadline == 0
            ? QStringLiteral("Project deadline was cleared")
            : QStringLiteral("Project deadline changed to ") + DeadlineToString(std::floor(ADeadline)),
        AExplanation, QStringLiteral(" "));
    // The tasks follow before the project row is written. If this step raises, the project keeps
    // its old deadline and no action is posted.
    TDBC_TaskRecordTable::SynchronizeTaskDeadlinesForProject(
        Projects().DBC_Factory(), GetProjectID(), ADeadline, taskText, false, AFrame);
    // Marks left from before are dropped, so that the update contains the deadline and the updated
    // time and no other column.
    ResetModified();
    SetProjectDeadline(ADeadline);
    SetUpdatedTimeStampLocal(LocalNow());
    NotifyDBC_Update(AFrame.Broadcaster);
    // Clearing and setting are two different actions, 303 and 304, so the code must be picked from
    // the new value.
    PostAction(TUserActionType(ADeadline == 0 ? 303 : 304), actionText, AFrame);
}

void TDBC_ProjectRecord::ChangeProjectInstructions(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    const TExtRichText &AProjectInstructions, const TWF_WriteFrame &AFrame)
{
    RunOnProject(ADBC_Factory, AProjectID, AFrame, QStringLiteral("Changing the project instructions"),
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.ChangeProjectInstructions(AProjectInstructions, AWorkerFrame);
        });
}

void TDBC_ProjectRecord::ChangeProjectInstructions(
    const TExtRichText &AProjectInstructions, const TWF_WriteFrame &AFrame)
{
    // Resetting first keeps the write to the two instruction columns and the timestamp. The action
    // has no extra text.
    ResetModified();
    SetProjectInstructions(AProjectInstructions);
    SetUpdatedTimeStampLocal(LocalNow());
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(TUserActionType(305), QString(), AFrame);
}

void TDBC_ProjectRecord::CompleteProject(
    TDBC_Factory *ADBC_Factory, qint64 AProjectID, const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    RunOnProject(ADBC_Factory, AProjectID, AFrame, QStringLiteral("Completing a project"),
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.CompleteProject(AExplanation, AWorkerFrame);
        });
}

void TDBC_ProjectRecord::CompleteProject(const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    // Completing and deleting share CloseProject; the flag decides the texts, the deleted mark and
    // the action code.
    CloseProject(AExplanation, false, AFrame);
}

void TDBC_ProjectRecord::DeleteProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, const QString &AExplanation,
    bool AStopRecurrency, const TWF_WriteFrame &AFrame)
{
    RunOnProject(ADBC_Factory, AProjectID, AFrame, QStringLiteral("Deleting a project"),
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.DeleteProject(AExplanation, AStopRecurrency, AWorkerFrame);
        });
}

void TDBC_ProjectRecord::DeleteProject(const QString &AExplanation, bool AStopRecurrency, const TWF_WriteFrame &AFrame)
{
    // This project is closed before the chain is stopped. The second step goes by the base id and
    // does nothing for a project without one.
    CloseProject(AExplanation, true, AFrame);
    if (AStopRecurrency)
        TDBC_ProjectRecordTable::StopRecurrencyByProjectBaseID(
            Projects().DBC_Factory(), GetProjectBaseID(), AExplanation, AFrame);
}

void TDBC_ProjectRecord::CloseProject(const QString &AExplanation, bool ADelete, const TWF_WriteFrame &AFrame)
{
    // The text given to the tasks tells why they were completed: "project is completed" or
    // "project is deleted", followed by the user's explanation.
    const QString taskText
        = BuildExtraActionText(ADelete ? QStringLiteral("project is deleted") : QStringLiteral("project is completed"),
            AExplanation, QStringLiteral(", "));
    // The open work is ended before the project is marked. A failure here leaves the project open,
    // so the operation can be repeated.
    TDBC_TaskRecordTable::CompleteTasksByProject(Projects().DBC_Factory(), GetProjectID(), taskText, false, AFrame);
    // One reading of the clock serves both timestamps, so completed and updated name the same
    // moment although one is stored in UTC and the other in server time.
    const TDateTime now = LocalNow();
    ResetModified();
    if (ADelete)
        SetDeletedValue(true);
    SetCompletedTimeStampLocal(now);
    SetUpdatedTimeStampLocal(now);
    // The closer is the user of the session; without a session it is 0. A deleted project is
    // marked completed too, so both ways of closing leave the same fields set.
    SetProjectCloserID(AFrame.SessionMutex ? AFrame.SessionMutex->GetCurrentUserID() : 0);
    SetProjectIsCompleted(true);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(TUserActionType(ADelete ? 103 : 107), ExplanationPhrase(AExplanation), AFrame);
}

void TDBC_ProjectRecord::ReassignProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 ANewProjectOwnerID,
    const TExtRichText &AReassignmentNote, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    RunOnProject(ADBC_Factory, AProjectID, AFrame, QStringLiteral("Reassigning a project"),
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.ReassignProject(ANewProjectOwnerID, AReassignmentNote, AOwnerAssignmentMode, AWorkerFrame);
        });
}

void TDBC_ProjectRecord::ReassignProject(qint64 ANewProjectOwnerID, const TExtRichText &AReassignmentNote,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    // With an unchanged owner nothing is written and no action is posted, but a note is still
    // stored below.
    if (ANewProjectOwnerID != GetProjectOwnerID()) {
        ResetModified();
        SetProjectOwnerID(ANewProjectOwnerID);
        NotifyDBC_Update(AFrame.Broadcaster);
        // The action is prepared after the owner was set, so its snapshot and its reasons for
        // notifying users already refer to the new owner.
        const QString note = TrimmedNoteText(AReassignmentNote);
        std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(TUserActionType(316), AFrame.SessionMutex);
        action->ForAssignee(ANewProjectOwnerID, AOwnerAssignmentMode).ForNote(AReassignmentNote);
        // The quoted part needs visible text. A note that has content but no plain text is
        // attached to the action without being quoted.
        if (!AReassignmentNote.IsBlank() && !note.isEmpty())
            action->ExtraAction(QStringLiteral("with the following note: \"%1\"").arg(note));
        TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
    }
    // The note is also kept as a note of the project in its own right, apart from the action that
    // mentions it.
    if (!AReassignmentNote.IsBlank())
        TWF_Services::NotesAndProblems().CreateNewNoteForProject(Projects().DBC_Factory(), AReassignmentNote,
            GetProjectCustomerID(), GetProjectID(), GetProjectTemplateID(), AFrame);
}

void TDBC_ProjectRecord::StopRecurrency(const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    // Stops this row alone. The chain-wide operations of the table call it for each selected row.
    ResetModified();
    SetUpdatedTimeStampLocal(LocalNow());
    SetProjectRecurrencyType(prtStopped);
    NotifyDBC_Update(AFrame.Broadcaster);
    // Stopping a chain calls this for many rows, so the action is posted just for the last
    // instance; otherwise a chain of 12 projects would log 12 stops.
    if (GetProjectIsLastRecurrentInstance())
        PostAction(TUserActionType(310), ExplanationPhrase(AExplanation), AFrame);
}

void TDBC_ProjectRecord::ChangeRecurrencyCopyRules(
    TWF_RecurrencyCopyRules ARecurrencyCopyRules, const TWF_WriteFrame &AFrame)
{
    // The rule is set on this row alone. As in StopRecurrency, the row is written in any case but
    // the action is left to the last instance, so that a chain-wide change is logged once.
    ResetModified();
    SetUpdatedTimeStampLocal(LocalNow());
    SetRecurrencyCopyRules(ARecurrencyCopyRules);
    NotifyDBC_Update(AFrame.Broadcaster);
    if (GetProjectIsLastRecurrentInstance())
        PostAction(TUserActionType(312),
            QStringLiteral("to copy task instructions and owners from ")
                + RecurrencyCopyRulesToStr(ARecurrencyCopyRules),
            AFrame);
}

void TDBC_ProjectRecord::ChangeProjectOffice(qint64 ANewOfficeID, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetUpdatedTimeStampLocal(LocalNow());
    // The office is set before the action is posted, because PostOfficeAction words its text from
    // the record's current office.
    SetProjectOfficeID(ANewOfficeID);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostOfficeAction(AFrame);
}

void TDBC_ProjectRecord::UpdateProject(bool ARecurrencyCopyRulesChanged, bool AAutoDeadlineChanged,
    bool ADeadlineChanged, const QString &ADeadlineChangeExplanation, bool APeriodInstanceChanged,
    bool AInstructionsChanged, bool AOfficeChanged, const TWF_WriteFrame &AFrame)
{
    // The caller has already set the new values on this record, and the flags say which groups
    // changed. The modified marks must not be reset here, or the write at the end would lose those
    // values.
    TDBC_Factory *factory = Projects().DBC_Factory();
    // The rule holds for the whole chain, so the other projects of the base are changed too. This
    // project is excluded because its own row is written below.
    if (ARecurrencyCopyRulesChanged) {
        TDBC_ProjectRecordTable::ChangeRecurrencyCopyRulesByProjectBaseID(
            factory, GetRecurrencyCopyRules(), GetProjectBaseID(), GetProjectID(), AFrame);
        if (GetProjectIsLastRecurrentInstance())
            PostAction(TUserActionType(312),
                QStringLiteral("to copy task instructions and owners from ")
                    + RecurrencyCopyRulesToStr(GetRecurrencyCopyRules()),
                AFrame);
    }
    // The deadline rule is passed on along the chain as the copy rule is, again without this
    // project. The other rows get no action of their own, so this one records the change.
    if (AAutoDeadlineChanged) {
        const TWF_ProjectDeadline deadline = GetProjectAutoDeadline();
        TDBC_ProjectRecordTable::ChangeAutoDeadlineByProjectBaseID(
            factory, deadline, GetProjectBaseID(), GetProjectID(), AFrame);
        PostAction(TUserActionType(313),
            QStringLiteral("by setting the new rule: ") + deadline.AsString(true, GetProjectRecurrencyType()), AFrame);
    }
    // Here the action is posted but the tasks keep their deadlines; ChangeProjectDeadline is the
    // operation that carries a new date to them.
    if (ADeadlineChanged) {
        const TDateTime deadline = GetProjectDeadline();
        PostAction(TUserActionType(deadline == 0 ? 303 : 304),
            BuildExtraActionText(deadline == 0 ? QString() : QStringLiteral("to ") + DeadlineToString(deadline),
                ADeadlineChangeExplanation, QStringLiteral(" ")),
            AFrame);
    }
    // An empty period text means that the period was removed, which is an action of its own.
    if (APeriodInstanceChanged) {
        const QString period = GetProjectPeriodInstance().AsString();
        if (period.isEmpty())
            PostAction(TUserActionType(314), QString(), AFrame);
        else
            PostAction(TUserActionType(315), QStringLiteral("to ") + period, AFrame);
    }
    if (AInstructionsChanged)
        PostAction(TUserActionType(305), QString(), AFrame);
    if (AOfficeChanged)
        PostOfficeAction(AFrame);
    // The general action 102 is posted when no flag is set, so that a save with other changes
    // still leaves a trace.
    if (!ARecurrencyCopyRulesChanged && !AAutoDeadlineChanged && !ADeadlineChanged && !APeriodInstanceChanged
        && !AInstructionsChanged && !AOfficeChanged)
        PostAction(TUserActionType(102), QString(), AFrame);
    // One write covers all the changed fields, after the actions were posted from the same values.
    NotifyDBC_Update(AFrame.Broadcaster);
}

void TDBC_ProjectRecord::PostOfficeAction(const TWF_WriteFrame &AFrame) const
{
    // The text comes from the record, so the new office must already be set. Office 0 means that
    // the assignment was removed and has its own code without a text.
    const qint64 office = GetProjectOfficeID();
    if (office == 0)
        PostAction(TUserActionType(301), QString(), AFrame);
    else
        PostAction(TUserActionType(302),
            QStringLiteral("to ")
                + TWF_Services::NotesAndProblems().GetOfficeDescription(Projects().DBC_Factory(), office, true, true),
            AFrame);
}

void TDBC_ProjectRecord::CopyWorkflowFromProjectTemplate(const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = Projects().DBC_Factory();
    // The template's values are copied out inside the block so that the handle on the cached
    // record is gone before the writes below begin. A missing template ends the operation without
    // a change.
    TWF_ProjectOwner rule;
    TExtRichText instructions;
    QString extra;
    {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
            = factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(GetProjectTemplateID());
        if (!projectTemplate)
            return;
        rule = projectTemplate->GetDefaultProjectOwner();
        instructions = projectTemplate->GetDefaultProjectInstructions();
        extra = QStringLiteral("from project template \"%1\"").arg(projectTemplate->GetProjectTemplateName());
    }
    // Where the template gives no owner, the user of the session takes the project, or 0 without a
    // session.
    TWF_OwnerAssignmentMode mode = oamManual;
    const qint64 owner = GetDefaultProjectOwnerID(
        factory, rule, GetProjectCustomerID(), AFrame.SessionMutex ? AFrame.SessionMutex->GetCurrentUserID() : 0, mode);
    // Just a saved project has a row to change. For a future one, with a negative id, the action
    // is posted and the tasks' workflow copied without touching a project row.
    if (GetProjectID() > 0) {
        TExtRichText blank;
        blank.MakeBlank();
        ReassignProject(owner, blank, mode, AFrame);
        ChangeProjectInstructions(instructions, AFrame);
    }
    // This action comes on top of those of the two changes above and tells where the values were
    // taken from.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(TUserActionType(317), AFrame.SessionMutex);
    action->ForAssignee(owner, mode).ExtraAction(extra);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
    // The owner is read again from the record, so for a saved project the tasks get the one
    // assigned above.
    TDBC_TaskRecordTable::CopyWorkflowFromTaskTemplate(
        factory, GetProjectID(), GetProjectOwnerID(), GetProjectCustomerID(), AFrame);
}

void TDBC_ProjectRecord::CopyWorkflowFromPreviousProject(const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = Projects().DBC_Factory();
    const qint64 id = GetProjectID();
    // A future project names its predecessor by its negative id: -42 copies from project 42. A
    // saved one uses its previous link, and without a link there is nothing to copy.
    const qint64 previousID = id < 0 ? -id : GetProjectPrevID();
    if (previousID == 0)
        return;
    std::unique_ptr<TDBC_Record> row = factory->GetDBC<TDBC_Projects>()->CreateDatabaseRecord();
    auto &previous = static_cast<TDBC_ProjectRecord &>(*row);
    try {
        previous.SetIdentityValue(previousID);
        previous.ExecSelect();
    } catch (const Exception &) {
        // Nothing is copied; the failure is told, not raised, so the caller's cascade goes on.
        TWF_WriteFailureLogs::Report(AFrame.Broadcaster,
            QStringLiteral("Reading project #%1 to copy its workflow").arg(previousID), std::current_exception());
        return;
    }
    const qint64 owner = previous.GetProjectOwnerID();
    const QString extra = QStringLiteral("from previous ") + previous.GetProjectDescription(true, false);
    // A future project has no row yet, so owner and instructions are not written; the action and
    // the copy of the task workflow are still made for it.
    if (id > 0) {
        TExtRichText blank;
        blank.MakeBlank();
        ReassignProject(owner, blank, oamFromPreviousProject, AFrame);
        ChangeProjectInstructions(previous.GetProjectInstructions(), AFrame);
    }
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(TUserActionType(319), AFrame.SessionMutex);
    action->ForAssignee(owner, oamFromPreviousProject).ExtraAction(extra);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
    // The id is passed as it is, negative for a future project, together with the positive id of
    // the project to copy from.
    TDBC_TaskRecordTable::CopyWorkflowFromPreviousProject(
        factory, id, previousID, GetProjectOwnerID(), GetProjectCustomerID(), extra, false, true, AFrame);
}

void TDBC_ProjectRecord::AddProjectMacros(IRichTextMacroManager &ARichTextMacroManager, const QString &AProjectName,
    TDateTime AProjectDueBy, qint32 AProjectYear, qint32 AProjectQuarter, qint32 AProjectMonth, qint32 AProjectWeek)
{
    // A project without a deadline gets words instead of a date for day 0, so that a text built
    // from the macro stays readable.
    const QString dueBy
        = AProjectDueBy == 0 ? QStringLiteral("no deadline") : DeadlineToString(std::floor(AProjectDueBy));
    const TPeriodInstance period = TPeriodInstance::Create(AProjectYear, AProjectQuarter, AProjectMonth, AProjectWeek);
    ARichTextMacroManager.AddMacro(QStringLiteral("PROJECT_NAME"), AProjectName, emmDefault);
    ARichTextMacroManager.AddMacro(QStringLiteral("PROJECT_DUEBY"), dueBy, emmDefault);
    // Two macro names give the same deadline text; a change to its format must reach both.
    ARichTextMacroManager.AddMacro(QStringLiteral("PROJECT_DEADLINE"), dueBy, emmDefault);
    ARichTextMacroManager.AddMacro(
        QStringLiteral("PROJECT_YEAR"), TPeriodYearHelper::AsString(period.Year), emmDefault);
    ARichTextMacroManager.AddMacro(
        QStringLiteral("PROJECT_QUARTER"), TPeriodQuarterHelper::AsString(period.Quarter), emmDefault);
    ARichTextMacroManager.AddMacro(
        QStringLiteral("PROJECT_MONTH"), TPeriodMonthHelper::AsLongString(period.Month), emmDefault);
    ARichTextMacroManager.AddMacro(
        QStringLiteral("PROJECT_WEEK"), TPeriodWeekHelper::AsString(period.Week), emmDefault);
    ARichTextMacroManager.AddMacro(QStringLiteral("PROJECT_PERIOD"), period.AsString(), emmDefault);
}

// ---- Recurrent successors

bool TDBC_ProjectRecord::CreateRecurrentProject(TDBC_Factory *ADBC_Factory, qint64 AProjectBaseID,
    const TOnStringEventHandler &AStatusHandler, const TOnStringEventHandler &AErrorHandler,
    const TWF_WriteFrame &AFrame)
{
    // Creates at most one successor per call. A chain that is several periods behind catches up by
    // one project each time the operation runs.
    TDBC_Projects *projects = ADBC_Factory->GetDBC<TDBC_Projects>();
    TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
    // The last project is looked up outside the try, so a failure here goes to the caller rather
    // than to the error handler given to this call.
    const qint64 lastID = projects->DB_GetLastOccurredProjectForBaseProject(query.get(), AProjectBaseID);
    try {
        std::unique_ptr<TDBC_Record> previousRow = projects->CreateDatabaseRecord();
        auto &previous = static_cast<TDBC_ProjectRecord &>(*previousRow);
        previous.SetIdentityValue(lastID);
        previous.ExecSelect(*query);
        // The successor starts as a full copy, so all that LoadNextRecurrentProject leaves alone,
        // such as customer, office and base id, passes on to it. The predecessor stays loaded for
        // its link.
        std::unique_ptr<TSQL_Record> nextRow = previous.GetCopy();
        auto &next = static_cast<TDBC_ProjectRecord &>(*nextRow);
        next.LoadNextRecurrentProject(AFrame.SessionMutex ? AFrame.SessionMutex->GetCurrentUserID() : 0);
        const TDateTime serverNow = ADBC_Factory->ServerTimeManager()->GetDatabaseServerTimeTz();
        // Whole days in server time are compared. A start at 45000.75 is due when the server shows
        // 45000.25, but a start on day 45001 is not. Nothing has been written yet, so false just
        // means not due.
        if (std::floor(next.GetCreatedTimeStampServerTz()) > std::floor(serverNow))
            return false;
        next.SetUpdatedTimeStampServerTz(serverNow);

        // The successor and its link are one step: a successor without its link would leave the chain
        // with two last projects and the next run would create a duplicate.
        WriteInOneTransaction(*projects, AFrame.Broadcaster,
            [&](TSQL_Query &ATransactionQuery) {
                next.ExecInTransaction(ATransactionQuery, ttInsert);
                // The successor's id is known after its insert, so the link comes second. The
                // reset keeps the predecessor's update to the link and what the timestamp step
                // adds.
                previous.ResetModified();
                previous.SetIdOrZeroByIndex(projects->IDX_TICKET_RECURRENT_NEXT, next.GetProjectID());
                previous.ExecInTransaction(ATransactionQuery, ttUpdate);
            },
            {{&next, ttInsert}, {&previous, ttUpdate}});
        // Both rows are committed at this point. The steps below add to a project that exists, and
        // an error in them is reported without removing it.
        const qint64 newID = next.GetProjectID();

        const QString startText = DeadlineToString(next.GetCreatedDate());
        const qint64 sequence = next.GetProjectSequenceNumber();
        // The type is read as a number from its column; together with the start date it gives the
        // wording of the schedule used in both the action and the status.
        const QString schedule = TWF_ProjectRecurrencyTypeHelper::AsDatedString(
            next.GetIntegerOrZeroByIndex(projects->IDX_TICKET_RECURRENCY_TYPE), true, next.GetCreatedDate())
                                     .toLower();
        const TWF_RecurrencyCopyRules rules = next.GetRecurrencyCopyRules();
        // The owner was settled in LoadNextRecurrentProject, which does not return the mode, so it
        // is derived again from the copy rule.
        std::unique_ptr<TDBC_UserActionRecord> action
            = next.PrepareUserAction(TUserActionType(327), AFrame.SessionMutex);
        action
            ->ForAssignee(
                next.GetProjectOwnerID(), rules == rcrPreviousProject ? oamFromPreviousProject : oamFromProjectTemplate)
            .ExtraAction(QStringLiteral("based on the %1 project schedule as the sequence instance #%2 for date %3")
                             .arg(schedule)
                             .arg(sequence)
                             .arg(startText));
        TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
        if (AStatusHandler)
            AStatusHandler(QStringLiteral("Created a new instance of %1 project #%2, sequence #%3 for date %4")
                               .arg(schedule)
                               .arg(newID)
                               .arg(sequence)
                               .arg(startText));
        // The workflow is copied before the tasks are created. Owner and instructions of the
        // project itself are already there, since the row began as a copy, so the table's
        // operation is called directly.
        if (rules == rcrPreviousProject)
            TDBC_TaskRecordTable::CopyWorkflowFromPreviousProject(ADBC_Factory, newID, lastID, next.GetProjectOwnerID(),
                next.GetProjectCustomerID(), previous.GetProjectDescription(true, false), false, false, AFrame);
        TDBC_TaskRecord::CreateTaskOnCreateProject(ADBC_Factory, newID, next.GetProjectTemplateID(),
            next.GetProjectOwnerID(), next.GetProjectCustomerID(), next.GetProjectOfficeID(), next.GetProjectDeadline(),
            AFrame);
        TWF_Services::Billing().CreateInvoiceOnCreateProject(ADBC_Factory, newID, next.GetProjectTemplateID(),
            next.GetProjectCustomerID(), next.GetProjectYear(), next.GetProjectQuarter(), next.GetProjectMonth(),
            next.GetProjectWeek(), next.GetProjectOfficeID(), AFrame);
        return true;
    } catch (const Exception &AError) {
        // The error is told to the handler and the result is false, so that a run over many chains
        // goes on. Without a handler it is dropped.
        if (AErrorHandler)
            AErrorHandler(QStringLiteral("An error occurred when creating the project for Base Project ID=%1: %2")
                              .arg(AProjectBaseID)
                              .arg(AError.Message()));
        return false;
    }
}

void TDBC_ProjectRecord::ExecInTransaction(TSQL_Query &AQuery, TDBC_TransactionType ATransactionType)
{
    // The caller owns the transaction and the announcement; this writes the row through the given
    // query and does nothing more.
    UpdateTimestamps(ATransactionType);
    // Inside the notifying flag the change ids count as this process's own, as in the notifying writes.
    FIsNotifying = true;
    try {
        // Anything but an insert is written as an update. After an insert the callers read the new
        // id from the record straight away.
        if (ATransactionType == ttInsert)
            ExecInsert(AQuery, true);
        else
            ExecUpdate(AQuery);
    } catch (...) {
        // The flag must be cleared on failure as well, or later writes of this record would still
        // run as if a notification were under way.
        FIsNotifying = false;
        throw;
    }
    FIsNotifying = false;
}

void TDBC_ProjectRecord::WriteInOneTransaction(TDBC_Projects &AProjects, void *ABroadcaster,
    const std::function<void(TSQL_Query &AQuery)> &AWrites,
    const std::vector<std::pair<TDBC_ProjectRecord *, TDBC_TransactionType>> &AAnnounce)
{
    // The writes have to use the query they are handed, since the transaction belongs to its
    // connection; a write through another query would stand outside it.
    TSQL_QueryPtr query = AProjects.DBC_Factory()->CreateQuery();
    TDbConnection &connection = *query->Connection();
    connection.StartTransaction();
    try {
        AWrites(*query);
        connection.Commit();
    } catch (...) {
        // The rollback undoes all the writes together, and the rethrow skips the announcements, so
        // listeners do not hear of rows that were not stored.
        connection.Rollback();
        throw;
    }
    // Listeners are told after the commit, when the rows can be read by others, and in the order
    // given: a new successor before its changed predecessor.
    for (const auto &[record, kind] : AAnnounce)
        AProjects.DBC_Monitor()->FireDBCMT(
            etProject, record->GetProjectID(), kind, ABroadcaster, record, &AProjects, false, record->DbcmtId());
}

// ---- Table

TDBC_ProjectRecordTable::TDBC_ProjectRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(ADBC_Factory->GetDBC<TDBC_Projects>(), QStringLiteral("TT_TICKETS"), QStringLiteral("TICKET_ID"),
        QStringLiteral("TICKET_DELETED"), QString(), 0)
{ }

bool TDBC_ProjectRecordTable::CreateRecurrentProjects(TDBC_Factory *ADBC_Factory,
    const TDBC_ProjectRecord::TOnStringEventHandler &AStatusHandler,
    const TDBC_ProjectRecord::TOnStringEventHandler &AErrorHandler, const TWF_WriteFrame &AFrame)
{
    // The ids are collected before a project is created, so the new rows cannot affect the running
    // query. A chain is found by its first row, with sequence number 0 and a positive recurrence
    // type, not by its later members.
    QList<qint64> bases;
    ADBC_Factory->sqlIterate(QStringLiteral("SELECT DISTINCT TICKET_ID FROM [TT_TICKETS] WHERE "
                                            "([TICKET_RECURRENT_SEQN]=0) AND ([TICKET_RECURRENCY_TYPE]>0)"),
        [&](TSQL_Query &ARow) { bases << ARow.FieldByName(QStringLiteral("TICKET_ID")).Value().ToInt64(); });
    if (AStatusHandler)
        AStatusHandler(bases.isEmpty() ? QStringLiteral("No active recurrent projects detected")
                                       : QStringLiteral("Found %1 active recurrent projects").arg(bases.size()));
    bool created = false;
    for (qint64 base : bases) {
        // Each chain has its own try, so an error in one does not keep the others from getting
        // their successors.
        try {
            if (TDBC_ProjectRecord::CreateRecurrentProject(ADBC_Factory, base, AStatusHandler, AErrorHandler, AFrame))
                created = true;
        } catch (const Exception &AError) {
            if (AErrorHandler)
                AErrorHandler(QStringLiteral("An error occurred in TDBC_ProjectRecordTable.CreateRecurrentProjects: ")
                    + AError.Message());
        }
    }
    // True when at least one project was created. A false result covers both nothing due and
    // failures, which the error handler alone tells apart.
    return created;
}

void TDBC_ProjectRecordTable::Iterate(const std::function<void(TDBC_ProjectRecord *ARecord, bool &AStop)> &AHandler)
{
    // The table is bound to the projects controller, so its rows are project records and the cast
    // holds.
    TSQL_Table::Iterate(
        fAll, [&](TSQL_Record *ARecord, bool &AStop) { AHandler(static_cast<TDBC_ProjectRecord *>(ARecord), AStop); });
}

namespace {

void AddCondition(TSQL_WhereQueryBuilder &AWhere, const QString &AColumn, const Variant &AValue, TFieldType AType,
    const char *AOperator = "=")
{
    // The column is qualified with the table and joined by AND, so a row has to meet all the
    // conditions added this way. The operator is equality unless another is given.
    AWhere.AddCondition(QStringLiteral("[TT_TICKETS].[%1]").arg(AColumn), AValue, AType, QLatin1String(AOperator),
        QStringLiteral("AND"));
}

void AddRecurrent(TSQL_WhereQueryBuilder &AWhere)
{
    // The same test that CreateRecurrentProjects uses: a type above 0 is a running recurrence, so
    // rows that do not repeat are left alone.
    AddCondition(AWhere, QStringLiteral("TICKET_RECURRENCY_TYPE"), Variant(qint32(0)), ftInteger, ">");
}

} // namespace

void TDBC_ProjectRecordTable::ForEachSelected(TDBC_Factory *ADBC_Factory, const TWF_WriteFrame &AFrame,
    const QString &AWhat, const std::function<void(TSQL_WhereQueryBuilder &AWhere)> &ASelect,
    const std::function<void(TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AFrame)> &AAction)
{
    ForkOrRunWrite(
        ADBC_Factory->GetDBC<TDBC_Projects>()->ThreadPool(), AFrame, AWhat, [=](const TWF_WriteFrame &AWorkerFrame) {
            // The selector and the action are captured by value, so they remain usable after the
            // caller has returned. Table and conditions are created inside the worker.
            TDBC_ProjectRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            ASelect(where);
            // The rows are loaded before the first action runs. An action can therefore change the
            // very column that selected its row without disturbing the loop.
            table.LoadTable(where, QString(), {});
            table.Iterate([&](TDBC_ProjectRecord *ARecord, bool &) { AAction(*ARecord, AWorkerFrame); });
        });
}

void TDBC_ProjectRecordTable::CompleteProjectsOfTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    // Id 0 means no template. Without this return the condition would be built with 0 and could
    // reach projects that belong to no template.
    if (AProjectTemplateID == 0)
        return;
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Completing the projects of a template"),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            // Projects already closed or deleted are left out, so their completion time and closer
            // are not overwritten.
            AddCondition(AWhere, QStringLiteral("TICKET_CLOSED"), Variant(false), ftBoolean);
            AddCondition(AWhere, QStringLiteral("TICKET_TYPE_ID"), Variant(AProjectTemplateID), ftLargeint);
            AddCondition(AWhere, QStringLiteral("TICKET_DELETED"), Variant(false), ftBoolean);
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.CompleteProject(AExplanation, AWorkerFrame);
        });
}

void TDBC_ProjectRecordTable::StopRecurrencyByProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    // As above, id 0 must not become a condition; here it would stop chains that have no template.
    if (AProjectTemplateID == 0)
        return;
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Stopping the recurrent projects of a template"),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            // Closed projects are included on purpose of the chain: a finished member still
            // carries the recurrence type, and the first row is the one the next run looks at.
            AddRecurrent(AWhere);
            AddCondition(AWhere, QStringLiteral("TICKET_TYPE_ID"), Variant(AProjectTemplateID), ftLargeint);
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.StopRecurrency(AExplanation, AWorkerFrame);
        });
}

void TDBC_ProjectRecordTable::StopRecurrencyByProjectBaseID(
    TDBC_Factory *ADBC_Factory, qint64 AProjectBaseID, const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    if (AProjectBaseID == 0)
        return;
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Stopping a recurrent project"),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            // The first project carries its own id as base, so this one condition finds the head
            // of the chain together with its successors.
            AddRecurrent(AWhere);
            AddCondition(AWhere, QStringLiteral("TICKET_RECURRENT_BASE"), Variant(AProjectBaseID), ftLargeint);
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.StopRecurrency(AExplanation, AWorkerFrame);
        });
}

void TDBC_ProjectRecordTable::StopRecurrencyByProjectIDs(TDBC_Factory *ADBC_Factory,
    const TStdUniqueIdList &AProjectIDs, const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    if (AProjectIDs.Count() == 0)
        return;
    // The ids are copied because the work may run after the caller's list is gone.
    std::shared_ptr<TStdUniqueIdList> ids(AProjectIDs.GetCopy());
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Projects>()->ThreadPool(), AFrame,
        QStringLiteral("Stopping recurrent projects"), [=](const TWF_WriteFrame &AWorkerFrame) {
            // Works in two passes: the projects lead to their bases, then the bases lead to whole
            // chains. Projects 11 and 12 of base 10 give the single base 10, so that chain is
            // stopped once. There can be no more bases than ids.
            TStdUniqueIdList bases(ids->Count(), true);
            // Batches of 50 ids keep the id condition of each SELECT short.
            ids->Batch(50, [&](const TStdUniqueIdList &ABatch) {
                TDBC_ProjectRecordTable table(ADBC_Factory);
                TSQL_WhereQueryBuilder where;
                where.AddIdListCondition(QStringLiteral("[TT_TICKETS].[TICKET_ID]"), ABatch);
                table.LoadTable(where, QString(), {});
                table.Iterate([&](TDBC_ProjectRecord *ARecord, bool &) {
                    // A project without a base belongs to no chain and is skipped; a base of 0
                    // would otherwise select rows that have nothing to do with the request.
                    if (ARecord->GetProjectBaseID() != 0)
                        bases.TryAdd(ARecord->GetProjectBaseID());
                });
            });
            // The second pass loads by base id and not by the ids asked for, so members that the
            // caller did not name are stopped too.
            bases.Batch(50, [&](const TStdUniqueIdList &ABatch) {
                TDBC_ProjectRecordTable table(ADBC_Factory);
                TSQL_WhereQueryBuilder where;
                AddRecurrent(where);
                where.AddIdListCondition(QStringLiteral("[TT_TICKETS].[TICKET_RECURRENT_BASE]"), ABatch);
                table.LoadTable(where, QString(), {});
                table.Iterate(
                    [&](TDBC_ProjectRecord *ARecord, bool &) { ARecord->StopRecurrency(AExplanation, AWorkerFrame); });
            });
        });
}

void TDBC_ProjectRecordTable::ChangeRecurrencyCopyRulesByProjectBaseID(TDBC_Factory *ADBC_Factory,
    TWF_RecurrencyCopyRules ARecurrencyCopyRules, qint64 AProjectBaseID, qint64 AExcludeProjectID,
    const TWF_WriteFrame &AFrame)
{
    if (AProjectBaseID == 0)
        return;
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Changing the copy rules of a recurrent project"),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            AddRecurrent(AWhere);
            AddCondition(AWhere, QStringLiteral("TICKET_RECURRENT_BASE"), Variant(AProjectBaseID), ftLargeint);
            // Projects that already have the rule are left out, which saves writes and a repeated
            // action from the last instance.
            AddCondition(AWhere, QStringLiteral("TICKET_RECURRENCY_INSTRUCTIONS_RULES"),
                Variant(RecurrencyCopyRulesToInt(ARecurrencyCopyRules)), ftInteger, "<>");
            // UpdateProject passes its own project here and writes that row itself with the other
            // changes.
            AddCondition(AWhere, QStringLiteral("TICKET_ID"), Variant(AExcludeProjectID), ftLargeint, "<>");
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.ChangeRecurrencyCopyRules(ARecurrencyCopyRules, AWorkerFrame);
        });
}

void TDBC_ProjectRecordTable::ChangeRecurrencyCopyRulesByProjectTemplateID(TDBC_Factory *ADBC_Factory,
    TWF_RecurrencyCopyRules ARecurrencyCopyRules, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame)
{
    if (AProjectTemplateID == 0)
        return;
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Changing the copy rules of recurrent projects"),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            AddRecurrent(AWhere);
            // Rows that already have the rule are skipped, as in the change by base id. No project
            // is excluded here, since the change starts from the template and not from a project
            // being saved.
            AddCondition(AWhere, QStringLiteral("TICKET_RECURRENCY_INSTRUCTIONS_RULES"),
                Variant(RecurrencyCopyRulesToInt(ARecurrencyCopyRules)), ftInteger, "<>");
            AddCondition(AWhere, QStringLiteral("TICKET_TYPE_ID"), Variant(AProjectTemplateID), ftLargeint);
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.ChangeRecurrencyCopyRules(ARecurrencyCopyRules, AWorkerFrame);
        });
}

void TDBC_ProjectRecordTable::ChangeAutoDeadlineByProjectBaseID(TDBC_Factory *ADBC_Factory,
    const TWF_ProjectDeadline &AAutoDeadline, qint64 AProjectBaseID, qint64 AExcludeProjectID,
    const TWF_WriteFrame &AFrame)
{
    if (AProjectBaseID == 0)
        return;
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Changing the automatic deadline of a recurrent project"),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            AddRecurrent(AWhere);
            AddCondition(AWhere, QStringLiteral("TICKET_RECURRENT_BASE"), Variant(AProjectBaseID), ftLargeint);
            AddCondition(AWhere, QStringLiteral("TICKET_ID"), Variant(AExcludeProjectID), ftLargeint, "<>");
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            // The new rule is written without an action or a new updated time; UpdateProject posts
            // one action for the chain. Deadlines already set stay, and the rule takes effect when
            // LoadNextRecurrentProject computes the next one.
            AProject.ResetModified();
            AProject.SetProjectAutoDeadline(AAutoDeadline);
            AProject.NotifyDBC_Update(AWorkerFrame.Broadcaster);
        });
}

void TDBC_ProjectRecordTable::ReassignProjectsByOffice(
    TDBC_Factory *ADBC_Factory, qint64 AOldOfficeID, qint64 ANewOfficeID, const TWF_WriteFrame &AFrame)
{
    // The office column's name comes from the controller, not from a fixed text as with the other
    // columns. It is read before the work is handed over and captured as a string.
    const QString officeColumn = ADBC_Factory->GetDBC<TDBC_Projects>()->OfficeColumnName();
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Moving the projects of office #%1").arg(AOldOfficeID),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            AddCondition(AWhere, officeColumn, Variant(AOldOfficeID), ftLargeint);
            // Closed projects keep the office under which they were finished.
            AddCondition(AWhere, QStringLiteral("TICKET_CLOSED"), Variant(false), ftBoolean);
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            AProject.ChangeProjectOffice(ANewOfficeID, AWorkerFrame);
        });
}

void TDBC_ProjectRecordTable::ReassignProjectsByOwner(TDBC_Factory *ADBC_Factory, qint64 AOldOwnerID,
    qint64 ANewOwnerID, const TExtRichText &AReassignmentNote, const TWF_WriteFrame &AFrame)
{
    ForEachSelected(
        ADBC_Factory, AFrame, QStringLiteral("Reassigning the projects of user #%1").arg(AOldOwnerID),
        [=](TSQL_WhereQueryBuilder &AWhere) {
            // Just open, undeleted projects move to the new owner; finished ones keep theirs as a
            // record of who was responsible.
            AddCondition(AWhere, QStringLiteral("TICKET_CLOSED"), Variant(false), ftBoolean);
            AddCondition(AWhere, QStringLiteral("TICKET_OWNER"), Variant(AOldOwnerID), ftLargeint);
            AddCondition(AWhere, QStringLiteral("TICKET_DELETED"), Variant(false), ftBoolean);
        },
        [=](TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AWorkerFrame) {
            // The note is passed for each project, so a note that is not blank is stored once per
            // project moved.
            AProject.ReassignProject(ANewOwnerID, AReassignmentNote, oamManual, AWorkerFrame);
        });
}

void TDBC_ProjectRecordTable::ReassignProjectsByProjectIDs(TDBC_Factory *ADBC_Factory,
    const TStdUniqueIdList &AProjectIDs, qint64 ANewProjectOwnerID, bool AIsReassignProject, bool AIsReassignTasks,
    const TExtRichText &AReassignmentNote, const TWF_WriteFrame &AFrame)
{
    // With no ids, or with neither projects nor tasks to reassign, there is nothing to do and no
    // work is started.
    if (AProjectIDs.Count() == 0 || (!AIsReassignProject && !AIsReassignTasks))
        return;
    std::shared_ptr<TStdUniqueIdList> ids(AProjectIDs.GetCopy());
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Projects>()->ThreadPool(), AFrame, QStringLiteral("Reassigning projects"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_ProjectRecordTable table(ADBC_Factory);
            table.LoadTable(*ids, QString(), {});
            table.Iterate([&](TDBC_ProjectRecord *ARecord, bool &) {
                // The owner is compared before ReassignProject changes it on this row. The result
                // is needed again for the tasks, when the old owner can no longer be seen.
                const bool reassigned = AIsReassignProject && ARecord->GetProjectOwnerID() != ANewProjectOwnerID;
                if (reassigned)
                    ARecord->ReassignProject(ANewProjectOwnerID, AReassignmentNote, oamManual, AWorkerFrame);
                // Tasks are reassigned even when the project already has that owner. The flag
                // passed on is true if the project was not reassigned, in which case
                // ReassignProject was not called and has stored no note.
                if (AIsReassignTasks)
                    TDBC_TaskRecordTable::ReassignTasksByProject(ADBC_Factory, ARecord->GetProjectID(),
                        ANewProjectOwnerID, AReassignmentNote, !reassigned, AWorkerFrame);
            });
        });
}

} // namespace bcv
