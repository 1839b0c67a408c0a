/*
 * Translates the column numbers of four grid views into column names. Two constant arrays give the
 * names by position, and the first call to GetMappers turns each array into a pair of separate
 * mappers, one for the "View" name and one for the matching "Dashboard" name. GetMapper then finds
 * a mapper by its exact view name, and GetName finds a column by its number. Both lookups throw
 * the same exception when the key is absent. The mappers are shared by the whole program, so a
 * change made through a returned pointer is seen by later callers.
 */
#include "gui/grids/ClassGridViewColumnMapperManager.h"

#include "foundation/core/Exception.h"

namespace bcv {

namespace {

// The run of client columns both catalogues carry, in the same order.
#define BCV_CLIENT_GRID_COLUMNS                                                                                        \
    "CUSTOMER_ENTITY_TYPE", "CUSTOMER_SERVICED_BY_OFFICE_ID", "CustomerServicedByOffice",                              \
        "CUSTOMER_SERVICED_BY_USER_ID", "Manager", "CUSTOMER_LANGUAGE", "CUSTOMER_FILING_STATUS",                      \
        "CUSTOMER_TAX_YEAR_END", "CUSTOMER_NOTES", "Taxpayer", "CUSTOMER_TP_PREFIX", "CUSTOMER_TP_LAST_NAME",          \
        "CUSTOMER_TP_MIDDLE_NAME", "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_SUFFIX", "CUSTOMER_TP_EMAIL",                \
        "CUSTOMER_TP_CELL_PHONE", "CUSTOMER_TP_WORK_PHONE", "CUSTOMER_TP_HOME_PHONE", "CUSTOMER_TP_OTHER_PHONE",       \
        "CUSTOMER_TP_FAX", "CUSTOMER_TP_BIRTH_DATE", "CUSTOMER_TP_SSN4", "Spouse", "CUSTOMER_SP_PREFIX",               \
        "CUSTOMER_SP_LAST_NAME", "CUSTOMER_SP_MIDDLE_NAME", "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_SUFFIX",            \
        "CUSTOMER_SP_EMAIL", "CUSTOMER_SP_CELL_PHONE", "CUSTOMER_SP_WORK_PHONE", "CUSTOMER_SP_HOME_PHONE",             \
        "CUSTOMER_SP_OTHER_PHONE", "CUSTOMER_SP_FAX", "CUSTOMER_SP_BIRTH_DATE", "CUSTOMER_SP_SSN4",                    \
        "ClientFullAddress", "ClientAddress", "CUSTOMER_ADDRESS_CITY", "CUSTOMER_ADDRESS_STATE",                       \
        "CUSTOMER_ADDRESS_ZIP", "CUSTOMER_ADDRESS_COUNTRY"

// Numbers 1, 2, ... in order.
const char *const TaskColumns[] = {
    "TaskAlert",
    "TASK_ID",
    "TASK_SEQ",
    "TASK_OWNER",
    "TaskOwnerName",
    "ConsolidatedClientName",
    "CUSTOMER_RETURN_TYPE",
    "ProjectYear",
    "ProjectTaskTemplate",
    "ProjectInfo",
    "TICKET_INFO",
    "TICKET_INFO_RTF",
    "TaskInfo",
    "TASK_INFO",
    "TASK_INFO_RTF",
    "TaskDeadline",
    "TaskStatus",
    "TaskProblems",
    "ProjectDeadline",
    "TASK_TYPE_ID",
    "TaskTemplateName",
    "TASK_MANAGER",
    "TASK_SERVICED_BY_OFFICE_ID",
    "TaskOfficeName",
    "TASK_ACTIVE",
    "TaskCreatedDaysAgo",
    "TaskCreatedDate",
    "TaskCreatedTimestamp",
    "TaskUpdatedDaysAgo",
    "TaskUpdatedDate",
    "TaskUpdatedTimestamp",
    "TaskCompletedDaysAgo",
    "TaskCompletedDate",
    "TaskCompletedTimestamp",
    "",
    "TaskCloserName",
    "TASK_COMPLETED",
    "TICKET_ID",
    "TICKET_TYPE_ID",
    "ProjectTemplateName",
    "TICKET_OWNER",
    "ProjectOwnerName",
    "TICKET_SERVICED_BY_OFFICE_ID",
    "TICKET_CREATOR",
    "ProjectCreatedDate",
    "TICKET_CLOSED",
    "TICKET_DELETED",
    "ProjectQuarter",
    "ProjectMonth",
    "ProjectWeek",
    "TICKET_RECURRENCY_TYPE",
    "ProjectRecurrencyTypeName",
    "TICKET_RECURRENT_BASE",
    "CUSTOMER_ID",
    "CUSTOMER_CODE",
    "CUSTOMER_EIN",
    "CUSTOMER_NAME",
    "CUSTOMER_POSITION",
    BCV_CLIENT_GRID_COLUMNS,
    "TaskProblemPendingCount",
    "TaskProblemSolvedCount",
    "ProjectTaskOwner",
    "ProjectTemplateOrderTaskTemplate",
    "ProjectTaskInstructions",
    "TaskProjectInstructions",
    "PRIMARY_CUSTOMER_ID",
    "Master",
    "TaskProblemPendingSolutions",
    "",
    "",
    "",
    "MasterGroup",
    "",
    "",
};

// Position decides the number, so an entry can be replaced in place, but inserting or removing one
// renumbers everything after it. The first thirteen entries take 1 to 13, the 43 shared client
// columns take 14 to 56, and TICKET_CREATOR gets 57. The empty entry before ProjectCreatedDaysAgo
// holds number 69, which keeps that column at 70.
const char *const ProjectColumns[] = {
    "ProjectAlert",
    "TICKET_ID",
    "TICKET_OWNER",
    "ProjectOwnerName",
    "TICKET_TYPE_ID",
    "ProjectTemplateName",
    "CUSTOMER_ID",
    "ConsolidatedClientName",
    "CUSTOMER_CODE",
    "CUSTOMER_EIN",
    "CUSTOMER_NAME",
    "CUSTOMER_POSITION",
    "CUSTOMER_RETURN_TYPE",
    BCV_CLIENT_GRID_COLUMNS,
    "TICKET_CREATOR",
    "TICKET_SERVICED_BY_OFFICE_ID",
    "ProjectOfficeName",
    "ProjectInfo",
    "TICKET_INFO",
    "TICKET_INFO_RTF",
    "ProjectDeadline",
    "ProjectYear",
    "ProjectQuarter",
    "ProjectMonth",
    "ProjectWeek",
    "ProjectRecurrencyTypeName",
    "",
    "ProjectCreatedDaysAgo",
    "ProjectCreatedDate",
    "ProjectCreatedTimestamp",
    "ProjectUpdatedDaysAgo",
    "ProjectUpdatedDate",
    "ProjectUpdatedTimestamp",
    "ProjectCompletedDaysAgo",
    "ProjectCompletedDate",
    "ProjectCompletedTimestamp",
    "ProjectCompletedDateTime",
    "ProjectProgress",
    "ProjectStatus",
    "TICKET_RECURRENCY_TYPE",
    "TICKET_RECURRENT_BASE",
    "TICKET_RECURRENT_PREV",
    "ProjectIsClosed",
    "ProjectIsDeleted",
    "ProjectProblemPendingCount",
    "ProjectProblemSolvedCount",
    "PRIMARY_CUSTOMER_ID",
    "Master",
    "ClientStatus",
    "ProjectRecurrencyCopyRules",
    "MasterGroup",
};

// Serves both the number lookup and the view name lookup, so a caller cannot tell from the text
// which of the two failed.
Exception KeyNotFound()
{
    return Exception(QStringLiteral("Key not found in TStdUniqueKeyValDictionary<TKey, TValue>.GetValueByKey"));
}

} // namespace

// A number that is already present gets the new name; no duplicate is reported.
void TGridViewColumnMapper::Add(qint64 AKey, const QString &AName)
{
    FPairs[AKey] = AName;
}

QString TGridViewColumnMapper::GetName(qint64 AKey) const
{
    // Looks up with find because a missing number has to stay distinct from an empty name, which
    // is a valid entry for a dropped column.
    const auto it = FPairs.find(AKey);
    if (it == FPairs.end())
        throw KeyNotFound();
    return it->second;
}

const QHash<QByteArray, TGridViewColumnMapper *> &TGridViewColumnMapperManager::GetMappers()
{
    // The initializer runs once, on the first call. The mappers it allocates are not deleted here,
    // so the pointers in the hash stay valid for later callers.
    static const QHash<QByteArray, TGridViewColumnMapper *> mappers = [] {
        QHash<QByteArray, TGridViewColumnMapper *> result;
        const auto addPair = [&result](const char *AView, const char *ACopy, const char *const *ANames, int ACount) {
            auto *mapper = new TGridViewColumnMapper;
            // Array index 0 becomes column number 1, so TaskColumns[1], "TASK_ID", is number 2.
            for (int i = 0; i < ACount; ++i)
                mapper->Add(i + 1, QString::fromLatin1(ANames[i]));
            result.insert(AView, mapper);
            // The second view gets an object of its own with equal pairs, so adding a name to one
            // view's mapper leaves the other view as it was.
            auto *copy = new TGridViewColumnMapper;
            for (const auto &[key, name] : mapper->Pairs())
                copy->Add(key, name);
            result.insert(ACopy, copy);
        };
        // std::size counts the entries after the client column macro has been expanded, so the
        // count follows any edit of the arrays.
        addPair("View Tasks", "Dashboard Tasks", TaskColumns, int(std::size(TaskColumns)));
        addPair("View Projects", "Dashboard Projects", ProjectColumns, int(std::size(ProjectColumns)));
        return result;
    }();
    return mappers;
}

TGridViewColumnMapper *TGridViewColumnMapperManager::GetMapper(const QByteArray &AReportFormName)
{
    // The hash holds no null mappers, so nullptr can only mean that the view name is unknown.
    TGridViewColumnMapper *mapper = GetMappers().value(AReportFormName, nullptr);
    if (!mapper)
        throw KeyNotFound();
    return mapper;
}

} // namespace bcv
