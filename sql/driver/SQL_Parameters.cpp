/*
 * Converts loosely typed values into typed SQL parameters and assembles WHERE clauses and SELECT
 * statements that refer to such parameters by name. Each InitValueAs method looks at the type of
 * the source value, converts it or raises, and then sets the value and the field type together.
 * The builders check field names before putting them into the text and keep compared values apart
 * as parameters; id lists are written into the text itself. GetParameters finally joins the
 * clauses and hands text and parameters over as one unit. Parameter names come from one counter
 * for the whole process, so the conditions of several builders can be merged.
 */
#include "sql/driver/SQL_Parameters.h"

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/Convert.h"
#include "foundation/text/DateTimeTextReader.h"
#include "foundation/text/TextRoutines.h"
#include "sql/driver/ValueTexts.h"

#include <atomic>
#include <cmath>
#include <optional>

namespace bcv {

namespace {

// Written at the head of each saved parameter; LoadFromStream refuses data that does not begin
// with it.
constexpr quint32 kParameterLabel = 0xFAFBFC01;
constexpr quint16 kParameterVersion = 1;

// Atomic, because builders on different threads draw from it. The names stay distinct until the
// 32-bit counter wraps round.
std::atomic<quint32> GParameterCounter {0};

const QString kCrLf = QStringLiteral("\r\n");

bool IsPlainName(QStringView AName)
{
    // One pair of brackets is taken off and the inside must be plain, so "[Name]" passes. "[]"
    // leaves an empty name and fails, and a lone "[" keeps its bracket and fails too.
    if (AName.startsWith(u'[') && AName.endsWith(u']') && AName.size() >= 2)
        AName = AName.mid(1, AName.size() - 2);
    return IsPlainSqlIdentifier(AName);
}

[[noreturn]] void InvalidIdentifier(const QString &AName)
{
    throw Exception(QStringLiteral("Invalid identifier in SQL: \"%1\"").arg(AName));
}

bool IsIntegerSource(quint16 AType)
{
    switch (AType) {
    case varSmallint:
    case varInteger:
    case varShortInt: // tinyint columns read as 8-bit integers
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

bool IsFloatSource(quint16 AType)
{
    // varDate is in neither this list nor the integer one, so a date source is refused by the
    // text, Boolean and integer targets.
    return AType == varSingle || AType == varDouble;
}

[[noreturn]] void InvalidFormat(const char *ATarget)
{
    throw Exception(QStringLiteral("Invalid %1 value format").arg(QLatin1String(ATarget)));
}

// Nearest integer, halves to the even neighbour; nothing when the value has no 64-bit integer.
std::optional<qint64> RoundToInt64(double AValue)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(AValue);
    // The limits are -2^63 and 2^63, both exact as doubles. The lower one fits a qint64 and is let
    // through, the upper one is just too large; casting a value outside this range would be
    // undefined behaviour.
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(r);
}

// The integer targets share everything but the text reader, the width of a Boolean and the name.
Variant ToIntegerTarget(
    const Variant &ASource, const Variant &ADefault, const TSQL_Parameter::TValueConverter &AConverter, bool A64Bit)
{
    const char *target = A64Bit ? "Int64" : "Integer";
    const quint16 type = ASource.VarType();
    // Only null takes the default directly; an empty Variant falls through to the error at the
    // end.
    if (type == varNull)
        return ADefault;
    // Integers pass in the width they came in.
    if (IsIntegerSource(type))
        return ASource;
    if (IsFloatSource(type)) {
        const std::optional<qint64> rounded = RoundToInt64(ASource.ToDouble());
        if (!rounded)
            InvalidFormat(target);
        return Variant(*rounded);
    }
    // The converter is asked only for text, and its result is taken as it is. Without one, the
    // text reader for the target's width is used.
    if (ASource.IsText()) {
        if (AConverter)
            return AConverter(ASource, ADefault);
        return A64Bit ? Variant(StrToInt64(ASource.ToString())) : Variant(StrToInt(ASource.ToString()));
    }
    if (type == varBoolean)
        return A64Bit ? Variant(qint64(ASource.ToBool() ? 1 : 0)) : Variant(qint32(ASource.ToBool() ? 1 : 0));
    InvalidFormat(target);
}

// The date targets: integers of up to 32 bits and doubles are taken as day numbers as they are.
Variant ToDateTarget(
    const Variant &ASource, const Variant &ADefault, const TSQL_Parameter::TValueConverter &AConverter, bool AWholeDays)
{
    const quint16 type = ASource.VarType();
    // ADefault is not used here: null, empty and "" all become null, and the default matters only
    // to a converter that gets non-empty text.
    if (type == varNull || type == varEmpty || (ASource.IsText() && ASource.ToString().isEmpty()))
        return Variant::Null();
    // AWholeDays has no effect on these types: a double with a time part keeps it even for the
    // date target.
    switch (type) {
    case varSmallint:
    case varInteger:
    case varWord:
    case varLongWord:
    case varDouble:
    case varDate:
        return ASource;
    default:
        break;
    }
    if (ASource.IsText()) {
        if (AConverter)
            return AConverter(ASource, ADefault);
        const TDateTime value = TextToDateTimeOrZero(ASource.ToString());
        // For whole days the time is cut off: a text that reads as 45000.75 is stored as the
        // integer 45000.
        return AWholeDays ? Variant(qint32(std::floor(value))) : Variant::FromDateTime(value);
    }
    InvalidFormat("DateTime");
}

} // namespace

bool IsPlainSqlIdentifier(QStringView AName)
{
    if (AName.isEmpty())
        return false;
    for (QChar c : AName) {
        const char16_t u = c.unicode();
        // Only ASCII letters, digits and the underscore count, so accented letters fail; a leading
        // digit is accepted.
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

void CheckSqlIdentifier(const QString &AName)
{
    if (!IsPlainName(AName))
        InvalidIdentifier(AName);
}

void CheckSqlQualifiedName(const QString &AName)
{
    // Empty parts are kept by the split, so "a..b", ".a" and an empty name are refused. A dot
    // inside brackets splits as well, so "[a.b]" fails on "[a".
    for (QStringView part : QStringView(AName).split(u'.'))
        if (!IsPlainName(part))
            InvalidIdentifier(AName);
}

// ---- TSQL_Parameter -----------------------------------------------------------------------------

QString TSQL_Parameter::GetValueText() const
{
    if (Value.IsNull())
        return QString();
    switch (DataType) {
    case ftBoolean:
        return BooleanVariantToYesNo(Value);
    case ftDate:
        return DateToYmdText(false, Value.ToDateTime());
    case ftDateTime:
        return DateTimeToYmdHmsText(false, Value.ToDateTime());
    case ftGuid: {
        // Converted in a copy, because the routine changes its argument and this method must leave
        // Value alone.
        Variant guid = Value;
        ConvertGuidVariantToText(guid);
        return guid.ToString();
    }
    default:
        return Value.ToString();
    }
}

void TSQL_Parameter::InitValueAsString(
    const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter)
{
    const quint16 type = ASource.VarType();
    Variant value;
    if (type == varNull)
        value = Variant::Null();
    else if (IsIntegerSource(type))
        value = Variant(QString::number(ASource.ToInt64()));
    else if (IsFloatSource(type)) {
        // Fractions are not kept: 2.5 becomes "2".
        const std::optional<qint64> rounded = RoundToInt64(ASource.ToDouble());
        if (!rounded)
            InvalidFormat("String");
        value = Variant(QString::number(*rounded));
    } else if (ASource.IsText())
        value = ASource;
    else if (type == varBoolean)
        value = Variant(ASource.ToString());
    else
        InvalidFormat("String");
    // Unlike in the other conversions, the converter sees every source, null included, and gets it
    // already turned into text. Without a converter null stays null and ADefault is not used.
    if (AConverter)
        value = AConverter(value, ADefault);
    // Set only after all conversions, so a source that raises leaves the parameter as it was.
    Value = value;
    DataType = ftWideString;
}

void TSQL_Parameter::InitValueAsBoolean(
    const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter)
{
    // Numbers are compared with zero without rounding, so 0.5 is true. Text goes to the converter
    // as it came, but is trimmed and upper-cased for the built-in reader.
    const quint16 type = ASource.VarType();
    Variant value;
    if (type == varNull)
        value = ADefault;
    else if (IsIntegerSource(type) || IsFloatSource(type))
        value = Variant(ASource.ToDouble() != 0);
    else if (ASource.IsText()) {
        if (AConverter)
            value = AConverter(ASource, ADefault);
        else
            TextToBooleanVariant(AsciiUpperCase(Trim(ASource.ToString())), ADefault, value);
    } else if (type == varBoolean)
        value = ASource;
    else
        InvalidFormat("Boolean");
    Value = value;
    DataType = ftBoolean;
}

void TSQL_Parameter::InitValueAsInteger(
    const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter)
{
    // The conversion raises before anything is assigned, so value and type change together or not
    // at all; the Int64 and date forms work the same way.
    Value = ToIntegerTarget(ASource, ADefault, AConverter, false);
    DataType = ftInteger;
}

void TSQL_Parameter::InitValueAsInt64(
    const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter)
{
    Value = ToIntegerTarget(ASource, ADefault, AConverter, true);
    DataType = ftLargeint;
}

void TSQL_Parameter::InitValueAsDateTime(
    const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter)
{
    Value = ToDateTarget(ASource, ADefault, AConverter, false);
    DataType = ftDateTime;
}

void TSQL_Parameter::InitValueAsDate(const Variant &ASource, const Variant &ADefault, const TValueConverter &AConverter)
{
    Value = ToDateTarget(ASource, ADefault, AConverter, true);
    DataType = ftDate;
}

// The order of the fields is the format and must match LoadFromStream. The field type is stored as
// its number, so renumbering TFieldType would change the meaning of saved data.
void TSQL_Parameter::SaveToStream(QIODevice &AStream) const
{
    StreamWriteLE<quint32>(AStream, kParameterLabel);
    StreamWriteLE<quint16>(AStream, kParameterVersion);
    WriteTextToStream(AStream, Name);
    WriteVariantToStream(AStream, Value);
    StreamWriteLE<qint32>(AStream, DataType);
}

void TSQL_Parameter::LoadFromStream(QIODevice &AStream)
{
    if (StreamReadLE<quint32>(AStream) != kParameterLabel)
        throw Exception(QStringLiteral("Failed to read parameter from stream: invalid parameter label"));
    // Only this one version is read; a higher or lower number raises.
    if (StreamReadLE<quint16>(AStream) != kParameterVersion)
        throw Exception(QStringLiteral("Failed to read parameter from stream: invalid parameter version"));
    // Everything is read into locals and checked first, so a broken stream leaves this parameter
    // unchanged, although the stream has moved on.
    const QString name = ReadTextFromStream(AStream);
    Variant value;
    ReadVariantFromStream(AStream, value);
    const qint32 dataType = StreamReadLE<qint32>(AStream);
    if (dataType < ftUnknown || dataType > ftSingle)
        throw Exception(QStringLiteral("Failed to read parameter from stream: invalid data type %1").arg(dataType));
    Name = name;
    Value = value;
    DataType = static_cast<TFieldType>(dataType);
}

// ---- TSQL_Parameters ----------------------------------------------------------------------------

void TSQL_Parameters::SetSqlQuery(const QString &ASQLString)
{
    SQLString = ASQLString;
    // The old parameters belonged to the old statement and must not be sent with the new one.
    ParamArray.clear();
}

void TSQL_Parameters::SetSqlAndParameters(const QString &ASQLString, const TSQL_ParamArray &AParamArray)
{
    SQLString = ASQLString;
    ParamArray = AParamArray;
}

void TSQL_Parameters::Clear()
{
    SQLString.clear();
    ParamArray.clear();
}

// ---- TSQL_WhereQueryBuilder ---------------------------------------------------------------------

void TSQL_WhereQueryBuilder::Clear()
{
    Parameters.clear();
    WhereSQL.clear();
    TableName.clear();
}

void TSQL_WhereQueryBuilder::SetTableName(const QString &ATableName)
{
    // Stored without brackets, because QualifiedFieldName adds its own. The name is not checked
    // until it is used there.
    if (ATableName.startsWith(QLatin1Char('[')) && ATableName.endsWith(QLatin1Char(']')) && ATableName.size() >= 2)
        TableName = ATableName.mid(1, ATableName.size() - 2);
    else
        TableName = ATableName;
}

QString TSQL_WhereQueryBuilder::QualifiedFieldName(const QString &AFieldName) const
{
    // Checked before any text is built: a plain name cannot hold a bracket, so it cannot end the
    // quoting added below.
    CheckSqlQualifiedName(AFieldName);
    const qsizetype dot = AFieldName.indexOf(QLatin1Char('.'));
    QString name = AFieldName;
    if (dot < 0 && !AFieldName.startsWith(QLatin1Char('[')) && !AFieldName.endsWith(QLatin1Char(']')))
        name = QLatin1Char('[') + AFieldName + QLatin1Char(']');
    if (TableName.isEmpty())
        return name;
    CheckSqlIdentifier(TableName);
    const QString table = QLatin1Char('[') + TableName + QLatin1String("].");
    // A set table name replaces whatever stands before the first dot. With the table Orders,
    // "t.Id" becomes "[Orders].Id" and "Id" becomes "[Orders].[Id]"; without a table they give
    // "t.Id" and "[Id]".
    return dot >= 0 ? table + AFieldName.mid(dot + 1) : table + name;
}

void TSQL_WhereQueryBuilder::AddCondition(const QString &AFieldName, const Variant &AValue, TFieldType AFieldType,
    const QString &AOperator, const QString &AConjunction)
{
    // Comes first because it may raise, and then neither the parameters nor the text have been
    // touched.
    const QString field = QualifiedFieldName(AFieldName);
    TSQL_Parameter parameter;
    parameter.Name = QLatin1Char('w') + QString::number(++GParameterCounter);
    parameter.Value = AValue;
    parameter.DataType = AFieldType;
    Parameters.append(parameter);
    // The conjunction joins without grouping, so in a mixed chain AND binds tighter than OR.
    // Combine is the way to group conditions.
    if (!WhereSQL.isEmpty())
        WhereSQL += QLatin1Char(' ') + AConjunction + QLatin1Char(' ');
    // For the field Id, the operator "=" and the counter at 1 this adds "([Id] = :w1)". Operator
    // and conjunction go in as they stand; the value travels only as a parameter.
    WhereSQL += QLatin1Char('(') + field + QLatin1Char(' ') + AOperator + QLatin1String(" :") + parameter.Name
        + QLatin1Char(')');
}

void TSQL_WhereQueryBuilder::AddIdListCondition(const QString &AFieldName, const TStdUniqueIdList &AIdList)
{
    // Done even for an empty list, so that a bad field name raises whatever the list holds.
    const QString field = QualifiedFieldName(AFieldName);
    if (!WhereSQL.isEmpty())
        WhereSQL += QLatin1String(" AND ");
    // "IN ()" is a syntax error on both servers; an empty set matches no row.
    if (AIdList.Count() == 0)
        WhereSQL += QLatin1String("(1=0)");
    else
        WhereSQL += QLatin1Char('(') + field + QLatin1String(" IN (") + AIdList.GetListOfIDs(QStringLiteral(","))
            + QLatin1String("))");
}

void TSQL_WhereQueryBuilder::Combine(const TSQL_WhereQueryBuilder &AWhereQueryBuilder, const QString &AConjunction)
{
    // The names are used as they are, since the shared counter keeps them distinct. The other
    // builder's field names were qualified when added and keep its table.
    Parameters.append(AWhereQueryBuilder.Parameters);
    if (AWhereQueryBuilder.WhereSQL.isEmpty())
        return;
    // Both sides get their own brackets so that neither conjunction reaches into the other: "(a)"
    // and "(b)" with OR give "(((a)) OR ((b)))". A single side is taken without extra brackets.
    if (WhereSQL.isEmpty())
        WhereSQL = AWhereQueryBuilder.WhereSQL;
    else
        WhereSQL = QLatin1String("((") + WhereSQL + QLatin1String(") ") + AConjunction + QLatin1String(" (")
            + AWhereQueryBuilder.WhereSQL + QLatin1String("))");
}

// ---- TSQL_SelectQueryBuilder --------------------------------------------------------------------

void TSQL_SelectQueryBuilder::AddGroupBy(const QString &AText)
{
    if (AText.isEmpty())
        return;
    GroupBySQL = GroupBySQL.isEmpty() ? AText : GroupBySQL + QLatin1String(", ") + AText;
}

void TSQL_SelectQueryBuilder::GetParameters(TSQL_Parameters &AParameters) const
{
    // SelectSQL and FromSQL are written as they are and must bring their own keywords, while
    // WHERE, GROUP BY and ORDER BY are added here, in the order SQL demands. Empty clauses after
    // the first are left out.
    QString sql = SelectSQL + kCrLf;
    if (!FromSQL.isEmpty())
        sql += FromSQL + kCrLf;
    if (!WhereSQL.isEmpty())
        sql += QLatin1String("WHERE ") + WhereSQL + kCrLf;
    if (!GroupBySQL.isEmpty())
        sql += QLatin1String("GROUP BY ") + GroupBySQL + kCrLf;
    if (!OrderBySQL.isEmpty())
        sql += QLatin1String("ORDER BY ") + OrderBySQL + kCrLf;
    // Replaces both text and parameters, so nothing from an earlier use of AParameters remains.
    AParameters.SetSqlAndParameters(sql, Parameters);
}

} // namespace bcv
