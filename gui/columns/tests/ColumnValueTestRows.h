// Rows for the value routine tests: one that hands out fixed values and records every field read, and
// the routine of a column run on such a row.
#pragma once

#include "gui/columns/GridViewColumnSqlRow.h"
#include "gui/columns/GridViewColumnValueRoutines.h"

#include <QSet>
#include <stdexcept>

namespace bcv::test {

/// A row that hands out its values and records every field name read.
class TRecordingRow : public TGridViewColumnValuesRow
{
public:
    using TGridViewColumnValuesRow::TGridViewColumnValuesRow;

    mutable QSet<QString> Reads;

protected:
    Variant Read(const QString &AName) const override
    {
        Reads.insert(AName);
        return TGridViewColumnValuesRow::Read(AName);
    }
};

/// The program's routine of the column; throws std::runtime_error for a column without one.
inline const TGridViewColumnValueRoutine &ColumnRoutine(const char *AColumn)
{
    for (const TGridViewColumnValueRoutine &r : GridViewColumnValueRoutines())
        if (qstrcmp(r.ColumnName, AColumn) == 0)
            return r;
    throw std::runtime_error(AColumn);
}

/// The column's value of a row of the given values.
inline Variant ConvertColumn(const char *AColumn, QHash<QString, Variant> AValues)
{
    return ColumnRoutine(AColumn).Convertor(TRecordingRow(std::move(AValues)));
}

} // namespace bcv::test
