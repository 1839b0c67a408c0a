// Shorthands with which the family files write the schema description as constant data; included
// only by those files.
//
// Columns of version 1 (since 1) belong to the database every upgrade starts from, and no step fixes
// their SQL form: they take the value type the record units read (texts unlimited, 64-bit ids,
// flags, dates as date and time), allow nulls and have no default, and each version-1 table has a
// 64-bit identity key.
#pragma once

#include "sql/schema/SchemaDescription.h"

#include <span>

namespace bcv::schemadata {

struct TType {
    TSchemaType Type;
    int Length = 0;
};

inline constexpr TType Integer {TSchemaType::Integer};
inline constexpr TType Boolean {TSchemaType::Boolean};
inline constexpr TType DateTime {TSchemaType::DateTime};
inline constexpr TType Blob {TSchemaType::Blob};
inline constexpr TType WideString {TSchemaType::WideString};
inline constexpr TType Largeint {TSchemaType::Largeint};
inline constexpr TType Guid {TSchemaType::Guid};
inline constexpr TType NText {TSchemaType::NText};
inline constexpr TType Float {TSchemaType::Float};
inline constexpr TType Bit {TSchemaType::Bit};
inline constexpr TType ByteFlag {TSchemaType::ByteFlag};
constexpr TType Text(int length)
{
    return {TSchemaType::Text, length};
}
constexpr TType AnsiText(int length)
{
    return {TSchemaType::AnsiText, length};
}
constexpr TType NVarChar(int length)
{
    return {TSchemaType::NVarChar, length};
}

inline constexpr TSchemaNull Nullable = TSchemaNull::Nullable;
inline constexpr TSchemaNull NotNull = TSchemaNull::NotNull;
inline constexpr TSchemaNull NullableOnMSSQL = TSchemaNull::NullableOnMSSQL;

/// A column; `since` is the version of the step that adds it.
constexpr TSchemaColumn Col(const char *name, TType type, TSchemaNull null, int since, const char *def = nullptr,
    const char *mySqlDefault = nullptr)
{
    return {name, type.Type, type.Length, null, def, since, nullptr, mySqlDefault};
}
/// A column named differently on MySQL.
constexpr TSchemaColumn ColNamed(
    const char *name, const char *mySqlName, TType type, TSchemaNull null, int since, const char *def = nullptr)
{
    return {name, type.Type, type.Length, null, def, since, mySqlName, nullptr};
}
/// The 64-bit identity column and primary key of a table.
constexpr TSchemaColumn Id(const char *name, int since)
{
    return {name, TSchemaType::Largeint, 0, TSchemaNull::Identity, nullptr, since, nullptr, nullptr};
}

/// An index with a name of its own.
constexpr TSchemaIndex Idx(const char *name, const char *columns, quint8 flags = 0)
{
    return {name, columns, flags};
}
/// An index named by the builder's rule from its column text.
constexpr TSchemaIndex BuilderIdx(const char *columns)
{
    return {nullptr, columns, 0};
}

/// An index of the list queries, named by the builder's rule, that the index step adds to existing
/// databases and the creation script to new ones.
constexpr TSchemaIndex StepIdx(const char *columns)
{
    return {nullptr, columns, ixIndexStep};
}

inline constexpr TSchemaChangeLog Untracked {0, nullptr, 0};
constexpr TSchemaChangeLog Tracked(int entityType, const char *changeIdColumn, int since)
{
    return {entityType, changeIdColumn, since};
}

inline constexpr std::span<const TSchemaIndex> NoIndexes {};

} // namespace bcv::schemadata

namespace bcv {

// The tables of each family, in the order of their files.
std::span<const TSchemaTable> ClientSchemaTables();
std::span<const TSchemaTable> WorkflowSchemaTables();
std::span<const TSchemaTable> DocumentSchemaTables();
std::span<const TSchemaTable> EmailSchemaTables();
std::span<const TSchemaTable> CalendarSchemaTables();
std::span<const TSchemaTable> BillingSchemaTables();
std::span<const TSchemaTable> CustomFieldSchemaTables();
std::span<const TSchemaTable> SystemSchemaTables();
std::span<const TSchemaTable> UnreachedSchemaTables();

} // namespace bcv
