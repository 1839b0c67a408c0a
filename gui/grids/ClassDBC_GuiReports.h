// Saved grid reports: the rows of TT_GUI_REPORTS (one per user, form and name, holding a grid layout
// and filter values), their uncached controller, the audited writes, the duplicate-name rule and the
// queries the report screens use. Reports are never removed: deleting sets the deleted flag.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "sql/session/SessionServices.h"

#include <QStringList>
#include <functional>

namespace bcv {

class TBarMenuFilterView_DeletedNonDeletedStatus;
class TStdPooledThread;

/// One saved report. As TDBC_Record otherwise.
class TDBC_GuiReportRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    QString GetGuiReportName() const;
    QString GetGuiReportFormName() const;
    /// Trimmed (codes up to the space); an empty name is stored as Null.
    void SetGuiReportName(const QString &AName);
    /// Null gives 0.
    qint64 GetUserID() const;
    /// 0 is stored as Null.
    void SetUserID(qint64 AUserID);
    /// "New report" for an unsaved one, else "Report #<id>: \"<name>\"" ("report" within a sentence),
    /// "*DELETED* " in front of a deleted one when asked.
    QString GetGuiReportDescription(bool APartOfSentence, bool AShowDeleted) const;

    /// The writes run the statement on the calling thread, announce the change and post the audit
    /// record (create 101, update 102, delete 103, undelete 106). Database errors pass to the caller;
    /// nothing is audited then.
    void CreateNewGuiReport(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void UpdateGuiReport(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void DeleteGuiReport(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void UndeleteGuiReport(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The report of the id read from the database and deleted (restored); nothing for 0. Without a
    /// worker the call runs on the controller's pool and returns at once.
    static void DeleteGuiReport(TDBC_Factory *ADBC_Factory, qint64 AGuiReportID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void UndeleteGuiReport(TDBC_Factory *ADBC_Factory, qint64 AGuiReportID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    void PostAction(int AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread) const;
};

/// The controller of the saved reports (TDBC_Factory::GetDBC<TDBC_GuiReports>), uncached: every
/// request reads the database. Follows the change log from schema 196. As TDBC_Base otherwise.
class TDBC_GuiReports : public TDBC_Base
{
public:
    explicit TDBC_GuiReports(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    /// A new, empty report row with the columns of the schema version; the caller owns it.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The schema version from which the table has REPORT_VERSION.
    static constexpr int VersionColumnTablesVersion = 177;
    bool HasVersionColumn() const;
    /// Whether the user has another report (AIgnoreID 0: none ignored) of that form with that name,
    /// names and forms trimmed and compared without regard to case. A live duplicate answers true with
    /// AIsDeleted false; otherwise AIsDeleted is true and the answer tells whether a deleted one exists.
    bool HasDuplicateGuiReportName(
        qint64 AIgnoreID, qint64 AUserID, const QString &AReportName, const QString &AReportFormName, bool &AIsDeleted);

    int IDX_REPORT_ID = -1;
    int IDX_REPORT_DELETED = -1;
    int IDX_USER_ID = -1;
    int IDX_REPORT_NAME = -1;
    int IDX_REPORT_DESCRIPTION = -1;
    int IDX_REPORT_FORM_NAME = -1;
    int IDX_REPORT_DATA_GRID_VIEW = -1;
    int IDX_REPORT_DATA_FILTERS = -1;
    int IDX_REPORT_VERSION = -1;
    int IDX_REPORT_CREATED_TIMESTAMP_UTC = -1;
    int IDX_REPORT_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_REPORT_DBCMT_ID = -1;
};

/// The report screens' operations on saved reports. Any thread unless said otherwise.
struct TDBC_GuiReportsGuiHelper {
    /// The builder of the report list: live reports (or those of the status view), of the user when
    /// above 0, of the form (a LIKE pattern) when not empty.
    static TSQL_SelectQueryBuilder ReportsQuery(TDBC_GuiReports *AReports,
        const TBarMenuFilterView_DeletedNonDeletedStatus *AStatus, const QString &AReportFormName, qint64 AUserID);
    /// Delivers the rows of ReportsQuery to the listener as a loader.
    static void LoadReports(TDBC_GuiReports *AReports, const TBarMenuFilterView_DeletedNonDeletedStatus *AStatus,
        const QString &AReportFormName, qint64 AUserID, const TDBC_MonitorListener &AListener,
        const TDBC_OnFinishHandler &AOnFinishHandler = {});
    /// The distinct form names of all saved reports, in order.
    static QStringList PopulateReportFormName(TDBC_GuiReports *AReports);
    /// Copies the report for the user; while the user has a report of that name and form, asks whether
    /// to enter another name and asks for it (an empty name ends the copy). Answers the new report's id,
    /// 0 when nothing was copied. Main thread (it asks); the write runs there too.
    static qint64 CopyReportToUser(TDBC_GuiReports *AReports, qint64 AUserID, qint64 AReportID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex);
};

} // namespace bcv
