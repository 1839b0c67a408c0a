// Statements carry their values as named parameters, never as literals in the text: one typed
// parameter, a statement with its parameters, and the builders of WHERE conditions and SELECT
// statements that generate the parameter names.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/dataaccess/FieldType.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>

namespace bcv {

class TStdUniqueIdList;

/// Whether the name is letters A-Z, digits and "_" only (at least one). Pure; any thread.
bool IsPlainSqlIdentifier(QStringView AName);
/// Raises bcv::Exception "Invalid identifier in SQL: "NAME"" unless the name is letters A-Z, digits
/// and "_", optionally in one pair of square brackets. Every name this folder formats into SQL passes
/// through it. Pure; any thread.
void CheckSqlIdentifier(const QString &AName);
/// As CheckSqlIdentifier for a name of one or more such parts joined by ".": "T.Name", "[T].[Name]".
void CheckSqlQualifiedName(const QString &AName);

/// One named, typed value. A value record; one thread at a time.
struct TSQL_Parameter {
    /// Receives the value to convert and the default; returns the converted value.
    using TValueConverter = std::function<Variant(const Variant &AValue, const Variant &ADefault)>;

    QString Name; ///< as it appears after the colon in the statement
    Variant Value; ///< Null: no value
    TFieldType DataType = ftUnknown; ///< decides how the value is bound
    QString ColumnName; ///< used by rows only; the builders leave it empty

    /// The display text: empty for Null; ftBoolean "Yes"/"No"; ftDate "Y-MM-DD"; ftDateTime
    /// "Y-MM-DD HH:NN:SS"; ftGuid the GUID text; any other type the variant's text.
    QString GetValueText() const;

    /// Each sets Value to ASource converted to the target type and DataType to that type, by the
    /// source's variant type; a conversion that raises leaves both unchanged. Failures: "Invalid String
    /// value format", "Invalid Boolean value format", "Invalid Integer value format", "Invalid Int64
    /// value format", "Invalid DateTime value format", and the text readers' own messages. For text
    /// sources AConverter, when given, replaces the built-in text conversion; for the string target it
    /// is applied last to the converted value instead.
    void InitValueAsString(const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter = {});
    void InitValueAsBoolean(const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter = {});
    void InitValueAsInteger(const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter = {});
    void InitValueAsInt64(const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter = {});
    void InitValueAsDateTime(const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter = {});
    /// As InitValueAsDateTime, but a text becomes the whole number of days (an integer).
    void InitValueAsDate(const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter = {});

    /// Label 0xFAFBFC01 and version 1, then Name, Value and DataType (ColumnName is not stored).
    /// Raises what the stream and variant writers raise.
    void SaveToStream(QIODevice &AStream) const;
    /// Reads what SaveToStream wrote. Raises "Failed to read parameter from stream: invalid parameter
    /// label" / "... invalid parameter version", EStreamError for a short stream.
    void LoadFromStream(QIODevice &AStream);
};

using TSQL_ParamArray = QList<TSQL_Parameter>;

/// A statement and its parameters: the unit of work of the query runner. A value record.
struct TSQL_Parameters {
    QString SQLString;
    TSQL_ParamArray ParamArray;

    void SetSqlQuery(const QString &ASQLString);
    void SetSqlAndParameters(const QString &ASQLString, const TSQL_ParamArray &AParamArray);
    void Clear();
};

/// WHERE conditions with generated parameter names ("w1", "w2" … from one process-wide counter, so
/// names never repeat across threads). A value record used by one thread; raises for names that are
/// not plain identifiers (CheckSqlQualifiedName).
struct TSQL_WhereQueryBuilder {
    TSQL_ParamArray Parameters;
    QString WhereSQL; ///< without the word WHERE
    QString TableName; ///< when set, field names are qualified with it

    void Clear();
    /// Stores the name without one pair of enclosing square brackets.
    void SetTableName(const QString &ATableName);
    /// Appends "(<qualified field> <operator> :wN)" (after " <conjunction> " when there is a condition)
    /// and the parameter wN with the value and type. A name without "." and brackets is bracketed; with
    /// a table set it becomes "[table].[name]", a dotted name "[table]." and the part after the first ".".
    void AddCondition(const QString &AFieldName, const Variant &AValue, TFieldType AFieldType, const QString &AOperator,
        const QString &AConjunction);
    /// Appends "(<qualified field> IN (<ids>))" joined with " AND "; no parameter. An empty list
    /// appends the always-false "(1=0)", so the statement selects nothing instead of failing.
    void AddIdListCondition(const QString &AFieldName, const TStdUniqueIdList &AIdList);
    /// Takes over the other builder's parameters and combines the conditions:
    /// "((this) <conjunction> (other))" when both are non-empty.
    void Combine(const TSQL_WhereQueryBuilder &AWhereQueryBuilder, const QString &AConjunction);

protected:
    QString QualifiedFieldName(const QString &AFieldName) const;
};

/// A SELECT under construction: the where part plus its clauses. A value record used by one thread.
struct TSQL_SelectQueryBuilder : TSQL_WhereQueryBuilder {
    QString SelectSQL; ///< with the keyword
    QString FromSQL; ///< with the keyword
    QString OrderBySQL; ///< without the keywords
    QString GroupBySQL; ///< without the keywords

    /// Appends to GroupBySQL, ", " between items; nothing for an empty text.
    void AddGroupBy(const QString &AText);
    /// The statement: SELECT, FROM, "WHERE …", "GROUP BY …", "ORDER BY …", each present part followed
    /// by CR LF, and a copy of the parameters.
    void GetParameters(TSQL_Parameters &AParameters) const;
};

} // namespace bcv
