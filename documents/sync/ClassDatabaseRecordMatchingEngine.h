// Matches free text, such as a client folder's name, against database records: first by each record's
// key (a stored text naming it exactly), then by the composite values a template builds from its
// fields. Keeps the counters and the records matched more than once. One thread.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace bcv {

class TSQL_Fields;

class TDatabaseRecordMatchingEngine
{
public:
    /// Result codes of FindMatch.
    enum : int {
        mrNotFound = 0,
        mrByValue = 1,
        mrByKey = 2,
        mrDeleted = 3,
        mrMany = 4,
        mrByValueKeyed = 5,
    };

    struct TDatabaseRecordMatchingEngineRecord {
        QString CompositeValue;
        QString CompositeValueNormalized;
        qint64 EntityID = 0;
        bool IsDeleted = false;
        bool IsMatched = false;
    };

    /// Resets the engine; raises the template parser's errors.
    void InitTemplate(const QString &ACompositeTemplate);
    /// Marks every field of the row that is neither kept nor used by the template as not selected.
    void SetSelectableFields(TSQL_Fields &ASQL_Record, const QStringList &AKeepFields) const;
    /// CompactWhiteSpace, then ASCII upper case.
    static QString Normalize(const QString &AValue);
    /// Offers one record read into the row (its identity is the id). Raises "Duplicate record id: N"
    /// for an id offered twice.
    void AddDatabaseRecord(const TSQL_Fields &ASQL_Record, const QString &AEntityValue, const QString &AEntityKey,
        bool AIsDeleted, bool AIsMatched);
    /// The same with the field values as texts by field name.
    void AddDatabaseRecord(qint64 AEntityID, const QHash<QString, QString> &AFieldValues, const QString &AEntityValue,
        const QString &AEntityKey, bool AIsDeleted, bool AIsMatched);
    int FindMatch(const QString &ACompositeValue, qint64 &AEntityID, QString &AEntityValue);
    bool IsDuplicateMatch(qint64 AEntityID) const;
    bool IsDuplicateKey(qint64 AEntityID, const QString &AEntityKey) const;

    const QList<TDatabaseRecordMatchingEngineRecord> &Records() const { return FRecords; }
    const QStringList &Fields() const { return FFields; }

    int FMatchAttemptCount = 0;
    int FUniqueMatchCount = 0;
    int FMappedCount = 0;

private:
    static bool ValueMatches(const QString &AStored, const QString &ASearch);
    void RegisterMatch(qint64 AEntityID, bool AByKey);

    QList<TDatabaseRecordMatchingEngineRecord> FRecords;
    QStringList FFields;
    struct TElementaryTemplate {
        QString Template;
        QStringList FieldNames;
    };
    std::vector<TElementaryTemplate> FElementaryTemplates;
    QHash<qint64, QString> FEntityValues;
    QHash<qint64, QString> FEntityKeys;
    QSet<qint64> FEntityDeleted;
    QSet<qint64> FMatches;
    QSet<qint64> FDuplicates;
};

} // namespace bcv
