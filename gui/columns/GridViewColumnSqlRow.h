// A result row's fields, or a set of kept values, as the row grid columns read their values from.
#pragma once

#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "sql/rows/ClassSQL_Fields.h"

#include <QHash>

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
    qint64 GetIdentityValue() const override { return IdentityOf(FFields); }

    /// The fields' identity value; 0 for Null or fields without their identity field.
    static qint64 IdentityOf(const TSQL_Fields &AFields)
    {
        if (AFields.IdentityIndex() < 0
            && (AFields.IdentityName().isEmpty() || !AFields.HasField(AFields.IdentityName())))
            return 0;
        return AFields.GetIdentityValue();
    }

private:
    const TSQL_Fields &FFields;
};

/// Values by field name; a field not held reads as null, so the typed readers give their default. Pure;
/// the thread that owns it.
class TGridViewColumnValuesRow : public IGridViewColumnRow
{
public:
    explicit TGridViewColumnValuesRow(QHash<QString, Variant> AValues = {}) : FValues(std::move(AValues)) { }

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

protected:
    /// Every reader goes through here.
    virtual Variant Read(const QString &AName) const { return FValues.value(AName, Variant::Null()); }

private:
    QHash<QString, Variant> FValues;
};

} // namespace bcv
