// Rows for the value routine tests: one that hands out fixed values and records every field read.
#pragma once

#include "gui/ClassGridViewColumnBehaviorManager.h"

#include <QHash>
#include <QSet>

namespace bcv::test {

/// A row that hands out its values and records every field name read.
class TRecordingRow : public IGridViewColumnRow
{
public:
    explicit TRecordingRow(QHash<QString, Variant> AValues = {}) : FValues(std::move(AValues)) { }

    QString TryStringByName(const QString &AName, const QString &ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v.ToString();
    }
    qint64 TryIdByName(const QString &AName, qint64 ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v.ToInt64();
    }
    qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v.ToInt32();
    }
    bool TryBoolByName(const QString &AName, bool ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v.ToBool();
    }
    Currency TryMoneyByName(const QString &AName, Currency ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v.ToCurrency();
    }
    double TryDoubleByName(const QString &AName, double ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v.ToDouble();
    }
    TDateTime TryDateTimeByName(const QString &AName, TDateTime ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v.ToDateTime();
    }
    Variant TryValueByName(const QString &AName, const Variant &ADefault) const override
    {
        const Variant v = Read(AName);
        return v.IsEmptyOrNull() ? ADefault : v;
    }

    mutable QSet<QString> Reads;

private:
    Variant Read(const QString &AName) const
    {
        Reads.insert(AName);
        return FValues.value(AName, Variant::Null());
    }
    QHash<QString, Variant> FValues;
};

} // namespace bcv::test
