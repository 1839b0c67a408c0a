// The column names that the legacy numbered grid views of the task and project lists stand for,
// by view name: "View Tasks", "Dashboard Tasks", "View Projects", "Dashboard Projects".
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <memory>

namespace bcv {

/// Legacy column number to column name; an empty name means the column is dropped. Main thread.
class TGridViewColumnMapper
{
public:
    void Add(qint64 AKey, const QString &AName);
    /// Raises "Key not found in TStdUniqueKeyValDictionary<TKey, TValue>.GetValueByKey" for a number
    /// the mapper lacks.
    QString GetName(qint64 AKey) const;
    int Count() const { return int(FPairs.size()); }
    /// The pairs in ascending number order.
    const std::map<qint64, QString> &Pairs() const { return FPairs; }

private:
    std::map<qint64, QString> FPairs;
};

/// The program-wide mappers by view name (8-bit text, compared exactly), built on first use.
class TGridViewColumnMapperManager
{
public:
    /// Raises "Key not found in TStdUniqueKeyValDictionary<TKey, TValue>.GetValueByKey" for a view
    /// name without mapper.
    static TGridViewColumnMapper *GetMapper(const QByteArray &AReportFormName);
    static const QHash<QByteArray, TGridViewColumnMapper *> &GetMappers();
};

} // namespace bcv
