// A result row's fields as the row grid columns read their values from.
#pragma once

#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "sql/rows/ClassSQL_Fields.h"

namespace bcv {

/// Forwards the typed readers to borrowed fields, which must outlive it. The thread that owns the
/// fields.
class TGridViewColumnSqlRow : public IGridViewColumnRow
{
public:
    explicit TGridViewColumnSqlRow(const TSQL_Fields &AFields) : FFields(AFields) { }

    QString TryStringByName(const QString &AName, const QString &ADefault) const override
    {
        return FFields.TryStringByName(AName, ADefault);
    }
    qint64 TryIdByName(const QString &AName, qint64 ADefault) const override
    {
        return FFields.TryIdByName(AName, ADefault);
    }
    qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const override
    {
        return FFields.TryIntegerByName(AName, ADefault);
    }
    bool TryBoolByName(const QString &AName, bool ADefault) const override
    {
        return FFields.TryBoolByName(AName, ADefault);
    }
    Currency TryMoneyByName(const QString &AName, Currency ADefault) const override
    {
        return FFields.TryMoneyByName(AName, ADefault);
    }
    double TryDoubleByName(const QString &AName, double ADefault) const override
    {
        return FFields.TryDoubleByName(AName, ADefault);
    }
    TDateTime TryDateTimeByName(const QString &AName, TDateTime ADefault) const override
    {
        return FFields.TryDateTimeByName(AName, ADefault);
    }
    Variant TryValueByName(const QString &AName, const Variant &ADefault) const override
    {
        return FFields.TryValueByName(AName, ADefault);
    }

private:
    const TSQL_Fields &FFields;
};

} // namespace bcv
