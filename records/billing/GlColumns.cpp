/*
 * Turns a table of column descriptions into declared fields on a record and remembers where each
 * one landed. MakeRecord holds FColumnsLock while it calls DeclareColumns, and Clear takes the
 * same lock to reset the positions to -1.
 */
#include "records/billing/GlColumns.h"

#include "foundation/core/Currency.h"

namespace bcv {

namespace {

Variant DefaultValue(int AKind)
{
    switch (AKind) {
    case 1:
        return Variant(false);
    case 2:
        return Variant(qint32(0));
    case 3:
        return Variant(Currency());
    case 4:
        return Variant(qint32(1));
    default:
        return Variant::Null();
    }
}

} // namespace

TDBC_GlColumnController::TDBC_GlColumnController(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType,
    std::span<const TGlColumnDecl> AColumns, const char *ATableName, int AFieldCount)
    : TDBC_Base(ADBC_Factory, AEntityType),
      FColumns(AColumns),
      FTableName(ATableName),
      FFieldCount(AFieldCount),
      FIndexes(AColumns.size(), -1)
{ }

void TDBC_GlColumnController::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    std::fill(FIndexes.begin(), FIndexes.end(), -1);
}

void TDBC_GlColumnController::DeclareColumns(TDBC_Record &ARecord, int ACreated, int AUpdated, int ADbcmt)
{
    const int version = TablesVersionDB();
    // Starts at 2 because MakeRecord passes the first two columns to the record's constructor.
    for (size_t i = 2; i < FColumns.size(); ++i) {
        const TGlColumnDecl &column = FColumns[i];
        // With AboveVersion 100, version 100 skips the column and 101 declares it. A skipped
        // column is given no position here.
        if (column.AboveVersion >= 0 && version <= column.AboveVersion)
            continue;
        ARecord.AddField(QString::fromLatin1(column.Name), column.Type, DefaultValue(column.Default), FIndexes[i]);
    }
    if (ACreated >= 0 && AUpdated >= 0)
        ARecord.SetTimestampFields(
            FIndexes[size_t(ACreated)], FIndexes[size_t(AUpdated)], TServerTimeManager::dtvServerUTC);
    // The position is tested too, since the version may have skipped this column.
    if (ADbcmt >= 0 && FIndexes[size_t(ADbcmt)] >= 0)
        ARecord.SetDbcmtGuidField(FIndexes[size_t(ADbcmt)]);
}

} // namespace bcv
