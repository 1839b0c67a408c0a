/*
 * Joins the routine tables of the thirteen column families into one list, built on the first call
 * and kept until the program ends, so the returned span stays valid.
 */
#include "gui/columns/GridViewColumnValueRoutines.h"

#include <vector>

namespace bcv {

std::span<const TGridViewColumnValueRoutine> GridViewColumnValueRoutines()
{
    static const std::vector<TGridViewColumnValueRoutine> routines = [] {
        std::vector<TGridViewColumnValueRoutine> all;
        // Entries are copied in family order without comparing names, so a column name must be
        // bound by one family only.
        for (auto family : {ProjectTemplateColumnValueRoutines(), ProjectColumnValueRoutines(),
                 TaskTemplateColumnValueRoutines(), TaskColumnValueRoutines(), ProblemColumnValueRoutines()})
            all.insert(all.end(), family.begin(), family.end());
        for (auto family : {UserColumnValueRoutines(), ClientColumnValueRoutines(), InvoicePaymentColumnValueRoutines(),
                 InvoiceItemAccountColumnValueRoutines(), EmailWorkTimeColumnValueRoutines()})
            all.insert(all.end(), family.begin(), family.end());
        for (auto family : {ReportActionNoteColumnValueRoutines(), DocumentDepositColumnValueRoutines(),
                 SignatureAccountTemplateColumnValueRoutines()})
            all.insert(all.end(), family.begin(), family.end());
        return all;
    }();
    return routines;
}

} // namespace bcv
