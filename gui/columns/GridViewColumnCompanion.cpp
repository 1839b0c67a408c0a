/*
 * Derives the companion program's columns from the main program's catalogue instead of keeping a
 * second set of tables. One list picks pointers to main entries by column name, another copies the
 * value routines and swaps one convertor, and AddCompanionColumns hands both to the shared
 * registration. Both lists are built once, on first use, and then stay unchanged for the rest of
 * the run. The group codes stand apart and only name groups declared in the main program's group
 * table.
 */
#include "gui/columns/GridViewColumnCompanion.h"

#include "foundation/core/Exception.h"
#include "gui/columns/GridViewColumnCatalogue.h"

#include <QHash>
#include <cstring>

namespace bcv {

namespace {

// The stretches of the program's catalogue the companion registers, by first and last column.
constexpr struct {
    // First column of the stretch, itself included. The name is matched exactly, upper and lower
    // case included, so renaming that column in its family table means changing it here as well.
    const char *From;
    // Last column of the stretch, also included. It is looked for from the first column onward, so
    // it may equal From for a single column but must not come before it.
    const char *To;
} Stretches[] = {
    {"OWNER_ID", "INVOICE_ID"},
    {"EE_Attributes", "WT_ID"},
    {"EXTERNAL_DOC_ID", "REFERRAL_CREDIT_ID"},
    {"DOC_UUID", "DEPOSIT_PAYMENTS"},
    {"DEPOSIT_CREATED_TIMESTAMP_UTC", "EMT_UPDATED_TIMESTAMP_UTC"},
};

// These must match codes in the main group table. Codes 8 and 29 both carry the name
// "FrameCustomers" there, so the code, not the name, tells them apart; 13 is "FrameGUIReports".
constexpr int CompanionGroupCodes[] = {8, 13, 29};

} // namespace

// Resolves the named stretches against the main catalogue and returns the same list on each call.
// The pointers refer to the main catalogue's entries, not to copies, so an edit to a row in a
// stretch reaches both programs.
const std::vector<const TColumnCatalogueEntry *> &CompanionColumnCatalogueEntries()
{
    // A function-local static is initialised once even when several threads arrive together. If
    // the lambda throws, the static stays uninitialised and the next call tries again.
    static const std::vector<const TColumnCatalogueEntry *> entries = [] {
        const std::vector<const TColumnCatalogueEntry *> &all = GridViewColumnCatalogueEntries();
        // Finds the index of the first entry with the given name at or after AFrom. The start
        // index lets the same search serve both ends of a stretch.
        const auto position = [&all](const char *AName, size_t AFrom) {
            // An empty catalogue, or a start index with no match after it, falls out of the loop
            // to the exception.
            for (size_t i = AFrom; i < all.size(); ++i)
                if (std::strcmp(all[i]->Name, AName) == 0)
                    return i;
            // A missing end has to stop the build: without a valid index there is no range to
            // copy. The message names the column so that the stale stretch can be found.
            throw Exception(QStringLiteral("Column catalogue has no column ") + QLatin1String(AName));
        };
        std::vector<const TColumnCatalogueEntry *> share;
        // Entries are appended in the order the stretches are listed, so the result follows the
        // main catalogue's order only while the stretches are listed in that order and do not
        // overlap. An overlap would put an entry in twice, and registration raises an exception
        // for a name it already holds.
        for (const auto &stretch : Stretches) {
            // Each first column is searched from the start of the catalogue, so a stretch does not
            // depend on where the one before it ended.
            const size_t from = position(stretch.From, 0);
            // Starting at from guarantees to >= from, which keeps the range below valid. A last
            // column that stands earlier in the catalogue raises the exception instead of giving a
            // reversed range.
            const size_t to = position(stretch.To, from);
            // The + 1 turns the inclusive end into the half-open one that insert expects: with
            // from 10 and to 12 the range is [10, 13), so entries 10, 11 and 12 are copied. The
            // casts give the iterator arithmetic a signed offset.
            share.insert(share.end(), all.begin() + qsizetype(from), all.begin() + qsizetype(to) + 1);
        }
        return share;
    }();
    return entries;
}

// Copies the main program's routines once and replaces a single convertor in the copy. The
// returned span looks into a static vector that is not changed after it is built, so it stays
// valid for the rest of the run.
std::span<const TGridViewColumnValueRoutine> CompanionColumnValueRoutines()
{
    static const std::vector<TGridViewColumnValueRoutine> routines = [] {
        // A copy is needed because the main program's routines must keep their own convertor. The
        // two ends come from separate calls, which therefore have to give the same underlying
        // sequence.
        std::vector<TGridViewColumnValueRoutine> all(
            GridViewColumnValueRoutines().begin(), GridViewColumnValueRoutines().end());
        // Only the Convertor of a matching routine changes; its other members stay as copied. The
        // loop replaces and does not add: if no routine is bound to ReferralInvoiceDescription,
        // the list stays as it was and no error is raised.
        for (TGridViewColumnValueRoutine &routine : all)
            if (std::strcmp(routine.ColumnName, "ReferralInvoiceDescription") == 0)
                routine.Convertor = CompanionReferralInvoiceDescription;
        return all;
    }();
    return routines;
}

// Registers the companion's share through the same path as the main catalogue, but without the
// self-check that AddDefaultColumns makes. An exception from building the entries or from
// registration passes on to the caller.
void AddCompanionColumns(TGridViewColumnBehaviorManager *AColumnBehaviorManager)
{
    // Both lists are complete before the call starts, so a stretch whose end is missing raises its
    // exception before any column has been registered.
    AddCatalogueColumns(AColumnBehaviorManager, CompanionColumnCatalogueEntries(), CompanionColumnValueRoutines());
}

// Gives a view of the constant array, valid for the whole run; the span takes its length from the
// array, so a code added there is included without further change.
std::span<const int> CompanionColumnGroupCodes()
{
    return CompanionGroupCodes;
}

} // namespace bcv
