// One row of the grid column catalogue as data: what one registration of the program-wide behaviour
// catalogue sets, in the compact notation the family tables are written in.
#pragma once

#include "platform/widgets/GridColumn.h"

#include <span>

namespace bcv {

/// Which Init form a registration uses; each implies its own defaults (see TGridViewColumnBehavior).
enum class TColumnCatalogueForm : quint8 {
    AutoAligned, ///< type, caption, width, searchable; left, no format, AutoAlign on
    Formatted, ///< type, caption, alignment, format, width, searchable, read-only; AutoAlign off
    Images, ///< integer column of a status module's images; best fit limited to the width
};

enum TColumnCatalogueSettings : unsigned {
    kSearchable = 1,
    kReadOnly = 2,
    kCalculated = 4, ///< value from a bound convertor; the dependency text names the fields it reads
    kSqlBuilder = 8, ///< refreshed single rows take the value from a bound SQL builder
};

/// One registration. Texts are literals of the tables; Dependency is only read for calculated
/// entries: field names separated by ", ", optionally gated by schema version as
/// "A, B from 182; C from 181; D" (the first gate whose version the database has reached wins, a gate
/// without "from" applies to every version, and no gate matching gives no fields).
struct TColumnCatalogueEntry {
    const char *Name;
    const char *Caption;
    TGridValueType Type;
    int Width;
    TColumnCatalogueForm Form;
    TAlignment Alignment;
    const char *DisplayFormat;
    unsigned Settings;
    const char *Dependency;
    const char *StatusModule; ///< class name of the status data module of an Images entry
    int BestFitMaxWidth = 0; ///< InitBestFitMaxWidth after Init; 0 = not called
    TGridSummaryKind FooterKind = TGridSummaryKind::None;
    const char *FooterFormat = "";
    const char *GroupFooterFormat = "";

    constexpr TColumnCatalogueEntry Footer(
        TGridSummaryKind AKind, const char *AFooterFormat, const char *AGroupFooterFormat) const
    {
        TColumnCatalogueEntry entry = *this;
        entry.FooterKind = AKind;
        entry.FooterFormat = AFooterFormat;
        entry.GroupFooterFormat = AGroupFooterFormat;
        return entry;
    }
    constexpr TColumnCatalogueEntry BestFit(int ABestFitMaxWidth) const
    {
        TColumnCatalogueEntry entry = *this;
        entry.BestFitMaxWidth = ABestFitMaxWidth;
        return entry;
    }
    bool Calculated() const { return Settings & kCalculated; }
};

/// The short names the family tables are written with.
namespace GridViewColumnCatalogueNotation {
inline constexpr TGridValueType tStr = TGridValueType::String, tLInt = TGridValueType::LargeInt,
                                tInt = TGridValueType::Integer, tBool = TGridValueType::Boolean,
                                tCurr = TGridValueType::Currency, tFloat = TGridValueType::Float,
                                tDate = TGridValueType::DateTime, tVar = TGridValueType::Variant;
inline constexpr TGridSummaryKind kSum = TGridSummaryKind::Sum, kCount = TGridSummaryKind::Count;

/// Four-argument form: left, no format, AutoAlign on.
constexpr TColumnCatalogueEntry Col(const char *AName, const char *ACaption, TGridValueType AType, int AWidth,
    unsigned ASettings, const char *ADependency = nullptr)
{
    return {AName, ACaption, AType, AWidth, TColumnCatalogueForm::AutoAligned, taLeftJustify, "", ASettings,
        ADependency, nullptr};
}
/// Seven-argument form: alignment and display format given, AutoAlign off.
constexpr TColumnCatalogueEntry Fmt(const char *AName, const char *ACaption, TGridValueType AType, int AWidth,
    TAlignment AAlignment, const char *ADisplayFormat, unsigned ASettings, const char *ADependency = nullptr)
{
    return {AName, ACaption, AType, AWidth, TColumnCatalogueForm::Formatted, AAlignment, ADisplayFormat, ASettings,
        ADependency, nullptr};
}
/// Status image form: a calculated integer shown as the module's image n.
constexpr TColumnCatalogueEntry Img(
    const char *AName, const char *ACaption, int AWidth, const char *AStatusModule, const char *ADependency)
{
    return {AName, ACaption, TGridValueType::Integer, AWidth, TColumnCatalogueForm::Images, taLeftJustify, "",
        kCalculated, ADependency, AStatusModule};
}
} // namespace GridViewColumnCatalogueNotation

// The family tables in registration order; the catalogue registers them one after the other.
std::span<const TColumnCatalogueEntry> IdentifierUserClientColumns();
std::span<const TColumnCatalogueEntry> InvoicePaymentAccountColumns();
std::span<const TColumnCatalogueEntry> EmailWorkTimeColumns();
std::span<const TColumnCatalogueEntry> ProjectTemplateProjectColumns();
std::span<const TColumnCatalogueEntry> TaskTemplateTaskColumns();
std::span<const TColumnCatalogueEntry> ProblemColumns();
std::span<const TColumnCatalogueEntry> OfficeReportNoteDocumentColumns();
std::span<const TColumnCatalogueEntry> DepositTemplateLinkTypeColumns();

} // namespace bcv
