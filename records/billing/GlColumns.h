// Billing controllers whose columns are described once, as a table: name, field type, declared default and
// the schema version above which the column exists. Positions are found by the column's ordinal.
#pragma once

#include "datacache/ClassDBC_Base.h"

#include <array>
#include <mutex>
#include <span>

namespace bcv {

/// One declared column. ADefault: 0 Null, 1 False, 2 integer 0, 3 money 0, 4 integer 1.
struct TGlColumnDecl {
    const char *Name;
    TFieldType Type;
    int Default;
    int AboveVersion; ///< declared when the schema version is above it; -1 always
};

/// Keeps the positions of the described columns (-1 while undeclared or absent on this database). Clear
/// and CreateDatabaseRecord as every controller; the rest any thread once loaded.
class TDBC_GlColumnController : public TDBC_Base
{
public:
    TDBC_GlColumnController(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType,
        std::span<const TGlColumnDecl> AColumns, const char *ATableName, int AFieldCount);

    void Clear() override;
    /// The position of column AColumn (its ordinal in the description), -1 when absent.
    int Index(int AColumn) const { return FIndexes.at(size_t(AColumn)); }
    bool HasColumn(int AColumn) const { return Index(AColumn) >= 0; }
    std::span<const TGlColumnDecl> Columns() const { return FColumns; }

protected:
    /// Declares the columns (the first two are the identity and the deleted flag) on a new record made by
    /// AMake, stamps the clock on ACreated/AUpdated and the change id on ADbcmt (ordinals, -1 none).
    template<class TRecord> std::unique_ptr<TDBC_Record> MakeRecord(int ACreated, int AUpdated, int ADbcmt)
    {
        std::lock_guard guard(FColumnsLock);
        auto record
            = std::make_unique<TRecord>(this, QString::fromLatin1(FTableName), QString::fromLatin1(FColumns[0].Name), 0,
                FIndexes[0], QString::fromLatin1(FColumns[1].Name), false, FIndexes[1], FFieldCount);
        DeclareColumns(*record, ACreated, AUpdated, ADbcmt);
        return record;
    }

private:
    void DeclareColumns(TDBC_Record &ARecord, int ACreated, int AUpdated, int ADbcmt);

    std::span<const TGlColumnDecl> FColumns;
    const char *FTableName;
    int FFieldCount;
    std::vector<int> FIndexes;
    std::mutex FColumnsLock;
};

} // namespace bcv
