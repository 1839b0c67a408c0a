/*
 * Reads, writes, lists and copies the rows of TT_GUI_REPORTS. The record holds one row and pairs
 * each database write with an audit entry, the controller builds records to fit the schema version
 * and looks for duplicate names, and the helper serves the report screens. Writes by id load the
 * row first, on a pool thread if the caller has none, and then go through the same member methods
 * as direct writes. The schema version decides which columns take part.
 */
#include "gui/grids/ClassDBC_GuiReports.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/FormInputBox.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

/// The schema version from which the table has its change-log columns.
constexpr int kPollingTablesVersion = 196;

// The value starts out empty and the outcome of the lookup is not checked, so a caller cannot tell
// a missing field from an empty one.
QString ReportValue(const TDBC_GuiReportRecord &ARecord, const QString &AName)
{
    QString value;
    ARecord.TryStringByNameOrEmpty(AName, value);
    return value;
}

} // namespace

// ---- TDBC_GuiReportRecord ---------------------------------------------------------------------------

std::unique_ptr<TSQL_Record> TDBC_GuiReportRecord::GetCopy() const
{
    // Copying as the concrete type keeps the report methods on the copy, though the caller sees
    // only a TSQL_Record.
    return std::make_unique<TDBC_GuiReportRecord>(*this);
}

QString TDBC_GuiReportRecord::GetGuiReportName() const
{
    return ReportValue(*this, QStringLiteral("REPORT_NAME"));
}

QString TDBC_GuiReportRecord::GetGuiReportFormName() const
{
    return ReportValue(*this, QStringLiteral("REPORT_FORM_NAME"));
}

void TDBC_GuiReportRecord::SetGuiReportName(const QString &AName)
{
    const QString name = Trim(AName);
    // Trimming comes before the test, so a name of spaces only also ends as Null.
    SetValueByName(QStringLiteral("REPORT_NAME"), name.isEmpty() ? Variant::Null() : Variant(name));
}

qint64 TDBC_GuiReportRecord::GetUserID() const
{
    const Variant value = GetValueByName(QStringLiteral("USER_ID"));
    // Mirrors SetUserID: 0 and Null stand for the same state, so a value survives a set and a get
    // unchanged.
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

void TDBC_GuiReportRecord::SetUserID(qint64 AUserID)
{
    SetValueByName(QStringLiteral("USER_ID"), AUserID == 0 ? Variant::Null() : Variant(AUserID));
}

QString TDBC_GuiReportRecord::GetGuiReportDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetIdentityValue();
    // Identity 0 marks a row not yet inserted, which has no number to show; the deleted mark is
    // left out here too.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new report") : QStringLiteral("New report");
    QString text = (APartOfSentence ? QStringLiteral("report") : QStringLiteral("Report")) + QStringLiteral(" #")
        + QString::number(id) + QStringLiteral(": \"") + GetGuiReportName() + QLatin1Char('"');
    // With the flag set and AShowDeleted true, id 12 named Sales gives *DELETED* Report #12:
    // "Sales".
    if (AShowDeleted && GetDeletedValue())
        text = QStringLiteral("*DELETED* ") + text;
    return text;
}

// Builds the audit entry from the record as it stands, so it has to run after the write: only then
// does a created row have its id. The entry carries the report's USER_ID and a text such as report
// #12: "Sales".
void TDBC_GuiReportRecord::PostAction(int AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AUserActionType), taeGuiReport, GetIdentityValue(), ASessionMutex);
    action->ForUserID(GetUserID());
    action->ForObject(GetGuiReportDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_GuiReportRecord::CreateNewGuiReport(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // A record loaded from an existing row, as in CopyReportToUser, still carries that row's id,
    // which must not be used for the new row.
    SetIdentityValue(0);
    NotifyDBC_Insert(ABroadcaster, nullptr);
    PostAction(uatCreate, ASessionMutex, ABroadcaster, AThread);
}

// AThread is used for the audit entry alone; the update call gets null in its place, as in the
// other three writes.
void TDBC_GuiReportRecord::UpdateGuiReport(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    NotifyDBC_Update(ABroadcaster, nullptr);
    PostAction(uatUpdate, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GuiReportRecord::DeleteGuiReport(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    NotifyDBC_Delete(ABroadcaster, nullptr);
    PostAction(uatDelete, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GuiReportRecord::UndeleteGuiReport(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Restoring is an ordinary update of the row, so the flag must be cleared in the record before
    // the statement runs. Calling UpdateGuiReport instead would record an update rather than an
    // undelete.
    SetDeletedValue(false);
    NotifyDBC_Update(ABroadcaster, nullptr);
    PostAction(uatUndelete, ASessionMutex, ABroadcaster, AThread);
}

namespace {

using TReportWrite = void (TDBC_GuiReportRecord::*)(const ISQL_FrameWorkSessionMutexPtr &, void *, TStdPooledThread *);

// Runs one of the member writes on a row known only by its id. Without a worker it queues itself
// on the controller's pool; the second pass has a worker, skips the fork and does the reading and
// writing there. Errors of a queued run therefore do not reach the original caller.
void WriteReportByID(TDBC_Factory *ADBC_Factory, qint64 AGuiReportID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    TReportWrite AWrite)
{
    if (AGuiReportID == 0)
        return;
    TDBC_GuiReports *reports = ADBC_Factory->GetDBC<TDBC_GuiReports>();
    if (!AThread) {
        // Everything is captured by value because the caller's references may be gone when the
        // worker starts. The factory and the broadcaster are plain pointers, so they have to
        // outlive the queued work.
        reports->ThreadPool()->Fork(TStdForkProcedure1(
            [ADBC_Factory, AGuiReportID, ASessionMutex, ABroadcaster, AWrite](TStdPooledThread *AWorker) {
                WriteReportByID(ADBC_Factory, AGuiReportID, ASessionMutex, ABroadcaster, AWorker, AWrite);
            }));
        return;
    }
    std::unique_ptr<TDBC_Record> row = reports->CreateDatabaseRecord();
    // The cast holds because TDBC_GuiReports::CreateDatabaseRecord makes this type; a change there
    // must be matched here and in CopyReportToUser.
    auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
    report.SetIdentityValue(AGuiReportID);
    // The row is read first because the audit entry needs more than the id: USER_ID and
    // REPORT_NAME both end up in it.
    report.ExecSelect();
    (report.*AWrite)(ASessionMutex, ABroadcaster, AThread);
}

} // namespace

void TDBC_GuiReportRecord::DeleteGuiReport(TDBC_Factory *ADBC_Factory, qint64 AGuiReportID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The name has a static and a member overload; the cast picks the member one, which has the
    // signature of TReportWrite.
    WriteReportByID(ADBC_Factory, AGuiReportID, ASessionMutex, ABroadcaster, AThread,
        static_cast<TReportWrite>(&TDBC_GuiReportRecord::DeleteGuiReport));
}

void TDBC_GuiReportRecord::UndeleteGuiReport(TDBC_Factory *ADBC_Factory, qint64 AGuiReportID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    WriteReportByID(ADBC_Factory, AGuiReportID, ASessionMutex, ABroadcaster, AThread,
        static_cast<TReportWrite>(&TDBC_GuiReportRecord::UndeleteGuiReport));
}

// ---- TDBC_GuiReports --------------------------------------------------------------------------------

TDBC_GuiReports::TDBC_GuiReports(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etGuiReport) { }

// All twelve indexes go back to their initial -1, so records made after a Clear do not start from
// the positions of an earlier load.
void TDBC_GuiReports::Clear()
{
    TDBC_Base::Clear();
    IDX_REPORT_ID = IDX_REPORT_DELETED = IDX_USER_ID = IDX_REPORT_NAME = IDX_REPORT_DESCRIPTION = -1;
    IDX_REPORT_FORM_NAME = IDX_REPORT_DATA_GRID_VIEW = IDX_REPORT_DATA_FILTERS = IDX_REPORT_VERSION = -1;
    IDX_REPORT_CREATED_TIMESTAMP_UTC = IDX_REPORT_UPDATED_TIMESTAMP_UTC = IDX_REPORT_DBCMT_ID = -1;
}

bool TDBC_GuiReports::HasVersionColumn() const
{
    // Versions 177 to 195 have this column but not yet the change-log ones, so this check cannot
    // be merged with the one on kPollingTablesVersion.
    return TablesVersionDB() >= VersionColumnTablesVersion;
}

void TDBC_GuiReports::Load()
{
    TDBC_Base::Load();
    // An older schema, such as 195, still loads but is not polled.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_GuiReports::CreateDatabaseRecord()
{
    // The field list follows the schema: version 180 gets REPORT_VERSION but none of the
    // change-log fields, while 196 gets them all.
    auto record = std::make_unique<TDBC_GuiReportRecord>(this, QStringLiteral("TT_GUI_REPORTS"),
        QStringLiteral("REPORT_ID"), 0, IDX_REPORT_ID, QStringLiteral("REPORT_DELETED"), false, IDX_REPORT_DELETED, 9);
    record->AddField(QStringLiteral("USER_ID"), ftLargeint, Variant::Null(), IDX_USER_ID);
    record->AddField(QStringLiteral("REPORT_NAME"), ftWideString, Variant::Null(), IDX_REPORT_NAME);
    record->AddField(QStringLiteral("REPORT_DESCRIPTION"), ftWideString, Variant::Null(), IDX_REPORT_DESCRIPTION);
    record->AddField(QStringLiteral("REPORT_FORM_NAME"), ftWideString, Variant::Null(), IDX_REPORT_FORM_NAME);
    record->AddField(QStringLiteral("REPORT_DATA_GRID_VIEW"), ftBlob, Variant::Null(), IDX_REPORT_DATA_GRID_VIEW);
    record->AddField(QStringLiteral("REPORT_DATA_FILTERS"), ftBlob, Variant::Null(), IDX_REPORT_DATA_FILTERS);
    const int version = TablesVersionDB();
    if (HasVersionColumn())
        record->AddField(QStringLiteral("REPORT_VERSION"), ftInteger, Variant::Null(), IDX_REPORT_VERSION);
    if (version >= kPollingTablesVersion) {
        record->AddField(QStringLiteral("REPORT_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_REPORT_DBCMT_ID);
        record->AddField(QStringLiteral("REPORT_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(),
            IDX_REPORT_CREATED_TIMESTAMP_UTC);
        record->AddField(QStringLiteral("REPORT_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(),
            IDX_REPORT_UPDATED_TIMESTAMP_UTC);
        record->SetTimestampFields(
            IDX_REPORT_CREATED_TIMESTAMP_UTC, IDX_REPORT_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_REPORT_DBCMT_ID);
    }
    return record;
}

// The query narrows by user only. Form and name are compared here, row by row, so trimming and
// case folding are done by the same code on both sides, whatever the collation of the database.
bool TDBC_GuiReports::HasDuplicateGuiReportName(
    qint64 AIgnoreID, qint64 AUserID, const QString &AReportName, const QString &AReportFormName, bool &AIsDeleted)
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral(
        "SELECT [REPORT_ID], [REPORT_NAME], [REPORT_FORM_NAME], [REPORT_DELETED] FROM [TT_GUI_REPORTS]");
    builder.AddCondition(
        QStringLiteral("USER_ID"), Variant(AUserID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    // A name typed as " Sales " and a stored "sales" both become "sales" and count as the same.
    const QString name = Trim(AReportName).toLower();
    const QString formName = Trim(AReportFormName).toLower();
    bool live = false;
    bool deleted = false;
    DBC_Factory()->sqlIterate(statement, [&](TSQL_Query &AQuery) {
        // Return leaves only the current row; the iteration goes on, since a live match may follow
        // a deleted one.
        if (AIgnoreID != 0 && AQuery.FieldByName(QStringLiteral("REPORT_ID")).Value().ToInt64() == AIgnoreID)
            return;
        const auto text = [&](const char *AField) {
            const Variant value = AQuery.FieldByName(QLatin1String(AField)).Value();
            // Null compares as empty, so a row without a form name matches an empty
            // AReportFormName.
            return value.IsEmptyOrNull() ? QString() : Trim(value.ToString()).toLower();
        };
        if (text("REPORT_FORM_NAME") != formName || text("REPORT_NAME") != name)
            return;
        const Variant flag = AQuery.FieldByName(QStringLiteral("REPORT_DELETED")).Value();
        // A Null flag counts as live.
        if (!flag.IsEmptyOrNull() && flag.ToBool())
            deleted = true;
        else
            live = true;
    });
    // One live and one deleted match give true with AIsDeleted false, a deleted match alone gives
    // true with true, and no match gives false with true. The flag means something only when the
    // answer is true.
    AIsDeleted = !live;
    return live || deleted;
}

// ---- TDBC_GuiReportsGuiHelper -------------------------------------------------------------------------

TSQL_SelectQueryBuilder TDBC_GuiReportsGuiHelper::ReportsQuery(TDBC_GuiReports *AReports,
    const TBarMenuFilterView_DeletedNonDeletedStatus *AStatus, const QString &AReportFormName, qint64 AUserID)
{
    TSQL_SelectQueryBuilder builder;
    // The two blob columns are not selected, so the listed rows come without grid layout and
    // filter values.
    builder.SelectSQL = QStringLiteral(
        "SELECT [TT_GUI_REPORTS].[REPORT_ID], [TT_GUI_REPORTS].[REPORT_DELETED], [TT_GUI_REPORTS].[USER_ID], "
        "[TT_GUI_REPORTS].[REPORT_NAME], [TT_GUI_REPORTS].[REPORT_DESCRIPTION], [TT_GUI_REPORTS].[REPORT_FORM_NAME]");
    // Below schema 177 the column does not exist, and naming it would make the query fail.
    if (AReports->HasVersionColumn())
        builder.SelectSQL += QStringLiteral(" , [TT_GUI_REPORTS].[REPORT_VERSION]");
    builder.SelectSQL += QStringLiteral("  FROM [TT_GUI_REPORTS]");
    const QString deleted = QStringLiteral("[TT_GUI_REPORTS].[REPORT_DELETED]");
    if (AStatus)
        AStatus->AddWhereCondition(builder, deleted);
    else
        builder.AddCondition(deleted, Variant(qint64(0)), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    // Zero and negative ids leave this condition out, so the list then covers all users.
    if (AUserID > 0)
        builder.AddCondition(QStringLiteral("[TT_GUI_REPORTS].[USER_ID]"), Variant(AUserID), ftLargeint,
            QStringLiteral("="), QStringLiteral("AND"));
    // The characters % and _ in the text act as wildcards; without them the whole form name has to
    // match.
    if (!AReportFormName.isEmpty())
        builder.AddCondition(QStringLiteral("[TT_GUI_REPORTS].[REPORT_FORM_NAME]"), Variant(AReportFormName),
            ftWideString, QStringLiteral("LIKE"), QStringLiteral("AND"));
    return builder;
}

void TDBC_GuiReportsGuiHelper::LoadReports(TDBC_GuiReports *AReports,
    const TBarMenuFilterView_DeletedNonDeletedStatus *AStatus, const QString &AReportFormName, qint64 AUserID,
    const TDBC_MonitorListener &AListener, const TDBC_OnFinishHandler &AOnFinishHandler)
{
    AReports->SendToListener(AListener, ReportsQuery(AReports, AStatus, AReportFormName, AUserID),
        AReports->CreateDatabaseRecord(), true, AOnFinishHandler);
}

QStringList TDBC_GuiReportsGuiHelper::PopulateReportFormName(TDBC_GuiReports *AReports)
{
    QStringList names;
    // Forms that have only deleted reports are listed too, since there is no condition on the
    // flag. A Null form name becomes an empty entry.
    AReports->DBC_Factory()->sqlIterate(
        QStringLiteral("SELECT DISTINCT [TT_GUI_REPORTS].[REPORT_FORM_NAME] FROM [TT_GUI_REPORTS] "
                       "ORDER BY [TT_GUI_REPORTS].[REPORT_FORM_NAME]"),
        [&](TSQL_Query &AQuery) {
            const Variant value = AQuery.Field(0).Value();
            names << (value.IsEmptyOrNull() ? QString() : value.ToString());
        });
    return names;
}

// Reads the source row and inserts it again under a new id, changing only the user and the name in
// between. Each name is tested before anything is written, so leaving at a prompt leaves the table
// as it was.
qint64 TDBC_GuiReportsGuiHelper::CopyReportToUser(
    TDBC_GuiReports *AReports, qint64 AUserID, qint64 AReportID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    std::unique_ptr<TDBC_Record> row = AReports->CreateDatabaseRecord();
    auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
    report.SetIdentityValue(AReportID);
    report.ExecSelect();
    QString name = report.GetGuiReportName();
    const QString formName = report.GetGuiReportFormName();
    // A source report without a name never enters the loop and gives 0.
    while (!name.isEmpty()) {
        bool isDeleted = false;
        // The record still holds the source id here, so the source row is not counted as a
        // duplicate. A deleted report with the name blocks it as well, because isDeleted is not
        // looked at.
        if (!AReports->HasDuplicateGuiReportName(report.GetIdentityValue(), AUserID, name, formName, isDeleted)) {
            report.SetUserID(AUserID);
            report.SetGuiReportName(name);
            // Both pointers are null, yet nothing is queued: unlike the static writes, this member
            // runs on the calling thread. The insert replaces the source id in the record, which
            // is why the identity is read again for the result.
            report.CreateNewGuiReport(ASessionMutex, nullptr, nullptr);
            return report.GetIdentityValue();
        }
        QString userName;
        // The user name serves the message only; without a users controller it stays empty.
        if (auto *users = AReports->DBC_Factory()->GetDBC<TDBC_Users>())
            userName = users->GetNameOrEmptyByID(AUserID);
        const QString question
            = JoinSentences(Format(QStringLiteral("A report \"%0:s\" for form \"%1:s\" for user %2:s already exists."),
                                {name, formName, userName}),
                QStringLiteral("Would you like to enter a different name?"), QStringLiteral(" "));
        if (AskWarningQuestion(question, QStringLiteral("Enter new name"), QStringLiteral("Cancel")) != mrYes)
            return 0;
        // The entry is written back to name, so the next round of the loop tests the new one.
        if (!QueryInputText(QStringLiteral("Enter new report name"), QStringLiteral("Report name:"), name, false))
            return 0;
        // Trimming here lets the loop condition catch an entry of blanks only.
        name = Trim(name);
    }
    return 0;
}

} // namespace bcv
