// The column catalogue and default column groups of the virtual-printer companion program: its share
// of the program's catalogue, with one value routine of its own, and three of the program's groups.
#pragma once

#include "gui/columns/GridViewColumnCatalogueEntries.h"
#include "gui/columns/GridViewColumnValueRoutines.h"

#include <vector>

namespace bcv {

class TGridViewColumnBehaviorManager;

/// The program's entries the companion registers, in the program's order: five stretches of it, each
/// from one column name to another. Raises "Column catalogue has no column NAME" when the catalogue
/// lacks a stretch's end. Any thread.
const std::vector<const TColumnCatalogueEntry *> &CompanionColumnCatalogueEntries();

/// The program's value routines with the companion's own ReferralInvoiceDescription in place of the
/// program's. Any thread.
std::span<const TGridViewColumnValueRoutine> CompanionColumnValueRoutines();

/// The companion's catalogue registration, for SetDefaultColumnsRoutine. Main thread.
void AddCompanionColumns(TGridViewColumnBehaviorManager *AColumnBehaviorManager);
/// The codes of the program's column groups the companion declares (8, 13 and 29). Any thread.
std::span<const int> CompanionColumnGroupCodes();

/// ReferralInvoiceDescription as the companion shows it: "Invoice #N" for an applied referral's
/// invoice, the empty text otherwise and below schema 179.
Variant CompanionReferralInvoiceDescription(const IGridViewColumnRow &ARow);

} // namespace bcv
