/*
 * Turns a composite template into elementary templates, builds from them the searchable texts of
 * each record, and looks up a given text first among the record keys and then among those texts.
 * InitTemplate must come first and the records next, since a record's texts are built once, when
 * it is added. Stored texts and search text are normalized alike, so case in ASCII letters and
 * extra white space do not matter. Matches are remembered across searches to tell unique ones from
 * repeated ones.
 */
#include "documents/sync/ClassDatabaseRecordMatchingEngine.h"

#include "documents/sync/CompositeFieldTemplate.h"
#include "foundation/core/Exception.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "sql/rows/ClassSQL_Fields.h"

namespace bcv {

// Drops all records, matches and counters too, so the records must be added again after a change
// of template.
void TDatabaseRecordMatchingEngine::InitTemplate(const QString &ACompositeTemplate)
{
    FFields.clear();
    FRecords.clear();
    FElementaryTemplates.clear();
    FEntityValues.clear();
    FEntityKeys.clear();
    FEntityDeleted.clear();
    FMatches.clear();
    FDuplicates.clear();
    FMatchAttemptCount = FUniqueMatchCount = FMappedCount = 0;

    TCompositeFieldTemplateManager::AddCompositeFieldNameToList(ACompositeTemplate, FFields);
    QStringList seen;
    for (const QString &alternative : SplitToStringListByChar(ACompositeTemplate, QLatin1Char('|'))) {
        if (alternative.isEmpty())
            continue;
        for (const QString &elementary : TCompositeFieldTemplateManager::GenerateTemplates(alternative)) {
            // Two alternatives can yield the same elementary template; keeping it once avoids
            // storing the same text twice for a record.
            if (seen.contains(elementary))
                continue;
            seen << elementary;
            TElementaryTemplate entry {elementary, {}};
            TCompositeFieldTemplateManager::AddCompositeFieldNameToList(elementary, entry.FieldNames);
            FElementaryTemplates.push_back(std::move(entry));
        }
    }
}

// The identity column stays selected because AddDatabaseRecord takes the record id from it. Names
// in AKeepFields must match in case, those of the template need not.
void TDatabaseRecordMatchingEngine::SetSelectableFields(TSQL_Fields &ASQL_Record, const QStringList &AKeepFields) const
{
    for (int i = 0; i < ASQL_Record.GetFieldCount(); ++i) {
        const QString &name = ASQL_Record.GetField(i)->Name;
        if (!AKeepFields.contains(name) && !FFields.contains(name, Qt::CaseInsensitive)
            && i != ASQL_Record.IdentityIndex())
            ASQL_Record.SetNonSelectable(i);
    }
}

QString TDatabaseRecordMatchingEngine::Normalize(const QString &AValue)
{
    return AsciiUpperCase(CompactWhiteSpace(AValue));
}

void TDatabaseRecordMatchingEngine::AddDatabaseRecord(const TSQL_Fields &ASQL_Record, const QString &AEntityValue,
    const QString &AEntityKey, bool AIsDeleted, bool AIsMatched)
{
    QHash<QString, QString> values;
    for (int i = 0; i < ASQL_Record.GetFieldCount(); ++i) {
        const TSQL_Field *field = ASQL_Record.GetField(i);
        if (FFields.contains(field->Name, Qt::CaseInsensitive))
            values.insert(field->Name, field->GetValueText());
    }
    AddDatabaseRecord(ASQL_Record.GetIdentityValue(), values, AEntityValue, AEntityKey, AIsDeleted, AIsMatched);
}

void TDatabaseRecordMatchingEngine::AddDatabaseRecord(qint64 AEntityID, const QHash<QString, QString> &AFieldValues,
    const QString &AEntityValue, const QString &AEntityKey, bool AIsDeleted, bool AIsMatched)
{
    // Checked before anything is stored, so a refused record leaves the engine unchanged.
    if (FEntityValues.contains(AEntityID))
        throw Exception(QStringLiteral("Duplicate record id: ") + QString::number(AEntityID));
    // Empty values are left out and so count as missing below. Names are put in upper case to make
    // the lookup independent of case.
    QHash<QString, QString> values;
    for (auto it = AFieldValues.constBegin(); it != AFieldValues.constEnd(); ++it)
        if (!it.value().isEmpty() && FFields.contains(it.key(), Qt::CaseInsensitive))
            values.insert(AsciiUpperCase(it.key()), it.value());
    // A template contributes only when all its fields have a value: a record with a name but no
    // city gets a text from a template of the name alone, but none from one that uses both.
    for (const TElementaryTemplate &t : FElementaryTemplates) {
        bool complete = true;
        for (const QString &name : t.FieldNames)
            complete = complete && values.contains(AsciiUpperCase(name));
        if (!complete)
            continue;
        const QString value
            = CompactWhiteSpace(TCompositeFieldTemplateManager::MergeCompositeFieldValues(t.Template, values));
        if (!value.isEmpty())
            FRecords.append({value, AsciiUpperCase(value), AEntityID, AIsDeleted, AIsMatched});
    }
    // Stored even when no template was complete, so the record can still be found by its key.
    FEntityValues.insert(AEntityID, AEntityValue);
    FEntityKeys.insert(AEntityID, Normalize(AEntityKey));
    if (AIsDeleted)
        FEntityDeleted.insert(AEntityID);
}

// A star in the stored text is a wildcard at one end: "SMITH*" matches "SMITH JOHN" and "*LTD"
// matches "ACME LTD". A lone star matches nothing, nor does a text whose first star is in the
// middle.
bool TDatabaseRecordMatchingEngine::ValueMatches(const QString &AStored, const QString &ASearch)
{
    const qsizetype star = AStored.indexOf(QLatin1Char('*'));
    if (star < 0)
        return AStored == ASearch;
    if (star == 0) {
        const QString rest = AStored.mid(1);
        return !rest.isEmpty() && ASearch.endsWith(rest);
    }
    if (star == AStored.size() - 1) {
        const QString head = AStored.left(star);
        return ASearch.startsWith(head);
    }
    return false;
}

int TDatabaseRecordMatchingEngine::FindMatch(const QString &ACompositeValue, qint64 &AEntityID, QString &AEntityValue)
{
    // Cleared first, so the caller gets 0 and an empty text with every result that names no single
    // record.
    AEntityID = 0;
    AEntityValue.clear();
    ++FMatchAttemptCount;
    const QString n = Normalize(ACompositeValue);

    QList<qint64> keyed;
    bool deletedKey = false;
    // Two live records with the key already mean mrMany, so the search can stop there.
    for (auto it = FEntityKeys.constBegin(); it != FEntityKeys.constEnd() && keyed.size() < 2; ++it) {
        // Without the test for an empty text, a blank search would match every record that has no
        // key.
        if (n.isEmpty() || it.value() != n)
            continue;
        if (FEntityDeleted.contains(it.key()))
            deletedKey = true;
        else
            keyed << it.key();
    }
    if (keyed.size() == 1) {
        AEntityID = keyed.first();
        AEntityValue = FEntityValues.value(AEntityID);
        RegisterMatch(AEntityID, true);
        return mrByKey;
    }
    if (keyed.size() > 1)
        return mrMany;
    // A key found only on deleted records ends the search; the composite values are not tried.
    if (deletedKey)
        return mrDeleted;

    QList<qint64> found;
    bool deletedValue = false;
    for (const TDatabaseRecordMatchingEngineRecord &r : FRecords) {
        if (!ValueMatches(r.CompositeValueNormalized, n))
            continue;
        // A record can match through several of its texts but is counted once. Records added as
        // already matched are passed over, so if they are the only hits the result is mrNotFound.
        if (r.IsDeleted)
            deletedValue = true;
        else if (!r.IsMatched && !found.contains(r.EntityID))
            found << r.EntityID;
    }
    if (found.size() == 1) {
        AEntityID = found.first();
        AEntityValue = FEntityValues.value(AEntityID);
        RegisterMatch(AEntityID, false);
        // The key search has failed by now, so a key present here differs from the search text;
        // mrByValueKeyed tells the caller so.
        return FEntityKeys.value(AEntityID).isEmpty() ? mrByValue : mrByValueKeyed;
    }
    if (found.size() > 1)
        return mrMany;
    return deletedValue ? mrDeleted : mrNotFound;
}

// The unique count goes up at a record's first match and down again at its second, when it becomes
// a duplicate; later matches change nothing. One record matched three times gives 1, 0, 0.
void TDatabaseRecordMatchingEngine::RegisterMatch(qint64 AEntityID, bool AByKey)
{
    if (!FMatches.contains(AEntityID)) {
        FMatches.insert(AEntityID);
        ++FUniqueMatchCount;
        if (AByKey)
            ++FMappedCount;
    } else if (!FDuplicates.contains(AEntityID)) {
        FDuplicates.insert(AEntityID);
        --FUniqueMatchCount;
    }
}

bool TDatabaseRecordMatchingEngine::IsDuplicateMatch(qint64 AEntityID) const
{
    return FDuplicates.contains(AEntityID) && FMatches.contains(AEntityID);
}

bool TDatabaseRecordMatchingEngine::IsDuplicateKey(qint64 AEntityID, const QString &AEntityKey) const
{
    if (AEntityKey.isEmpty())
        return false;
    const QString key = Normalize(AEntityKey);
    // The record itself is skipped, so its own unchanged key is no duplicate. Keys of deleted
    // records do count.
    for (auto it = FEntityKeys.constBegin(); it != FEntityKeys.constEnd(); ++it)
        if (it.key() != AEntityID && it.value() == key)
            return true;
    return false;
}

} // namespace bcv
