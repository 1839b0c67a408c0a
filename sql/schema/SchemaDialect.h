// The column types, quoting, identifier checks and index names of the two SQL dialects, shared by the
// creation script, the schema comparison and the upgrade script builder.
#pragma once

#include "platform/dataaccess/FieldType.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace bcv {

/// The dialect a script is written in; the values are the driver codes of a connection (0 SQL
/// Server, 1 MySQL).
enum class TSchemaDialect : quint8 {
    MSSQL = 0,
    MySQL = 1,
};

/// The value type of a column, independent of the dialect. The first eight are the types of the
/// builder's column operations; the others are the types of literal statements of the older steps,
/// which keep a form of their own on one of the dialects.
enum class TSchemaType : quint8 {
    Integer, ///< int | int
    Boolean, ///< bit | tinyint(1)
    DateTime, ///< datetime | datetime
    Blob, ///< image | longblob
    WideString, ///< nvarchar(max) | longtext
    Largeint, ///< bigint | bigint
    Guid, ///< uniqueidentifier | varchar(38)
    Text, ///< nvarchar(n) | varchar(n)
    AnsiText, ///< varchar(n) | varchar(n)
    NText, ///< ntext | longtext
    Float, ///< float | double
    Bit, ///< bit | bit: a flag added without a dialect branch
    NVarChar, ///< nvarchar(n) | nvarchar(n): a text added without a dialect branch
    ByteFlag, ///< bit | tinyint(3) unsigned
};

/// The SQL Server column type ("nvarchar(100)"); `length` counts characters and is read only by the
/// types with a length. Pure; any thread. Throws bcv::Exception for a value outside the enumeration.
QString MSSQL_ColumnType(TSchemaType type, int length = 0);
/// The MySQL column type ("varchar(100)"), as `MSSQL_ColumnType`.
QString MySQL_ColumnType(TSchemaType type, int length = 0);
/// The column type in either dialect.
QString ColumnType(TSchemaDialect dialect, TSchemaType type, int length = 0);

/// The column type of a row field type in the upgrade builder's column operations: ftInteger,
/// ftBoolean, ftDateTime, ftBlob, ftWideString, ftLargeint and ftGuid have one (the first seven
/// TSchemaType values); every other field type gives nothing. Pure; any thread.
std::optional<TSchemaType> SchemaTypeOfFieldType(TFieldType type);

/// Whether a text column of this type is longer than one MySQL index key may be, so that an index
/// on it takes only its first `kMySqlIndexPrefix` characters. MariaDB refuses keys over 3072 bytes
/// in strict mode and a utf8mb4 character takes up to four, so every text above 255 characters is
/// indexed by its prefix; 255 also leaves room for the other columns of a compound index.
bool NeedsMySqlIndexPrefix(TSchemaType type, int length);
inline constexpr int kMySqlIndexPrefix = 255;

/// Whether `name` is a plain identifier ([A-Za-z0-9_]+).
bool IsPlainIdentifier(const QString &name);
/// Throws bcv::Exception "Invalid identifier in schema SQL: " and the name unless it is a plain
/// identifier. Every name formatted into schema SQL passes through it.
void CheckIdentifier(const QString &name);
/// As `CheckIdentifier` for index names, which may also be plain identifiers joined by ", ": the
/// builder names a compound index after its column list text.
void CheckIndexName(const QString &name);

/// The name quoted for the dialect: [name] or `name`, after `CheckIdentifier` (or `CheckIndexName`
/// with `isIndex`).
QString QuoteName(TSchemaDialect dialect, const QString &name, bool isIndex = false);

/// The name the builder gives an index of `table` on the column text `columns` ("A" or "A, B"):
/// "IDX_" + table + "_" + columns, or "IDX_" + columns when that is longer than 64 characters.
QString IndexName(const QString &table, const QString &columns);

/// The column names of an index column text ("A, B" gives A and B).
QStringList IndexColumnNames(const QString &columns);

} // namespace bcv
