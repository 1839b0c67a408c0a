/*
 * Holds one value context for the whole program and reads row fields for the grid columns under
 * shared rules. The field readers fetch a Variant with a null default and turn null or empty into
 * the empty text, 0 or false before converting it. The stamp routines first need the server
 * clock's offsets; while these are unknown they count a fallback, call DataPending and give
 * nullopt, which the text routines show as the empty text. The context and the counter are shared
 * without a lock. A factory must be set before template names, the schema version or a stamp other
 * than 0 are asked for.
 */
#include "gui/columns/GridViewColumnValueContext.h"

#include "datacache/ClassYesNoStatus.h"
#include "datacache/DBC_Factory.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <QDateTime>

namespace bcv {

namespace {

TGridViewColumnValueContext &Context()
{
    // Built on the first call, so it does not depend on the order in which other files' statics
    // are initialised.
    static TGridViewColumnValueContext context;
    return context;
}

// Never reset, not even when the context is replaced, so compare the count before and after a cell
// instead of testing it for 0.
quint64 PendingFallbacks = 0;

Variant Value(const IGridViewColumnRow &ARow, const QString &AName)
{
    return ARow.TryValueByName(AName, Variant::Null());
}

/// The server clock's manager when its offsets are known; nullopt after telling the owner to refresh.
std::optional<const TServerTimeManager *> ReadyServerTime()
{
    const TServerTimeManager *manager = ColumnValues::Factory().ServerTimeManager();
    // A null manager is not a pending state: it is returned inside a filled optional. Callers
    // therefore test twice, first for nullopt (wait), then for a null pointer (no server clock to
    // convert with).
    if (manager && !manager->AreDeltasInitialized()) {
        ColumnValues::ReportPending();
        return std::nullopt;
    }
    return manager;
}

} // namespace

void SetGridViewColumnValueContext(TGridViewColumnValueContext AContext)
{
    // Replaces the whole context, so members the caller leaves at their defaults clear the earlier
    // ones. References handed out before stay valid and show the new values.
    Context() = std::move(AContext);
}

const TGridViewColumnValueContext &GridViewColumnValueContext()
{
    return Context();
}

namespace ColumnValues {

QString Text(const IGridViewColumnRow &ARow, const QString &AName)
{
    const Variant value = Value(ARow, AName);
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}

qint64 Id(const IGridViewColumnRow &ARow, const QString &AName)
{
    const Variant value = Value(ARow, AName);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

qint32 Integer(const IGridViewColumnRow &ARow, const QString &AName)
{
    const Variant value = Value(ARow, AName);
    return value.IsEmptyOrNull() ? 0 : value.ToInt32();
}

double Float(const IGridViewColumnRow &ARow, const QString &AName)
{
    const Variant value = Value(ARow, AName);
    return value.IsEmptyOrNull() ? 0 : value.ToDouble();
}

bool Flag(const IGridViewColumnRow &ARow, const QString &AName)
{
    const Variant value = Value(ARow, AName);
    return !value.IsEmptyOrNull() && value.ToBool();
}

QString CompactText(const IGridViewColumnRow &ARow, const QString &AName)
{
    return CompactWhiteSpace(Text(ARow, AName));
}

QString SingleLineText(const IGridViewColumnRow &ARow, const QString &AName)
{
    return TextToSingleLine(Text(ARow, AName));
}

QString TrimmedText(const IGridViewColumnRow &ARow, const QString &AName)
{
    return Trim(Text(ARow, AName));
}

QString FirstLetter(const IGridViewColumnRow &ARow, const QString &AName)
{
    const QString text = Text(ARow, AName);
    return text.isEmpty() ? QString() : text.left(1);
}

QString SetOrEmpty(const IGridViewColumnRow &ARow, const QString &AName)
{
    // The text is not trimmed, so a field holding only blanks counts as SET.
    return Text(ARow, AName).isEmpty() ? QStringLiteral("EMPTY") : QStringLiteral("SET");
}

qint32 YesNo(bool AValue)
{
    return TYesNoStatusHelper::ToInt(TYesNoStatusHelper::FromBoolean(AValue));
}

QString TaskTemplateNameOf(const IGridViewColumnRow &ARow, const QString &AName)
{
    // Ids of 0 and below are answered before Factory() is called, so a row without a template
    // raises nothing when there is no connection.
    const qint64 id = Id(ARow, AName);
    return id <= 0 ? QString() : Factory().GetDBC<TDBC_TaskTemplates>()->GetTaskTemplateName(id);
}

QString ProjectTemplateNameOf(const IGridViewColumnRow &ARow, const QString &AName)
{
    const qint64 id = Id(ARow, AName);
    return id <= 0 ? QString() : Factory().GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(id);
}

TDBC_Factory &Factory()
{
    if (!Context().Factory)
        throw Exception(QStringLiteral("No database connection for the grid column values."));
    return *Context().Factory;
}

quint64 PendingFallbackCount()
{
    return PendingFallbacks;
}

void MarkPending()
{
    ++PendingFallbacks;
}

void ReportPending()
{
    // Counted before the callback runs, so an owner that reads the count inside DataPending
    // already sees this fallback.
    ++PendingFallbacks;
    // Calling an empty std::function throws, hence the test.
    if (Context().DataPending)
        Context().DataPending();
}

int TablesVersionDB()
{
    return Factory().TablesVersionDB();
}

TDateTime LocalNow()
{
    if (Context().LocalNow)
        return Context().LocalNow();
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

std::optional<TDateTime> ServerTzToLocal(TDateTime AStamp)
{
    // 0 means no date. Returning here keeps it from being shifted into a real date and from
    // reporting pending data.
    if (AStamp == 0)
        return TDateTime(0);
    const auto manager = ReadyServerTime();
    if (!manager)
        return std::nullopt;
    // Without a manager a server-zone stamp stays as it is, while ServerUtcToLocal still converts
    // its stamp with the static routine.
    return *manager ? (*manager)->ServerTimeTzToLocalTime(AStamp) : AStamp;
}

std::optional<TDateTime> ServerUtcToLocal(TDateTime AStamp)
{
    if (AStamp == 0)
        return TDateTime(0);
    const auto manager = ReadyServerTime();
    if (!manager)
        return std::nullopt;
    return *manager ? (*manager)->ServerTimeUtcToLocalTime(AStamp) : TServerTimeManager::GetLocalTimeFromUTC(AStamp);
}

QString DaysAgo(bool AFutureAllowed, TDateTime ALocalStamp)
{
    // A stamp later than now gives a negative difference; AFutureAllowed is passed on for that
    // case.
    return ElapsedDaysToText(AFutureAllowed, LocalNow() - ALocalStamp);
}

QString StampText(double AStamp, TStampZone AZone, TStampForm AForm, bool AFutureAllowed)
{
    // Needed although the converters keep 0 as 0: the formatting below would otherwise treat that
    // 0 as a real date.
    if (AStamp == 0)
        return QString();
    const std::optional<TDateTime> local
        = AZone == TStampZone::Server ? ServerTzToLocal(AStamp) : ServerUtcToLocal(AStamp);
    if (!local)
        return QString();
    switch (AForm) {
    case TStampForm::DaysAgo:
        return DaysAgo(AFutureAllowed, *local);
    case TStampForm::Date:
        return DateToYmdText(false, *local);
    case TStampForm::Timestamp:
        break;
    }
    return DateTimeToYmdHmsText(true, *local);
}

QString UtcToLocalDateText(TDateTime AStamp)
{
    // Two cases end in the empty text: nullopt while the offsets are unknown, and a stamp of 0,
    // which comes back as 0.
    const std::optional<TDateTime> local = ServerUtcToLocal(AStamp);
    return !local || *local == 0 ? QString() : DateToYmdText(false, *local);
}

QString GatedUtcDateText(const IGridViewColumnRow &ARow, const QString &AName, int AFromVersion)
{
    // With AFromVersion 120, a database at 119 gives the empty text and one at 120 reads the
    // field.
    if (TablesVersionDB() < AFromVersion)
        return QString();
    return UtcToLocalDateText(Float(ARow, AName));
}

} // namespace ColumnValues

} // namespace bcv
