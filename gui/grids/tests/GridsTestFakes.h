// Stand-ins of what the grids tests stand on: the billing subsystem's work-time controller (a controller
// of TT_WORK_TIME under the class name the work-time routines look up, with the columns the counters match
// on), the session's permission facts, and the statement text of a builder.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_Factory.h"
#include "gui/grids/WorkTimeQueries.h"
#include "security/PermissionFacts.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QRegularExpression>

namespace bcv::test {

class TDBC_GlWorkTime : public TDBC_Base
{
public:
    explicit TDBC_GlWorkTime(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etWorkTime) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        auto record = std::make_unique<TDBC_Record>(this, QStringLiteral("TT_WORK_TIME"), QStringLiteral("WT_ID"), 0,
            IDX_WT_ID, QStringLiteral("WT_DELETED"), false, IDX_WT_DELETED, 7);
        record->AddField(QStringLiteral("WT_OWNER"), ftLargeint, Variant::Null(), IDX_WT_OWNER);
        record->AddField(QStringLiteral("CUSTOMER_ID"), ftLargeint, Variant::Null(), IDX_CUSTOMER_ID);
        record->AddField(QStringLiteral("TASK_ID"), ftLargeint, Variant::Null(), IDX_TASK_ID);
        record->AddField(QStringLiteral("TICKET_ID"), ftLargeint, Variant::Null(), IDX_TICKET_ID);
        if (TablesVersionDB() >= 200)
            record->AddField(QStringLiteral("WT_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_WT_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_WT_DBCMT_ID);
        return record;
    }
    void Clear() override
    {
        TDBC_Base::Clear();
        IDX_WT_ID = IDX_WT_DELETED = IDX_WT_OWNER = IDX_CUSTOMER_ID = IDX_TASK_ID = IDX_TICKET_ID = IDX_WT_DBCMT_ID
            = -1;
    }
    void Load() override
    {
        TDBC_Base::Load();
        StartPolling();
    }
    int IDX_WT_ID = -1, IDX_WT_DELETED = -1, IDX_WT_OWNER = -1, IDX_CUSTOMER_ID = -1, IDX_TASK_ID = -1,
        IDX_TICKET_ID = -1, IDX_WT_DBCMT_ID = -1;
};

/// User 7 with the roles given.
class TestPermissionFacts : public IPermissionFacts
{
public:
    qint64 GetCurrentUserID() const override { return 7; }
    qint32 GetCurrentUserRoles() const override { return Roles; }
    int GetTablesVersionDB() const override { return 205; }
    std::optional<TPermissionUserFacts> FindUser(qint64) const override { return std::nullopt; }
    QString GetUserNameByID(qint64) const override { return QString(); }
    bool GetTaskTemplateRequireManagerToClose(qint64) const override { return false; }
    bool CanContinueWorkflowOnFailure(qint64) const override { return false; }
    bool GetProjectTemplateRequireManagerToClose(qint64) const override { return false; }
    qint32 Roles = 0;
};

/// The statement of a builder with its generated parameter names reduced to ":w", CR LF shown as "|".
inline QString StatementText(const TSQL_SelectQueryBuilder &ABuilder)
{
    TSQL_Parameters statement;
    ABuilder.GetParameters(statement);
    QString text = statement.SQLString;
    text.replace(QRegularExpression(QStringLiteral(":w[0-9]+")), QStringLiteral(":w"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    return text;
}

} // namespace bcv::test
