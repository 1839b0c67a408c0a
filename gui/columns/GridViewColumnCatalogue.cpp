/*
 * Builds the grid's column behaviors from the families' tables. Each entry is matched by column
 * name with its value routine, and Register merges the two into one behavior. Dependency texts are
 * parsed once at registration and resolved against the schema version whenever the handler is
 * called. Repeated columns and malformed dependencies raise, while a missing routine or status
 * module leaves the column registered and is only logged through the self-check. Status modules of
 * other subsystems must therefore be registered before the columns are added.
 */
#include "gui/columns/GridViewColumnCatalogue.h"

#include "foundation/core/Exception.h"
#include "gui/StatusScreenTips.h"
#include "gui/UserActionScreenTips.h"
#include "gui/columns/ClassYesOnlyStatus.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "sql/driver/SQL_Core.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <memory>

namespace bcv {

namespace {

Q_LOGGING_CATEGORY(lcColumnCatalogue, "bcv.columns")

using TFamily = std::span<const TColumnCatalogueEntry> (*)();

// Registration order of the families.
constexpr TFamily Families[] = {
    IdentifierUserClientColumns,
    InvoicePaymentAccountColumns,
    EmailWorkTimeColumns,
    ProjectTemplateProjectColumns,
    TaskTemplateTaskColumns,
    ProblemColumns,
    OfficeReportNoteDocumentColumns,
    DepositTemplateLinkTypeColumns,
};

// One instance per module class gives the table below a plain function pointer, so a module is
// asked for only when its Get is called.
template<typename TModule> TScreenTipRepositoryDataModule *StatusModule()
{
    return TScreenTipRepositoryDataModule::GetDataModule<TModule>();
}

// The status data modules the tables name, by class name. Modules other subsystems have not built yet
// are missing here; their columns show the plain number and the self-check names them.
const struct {
    const char *Name;
    TScreenTipRepositoryDataModule *(*Get)();
} StatusModules[] = {
    {"TdmYesOnlyStatus", StatusModule<TdmYesOnlyStatus>},
    {"TdmUserStatus", StatusModule<TdmUserStatus>},
    {"TdmCustomerStatus", StatusModule<TdmCustomerStatus>},
    {"TdmProspectStatus", StatusModule<TdmProspectStatus>},
    {"TdmDeletedNonDeletedStatus", StatusModule<TdmDeletedNonDeletedStatus>},
    {"TdmEnabledOrDeletedStatus", StatusModule<TdmEnabledOrDeletedStatus>},
    {"TdmDefaultStatus", StatusModule<TdmDefaultStatus>},
    {"TdmUserInputOrigin", StatusModule<TdmUserInputOrigin>},
    {"TdmGlInvoicePublishedStatus", StatusModule<TdmGlInvoicePublishedStatus>},
    {"TdmUserActionEntityType", StatusModule<TdmUserActionEntityType>},
    {"TdmErrorIndicator", StatusModule<TdmErrorIndicator>},
};

// Modules of higher subsystems, registered by them at start-up.
QHash<QString, TScreenTipRepositoryDataModule *(*)()> &RegisteredStatusModules()
{
    static QHash<QString, TScreenTipRepositoryDataModule *(*)()> modules;
    return modules;
}

// Compares names without calling a getter, so the self-check does not fetch any module.
bool IsKnownStatusModule(const QString &AClassName)
{
    for (const auto &module : StatusModules)
        if (AClassName == QLatin1String(module.Name))
            return true;
    return RegisteredStatusModules().contains(AClassName);
}

// One gate of a dependency: its fields from the schema version on.
struct TDependencyGate {
    // 0 for a gate written without " from ", which then holds for every schema version from 0 up.
    int FromVersion;
    QStringList Fields;
};

// Splits a text such as "A,B from 120;C" into the gates {120: A, B} and {0: C}, kept in the order
// written because FieldsAt depends on it.
std::vector<TDependencyGate> ParseDependency(const char *ADependency)
{
    const QString text = QString::fromLatin1(ADependency);
    std::vector<TDependencyGate> gates;
    // Without this return, split would yield one empty piece and the empty name would raise.
    if (text.isEmpty())
        return gates;
    static const QString from = QStringLiteral(" from ");
    for (const QString &gateText : text.split(u';')) {
        QString fields = gateText.trimmed();
        int version = 0;
        const qsizetype at = fields.lastIndexOf(from);
        if (at >= 0) {
            bool ok = false;
            version = fields.mid(at + from.size()).toInt(&ok);
            // A written version must be positive, as 0 already marks a gate without one.
            if (!ok || version <= 0)
                throw Exception(QStringLiteral("Invalid column dependency: ") + text);
            fields.truncate(at);
        }
        TDependencyGate gate {version, {}};
        for (const QString &field : fields.split(u',')) {
            const QString name = field.trimmed();
            // Refusing inner spaces catches a misspelt "from", which would otherwise become part
            // of a field name. A stray comma or semicolon leaves an empty name and raises as well.
            if (name.isEmpty() || name.contains(u' '))
                throw Exception(QStringLiteral("Invalid column dependency: ") + text);
            gate.Fields.append(name);
        }
        gates.push_back(std::move(gate));
    }
    return gates;
}

// The first gate that fits wins, so higher versions must be written first. With "A from 120;B",
// version 130 gives A and 100 gives B; written the other way round, B would hide A. No fitting
// gate gives no fields.
QStringList FieldsAt(const std::vector<TDependencyGate> &AGates, int ASchemaVersion)
{
    for (const TDependencyGate &gate : AGates)
        if (ASchemaVersion >= gate.FromVersion)
            return gate.Fields;
    return {};
}

// The hash points into the span, whose storage must outlive it. When a column name occurs twice,
// the later routine replaces the earlier one.
QHash<QString, const TGridViewColumnValueRoutine *> RoutinesByName(
    std::span<const TGridViewColumnValueRoutine> ARoutines = GridViewColumnValueRoutines())
{
    QHash<QString, const TGridViewColumnValueRoutine *> routines;
    for (const TGridViewColumnValueRoutine &routine : ARoutines)
        routines.insert(QString::fromLatin1(routine.ColumnName), &routine);
    return routines;
}

void Register(TGridViewColumnBehaviorManager *AManager, const TColumnCatalogueEntry &AEntry,
    const QHash<QString, const TGridViewColumnValueRoutine *> &ARoutines)
{
    const QString name = QString::fromLatin1(AEntry.Name);
    const int countBefore = AManager->Count();
    PGridViewColumnBehavior behavior = AManager->AddColumnBehavior(name);
    // A repeated name is recognised by the count not growing. Raising here keeps the second entry
    // from overwriting the settings of the first.
    if (AManager->Count() == countBefore)
        throw Exception(QStringLiteral("Column behavior registered twice: ") + name);
    const QString caption = QString::fromUtf8(AEntry.Caption);
    const bool searchable = AEntry.Settings & kSearchable;
    switch (AEntry.Form) {
    case TColumnCatalogueForm::AutoAligned:
        behavior->Init(AEntry.Type, caption, AEntry.Width, searchable);
        break;
    case TColumnCatalogueForm::Formatted:
        behavior->Init(AEntry.Type, caption, AEntry.Alignment, QString::fromLatin1(AEntry.DisplayFormat), AEntry.Width,
            searchable, AEntry.Settings & kReadOnly);
        break;
    case TColumnCatalogueForm::Images: {
        // The module is looked up once, at registration; an unknown name passes null to Init.
        behavior->Init(caption, AEntry.Width, FindStatusDataModule(QString::fromLatin1(AEntry.StatusModule)));
        break;
    }
    }
    if (AEntry.FooterKind != TGridSummaryKind::None)
        behavior->InitFooter(
            AEntry.FooterKind, QString::fromUtf8(AEntry.FooterFormat), QString::fromUtf8(AEntry.GroupFooterFormat));
    // A width of 0 means the entry sets no limit.
    if (AEntry.BestFitMaxWidth)
        behavior->InitBestFitMaxWidth(AEntry.BestFitMaxWidth);
    const TGridViewColumnValueRoutine *routine = ARoutines.value(name);
    if (AEntry.Calculated()) {
        std::vector<TDependencyGate> gates;
        try {
            gates = ParseDependency(AEntry.Dependency);
        } catch (const Exception &) {
            // The parser knows only the text, so the error is raised again with the column's name.
            // Parsing here makes a bad text fail at registration and not when the handler first
            // runs.
            throw Exception(QStringLiteral("Invalid column dependency of %1: %2")
                                .arg(name, QString::fromLatin1(AEntry.Dependency)));
        }
        // The lambda owns the parsed gates and asks for the schema version on each call, so one
        // behavior serves connections of different versions. Without a connection the version
        // counts as 0, which only gates without " from " meet. A missing routine leaves the
        // convertor empty.
        behavior->InitHandlers(routine ? routine->Convertor : TGridViewColumnValueConvertor(),
            [gates = std::move(gates)](
                TSQL_Core *ASQL_Core) { return FieldsAt(gates, ASQL_Core ? ASQL_Core->TablesVersionDB() : 0); });
    }
    // Kept outside the calculated branch, so a column that is not calculated can have a builder
    // too. Flag and routine must both be present.
    if ((AEntry.Settings & kSqlBuilder) && routine && routine->SqlBuilder)
        behavior->InitSqlValueBuilder(routine->SqlBuilder);
}

} // namespace

void AddDefaultColumns(TGridViewColumnBehaviorManager *AColumnBehaviorManager)
{
    AddCatalogueColumns(AColumnBehaviorManager, GridViewColumnCatalogueEntries(), GridViewColumnValueRoutines());
    // The check runs over the built-in catalogue, and its gaps are logged without stopping the
    // start, unlike the exceptions raised while adding.
    const QStringList gaps = GridViewColumnCatalogueSelfCheck();
    for (const QString &gap : gaps)
        qCWarning(lcColumnCatalogue).noquote() << gap;
}

void AddCatalogueColumns(TGridViewColumnBehaviorManager *AColumnBehaviorManager,
    std::span<const TColumnCatalogueEntry *const> AEntries, std::span<const TGridViewColumnValueRoutine> ARoutines)
{
    // Built once for all entries and needed only during this call.
    const auto routines = RoutinesByName(ARoutines);
    for (const TColumnCatalogueEntry *entry : AEntries)
        Register(AColumnBehaviorManager, *entry, routines);
}

const std::vector<const TColumnCatalogueEntry *> &GridViewColumnCatalogueEntries()
{
    // Collected on the first call and then shared. The list holds addresses of the entries, so the
    // families must return spans over storage that stays in place; the order is that of Families,
    // then of each table.
    static const std::vector<const TColumnCatalogueEntry *> entries = [] {
        std::vector<const TColumnCatalogueEntry *> all;
        for (TFamily family : Families)
            for (const TColumnCatalogueEntry &entry : family())
                all.push_back(&entry);
        return all;
    }();
    return entries;
}

QStringList ColumnDependencyFields(const char *ADependency, int ASchemaVersion)
{
    return FieldsAt(ParseDependency(ADependency), ASchemaVersion);
}

TScreenTipRepositoryDataModule *FindStatusDataModule(const QString &AClassName)
{
    // The built-in table is searched first, so a module registered under one of its names is not
    // reached. A name found in neither place gives null.
    for (const auto &module : StatusModules)
        if (AClassName == QLatin1String(module.Name))
            return module.Get();
    const auto get = RegisteredStatusModules().value(AClassName);
    return get ? get() : nullptr;
}

void RegisterStatusDataModule(const QString &AClassName, TScreenTipRepositoryDataModule *(*AGet)())
{
    // A second registration under the same name replaces the first getter.
    RegisteredStatusModules().insert(AClassName, AGet);
}

// Compares the catalogue with the value routines in both directions and returns one text per kind
// of gap, or an empty list. Modules registered after the call are still reported as missing.
QStringList GridViewColumnCatalogueSelfCheck()
{
    const auto routines = RoutinesByName();
    QStringList noConvertor, noBuilder, noModule, stray;
    QSet<QString> calculated;
    for (const TColumnCatalogueEntry *entry : GridViewColumnCatalogueEntries()) {
        const QString name = QString::fromLatin1(entry->Name);
        const TGridViewColumnValueRoutine *routine = routines.value(name);
        if (entry->Calculated()) {
            calculated.insert(name);
            // A routine that has only an SQL builder does not count here, as a calculated column
            // needs the convertor.
            if (!routine || !routine->Convertor)
                noConvertor.append(name);
        }
        if ((entry->Settings & kSqlBuilder) && (!routine || !routine->SqlBuilder))
            noBuilder.append(name);
        if (entry->StatusModule && !IsKnownStatusModule(QString::fromLatin1(entry->StatusModule)))
            noModule.append(name + QStringLiteral(" (") + QString::fromLatin1(entry->StatusModule) + u')');
    }
    for (const TGridViewColumnValueRoutine &routine : GridViewColumnValueRoutines()) {
        const QString name = QString::fromLatin1(routine.ColumnName);
        // Only convertors are checked, since a routine with just a builder may belong to a column
        // that is not calculated.
        if (routine.Convertor && !calculated.contains(name))
            stray.append(name);
    }
    QStringList gaps;
    // Joins the names into one line, such as "2 grid columns without their SQL value builder: A,
    // B"; an empty list adds nothing.
    const auto report = [&gaps](const QString &AWhat, const QStringList &ANames) {
        if (!ANames.isEmpty())
            gaps.append(QStringLiteral("%1 %2: %3").arg(ANames.size()).arg(AWhat, ANames.join(QStringLiteral(", "))));
    };
    report(QStringLiteral("calculated grid columns without a value routine"), noConvertor);
    report(QStringLiteral("grid columns without their SQL value builder"), noBuilder);
    report(QStringLiteral("grid status columns without their status data module"), noModule);
    report(QStringLiteral("value routines bound to no calculated grid column"), stray);
    return gaps;
}

} // namespace bcv
