/*
 * Turns a dialect-neutral column type, identifier or index description into SQL Server or MySQL
 * text. Type lookups go through one table indexed by the enumeration value, and the length is
 * filled in afterwards. Quoting runs the identifier checks first, so a name that fails them throws
 * before any quoted text exists.
 */
#include "sql/schema/SchemaDialect.h"

#include "sql/driver/SQL_Parameters.h"

#include "foundation/core/Exception.h"

#include <iterator>

namespace bcv {

namespace {

struct TTypeForms {
    const char *MSSQL;
    const char *MySQL;
    bool HasLength;
};

// One row per TSchemaType, in its order; "%1" stands for the length.
constexpr TTypeForms kTypeForms[] = {
    {"int", "int", false},
    {"bit", "tinyint(1)", false},
    {"datetime", "datetime", false},
    {"image", "longblob", false},
    {"nvarchar(max)", "longtext", false},
    {"bigint", "bigint", false},
    {"uniqueidentifier", "varchar(38)", false},
    {"nvarchar(%1)", "varchar(%1)", true},
    {"varchar(%1)", "varchar(%1)", true},
    {"ntext", "longtext", false},
    {"float", "double", false},
    {"bit", "bit", false},
    {"nvarchar(%1)", "nvarchar(%1)", true},
    {"bit", "tinyint(3) unsigned", false},
};
// Catches a missing or surplus row, 14 against 13 + 1, but not swapped rows. A type appended after
// ByteFlag must also replace it here.
static_assert(std::size(kTypeForms) == static_cast<size_t>(TSchemaType::ByteFlag) + 1);

const TTypeForms &FormsOf(TSchemaType type)
{
    const auto index = static_cast<size_t>(type);
    if (index >= std::size(kTypeForms))
        throw Exception(QStringLiteral("Unknown schema column type: %1").arg(index));
    return kTypeForms[index];
}

QString Expand(const char *form, bool hasLength, int length)
{
    const QString text = QString::fromLatin1(form);
    // Replaces "%1" only for types with a length: "nvarchar(%1)" with 100 gives "nvarchar(100)".
    // The length is written unchecked, so such types need a real one, not the default 0.
    return hasLength ? text.arg(length) : text;
}

} // namespace

QString MSSQL_ColumnType(TSchemaType type, int length)
{
    const TTypeForms &forms = FormsOf(type);
    return Expand(forms.MSSQL, forms.HasLength, length);
}

QString MySQL_ColumnType(TSchemaType type, int length)
{
    const TTypeForms &forms = FormsOf(type);
    return Expand(forms.MySQL, forms.HasLength, length);
}

QString ColumnType(TSchemaDialect dialect, TSchemaType type, int length)
{
    return dialect == TSchemaDialect::MSSQL ? MSSQL_ColumnType(type, length) : MySQL_ColumnType(type, length);
}

std::optional<TSchemaType> SchemaTypeOfFieldType(TFieldType type)
{
    switch (type) {
    case ftInteger:
        return TSchemaType::Integer;
    case ftBoolean:
        return TSchemaType::Boolean;
    case ftDateTime:
        return TSchemaType::DateTime;
    case ftBlob:
        return TSchemaType::Blob;
    case ftWideString:
        return TSchemaType::WideString;
    case ftLargeint:
        return TSchemaType::Largeint;
    case ftGuid:
        return TSchemaType::Guid;
    default:
        return std::nullopt;
    }
}

bool NeedsMySqlIndexPrefix(TSchemaType type, int length)
{
    switch (type) {
    case TSchemaType::Blob:
    case TSchemaType::WideString:
    case TSchemaType::NText:
        return true;
    case TSchemaType::Text:
    case TSchemaType::AnsiText:
    case TSchemaType::NVarChar:
        // A length of exactly 255 is still indexed whole; 256 needs the prefix.
        return length > kMySqlIndexPrefix;
    default:
        return false;
    }
}

bool IsPlainIdentifier(const QString &name)
{
    return IsPlainSqlIdentifier(name);
}

void CheckIdentifier(const QString &name)
{
    if (!IsPlainIdentifier(name))
        throw Exception(QStringLiteral("Invalid identifier in schema SQL: ") + name);
}

// Splits on comma plus space exactly: "A, B" passes as two parts, while "A,B" stays one part and
// throws. The message carries the whole name, not the failing part.
void CheckIndexName(const QString &name)
{
    for (const QString &part : name.split(QStringLiteral(", ")))
        if (!IsPlainIdentifier(part))
            throw Exception(QStringLiteral("Invalid identifier in schema SQL: ") + name);
}

QString QuoteName(TSchemaDialect dialect, const QString &name, bool isIndex)
{
    if (isIndex)
        CheckIndexName(name);
    else
        CheckIdentifier(name);
    // The name needs no escaping because the check above admits no bracket or backtick. A compound
    // index name is quoted as one identifier, [A, B].
    return dialect == TSchemaDialect::MSSQL ? QLatin1Char('[') + name + QLatin1Char(']')
                                            : QLatin1Char('`') + name + QLatin1Char('`');
}

// TT_RIGHTSIGNATURE_TEMPLATES with RST_TEMPLATE_CREATED_TIMESTAMP_UTC would take 66 characters, so
// the table part is dropped. Index names need to be unique only within their table.
QString IndexName(const QString &table, const QString &columns)
{
    const QString name = QStringLiteral("IDX_") + table + QLatin1Char('_') + columns;
    return name.size() > 64 ? QStringLiteral("IDX_") + columns : name;
}

QStringList IndexColumnNames(const QString &columns)
{
    // Unlike CheckIndexName, this accepts a comma with or without spaces; an empty text yields one
    // empty name.
    QStringList names = columns.split(QLatin1Char(','));
    for (QString &name : names)
        name = name.trimmed();
    return names;
}

} // namespace bcv
