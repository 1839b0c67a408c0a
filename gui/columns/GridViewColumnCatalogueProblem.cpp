// Problem, problem category, problem template and problem trigger columns.
#include "gui/columns/GridViewColumnCatalogueEntries.h"

namespace bcv {

// Gives the problem, category, template and trigger rows, then four external document rows, as a
// span over a constexpr table that lives as long as the program. Row order matters: a companion
// stretch begins at EXTERNAL_DOC_ID and runs on into a later family table, so a row added after it
// is registered there too. Rows with an empty caption and width 1 mostly carry raw fields that
// calculated rows name as dependencies, as EX_CLEARED does for ProblemStatus. The two "Used in"
// image rows depend on count columns filled by SQL builders. Fields gated "from 196" are given at
// schema 196 but not at 195.
std::span<const TColumnCatalogueEntry> ProblemColumns()
{
    using namespace GridViewColumnCatalogueNotation;
    // clang-format off
    static constexpr TColumnCatalogueEntry entries[] = {
        Fmt("EX_ID", "Problem ID", tLInt, 75, taRightJustify, "0", kSearchable | kCalculated, "EX_ID"),
        Col("EX_NOTIFIED", "", tDate, 1, 0),
        Col("EX_INFO", "", tStr, 1, 0),
        Col("EX_INFO_RTF", "", tVar, 1, 0),
        Col("EX_TYPE", "", tLInt, 1, 0),
        Col("EX_TIMESTAMP", "", tDate, 1, 0),
        Col("EX_CLEARED", "", tBool, 1, 0),
        Col("ProblemOccurred", "Problem Occurred", tStr, 75, kCalculated, "EX_TIMESTAMP"),
        Col("ProblemNotified", "Problem Emailed", tStr, 75, kCalculated, "EX_NOTIFIED"),
        Col("ProblemStatus", "Problem Status", tStr, 75, kCalculated, "EX_CLEARED"),
        Col("ProblemSolution", "Problem Solution", tStr, 200, kSearchable | kCalculated, "EX_INFO"),
        Col("ProblemOwnerName", "Problem Owner", tStr, 100, kSearchable | kCalculated, "OWNER_ID"),
        Col("EX_CREATED_TIMESTAMP_UTC", "Problem Created", tStr, 75, kCalculated, "EX_CREATED_TIMESTAMP_UTC from 196"),
        Col("EX_UPDATED_TIMESTAMP_UTC", "Problem Updated", tStr, 75, kCalculated, "EX_UPDATED_TIMESTAMP_UTC from 196"),
        Col("EC_ID", "Problem Category ID", tLInt, 75, kSearchable),
        Col("EC_DELETED", "Deleted?", tBool, 75, 0),
        Col("EC_NAME", "Problem Category Name", tStr, 100, kSearchable),
        Img("ProblemCategoryDeletedStatus", "Deleted?", 75, "TdmDeletedNonDeletedStatus", "EC_DELETED"),
        Col("EC_CREATED_TIMESTAMP_UTC", "Problem Category Created", tStr, 75, kCalculated, "EC_CREATED_TIMESTAMP_UTC from 196"),
        Col("EC_UPDATED_TIMESTAMP_UTC", "Problem Category Updated", tStr, 75, kCalculated, "EC_UPDATED_TIMESTAMP_UTC from 196"),
        Col("ET_ID", "Problem Template ID", tLInt, 75, kSearchable),
        Col("ET_DELETED", "", tBool, 1, 0),
        Img("ProblemTemplateDeletedStatus", "Deleted?", 75, "TdmDeletedNonDeletedStatus", "ET_DELETED"),
        Col("ET_INTERNAL", "Problem Scope", tBool, 75, 0),
        Col("ET_NAME", "Problem Name", tStr, 150, kSearchable),
        Col("ET_CATEGORY", "Problem Category ID", tLInt, 75, kSearchable),
        Col("ProblemScope", "Problem Scope", tStr, 75, kSearchable | kCalculated, "ET_INTERNAL"),
        Col("ProblemTemplateName", "Problem To Be Created", tStr, 150, kSearchable | kCalculated, "ET_INTERNAL, EC_NAME, ET_NAME"),
        Col("ProblemTemplateSolution", "Problem Solution", tStr, 200, kSearchable | kCalculated, "ET_INFO"),
        Col("ET_INFO", "", tStr, 1, 0),
        Col("ProblemsCountByProblemTemplate", "", tInt, 1, kSqlBuilder),
        Col("ProblemTriggersCountByProblemTemplate", "", tInt, 1, kSqlBuilder),
        Img("ProblemTemplateUsedInProblems", "Used in problems?", 150, "TdmYesOnlyStatus", "ProblemsCountByProblemTemplate"),
        Img("ProblemTemplateUsedInProblemTriggers", "Used in problem triggers?", 175, "TdmYesOnlyStatus", "ProblemTriggersCountByProblemTemplate"),
        Col("ET_CREATED_TIMESTAMP_UTC", "Problem Template Created", tStr, 75, kCalculated, "ET_CREATED_TIMESTAMP_UTC from 196"),
        Col("ET_UPDATED_TIMESTAMP_UTC", "Problem Template Updated", tStr, 75, kCalculated, "ET_UPDATED_TIMESTAMP_UTC from 196"),
        Col("INT_ID", "ID", tLInt, 75, kSearchable),
        Col("INT_NAME", "Problem Trigger Name", tStr, 150, kSearchable),
        Col("INT_DELETED", "", tBool, 1, 0),
        Col("INT_ENABLED", "", tBool, 1, 0),
        Img("ProblemTriggerStatus", "Problem Trigger Status", 150, "TdmEnabledOrDeletedStatus", "INT_DELETED, INT_ENABLED"),
        Col("ProblemTriggerMeetsForTask", "Task Rule", tStr, 150, kSearchable | kCalculated, "TASK_TYPE_NAME, TASK_TYPE_ORDER, TICKET_TYPE_NAME"),
        Col("ProblemTriggerTimeToLive", "Time To Live", tStr, 120, kCalculated, "EXPIRATION_YEAR"),
        Col("EXPIRATION_YEAR", "", tInt, 1, 0),
        Col("ProblemTriggerCustomerType", "Client Type", tStr, 100, kCalculated, "INT_SOURCE_THIS_ONLY, INT_SOURCE_MASTER_ONLY, INT_SOURCE_SLAVE_ONLY"),
        Col("INT_SOURCE_THIS_ONLY", "", tInt, 1, 0),
        Col("INT_SOURCE_MASTER_ONLY", "", tInt, 1, 0),
        Col("INT_SOURCE_SLAVE_ONLY", "", tInt, 1, 0),
        Fmt("EXTERNAL_DOC_ID", "Doc Type ID", tLInt, 85, taRightJustify, "0", kSearchable),
        Col("EXTERNAL_DOC_NAME", "File Format", tStr, 200, kSearchable),
        Col("EXTERNAL_DOC_FILEMASK", "Extension", tStr, 100, kSearchable),
        Fmt("EXTERNAL_DOC_VALUE", "Open By External Program?", tBool, 150, taLeftJustify, "ToggleSwitch", 0),
    };
    // clang-format on
    return entries;
}

} // namespace bcv
