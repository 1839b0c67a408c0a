// Rows of fixed values and a billing records stand-in for the value routine tests.
#pragma once

#include "foundation/core/Exception.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnValueRoutines.h"

#include <QHash>
#include <QSet>
#include <map>
#include <stdexcept>

namespace bcv::test {

/// A row of fixed values that records the names read; the routines read every field through
/// TryValueByName.
class TColumnValueRow : public IGridViewColumnRow
{
public:
    explicit TColumnValueRow(QHash<QString, Variant> AValues) : FValues(std::move(AValues)) { }
    QString TryStringByName(const QString &, const QString &ADefault) const override { return ADefault; }
    qint64 TryIdByName(const QString &, qint64 ADefault) const override { return ADefault; }
    qint32 TryIntegerByName(const QString &, qint32 ADefault) const override { return ADefault; }
    bool TryBoolByName(const QString &, bool ADefault) const override { return ADefault; }
    Currency TryMoneyByName(const QString &, Currency ADefault) const override { return ADefault; }
    double TryDoubleByName(const QString &, double ADefault) const override { return ADefault; }
    TDateTime TryDateTimeByName(const QString &, TDateTime ADefault) const override { return ADefault; }
    Variant TryValueByName(const QString &AName, const Variant &ADefault) const override
    {
        Reads.insert(AName);
        return FValues.value(AName, ADefault);
    }

    mutable QSet<QString> Reads;

private:
    QHash<QString, Variant> FValues;
};

/// The value of the column's convertor for a row of these values.
inline Variant ColumnValue(const char *AColumn, QHash<QString, Variant> AValues = {})
{
    for (const TGridViewColumnValueRoutine &r : GridViewColumnValueRoutines())
        if (qstrcmp(r.ColumnName, AColumn) == 0)
            return r.Convertor(TColumnValueRow(std::move(AValues)));
    throw std::runtime_error(AColumn);
}

/// Billing records held in maps. A stored item table is a byte array naming an entry of Items; any other
/// bytes read as a damaged stream.
class TFakeBillingRecords : public IGridViewBillingRecords
{
public:
    std::vector<TGridViewInvoiceItem> LoadInvoiceItems(const Variant &AItems) override
    {
        const auto found = Items.find(AItems.ToByteArray());
        if (found == Items.end())
            throw Exception(QStringLiteral("Failed to read table from stream: invalid table label"));
        return found->second;
    }
    int GetPaymentInvoicesNonDeletedCount(const Variant &AInvoices) override
    {
        return int(LoadInvoiceItems(AInvoices).size());
    }
    qint64 GetDefaultInvoiceTemplateID(qint64 AOfficeID) override { return AOfficeID == 0 ? DefaultTemplate : 0; }
    std::optional<QString> FindInvoiceTemplateName(qint64 AID) override
    {
        const auto found = Templates.find(AID);
        return found == Templates.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<TGridViewBillingAccount> FindAccount(qint64 AID) override
    {
        const auto found = Accounts.find(AID);
        return found == Accounts.end() ? std::nullopt : std::optional(found->second);
    }
    QString GetBillingCategoryName(qint64 AID) override
    {
        const auto found = Categories.find(AID);
        return found == Categories.end() ? QString() : found->second;
    }

    std::map<QByteArray, std::vector<TGridViewInvoiceItem>> Items;
    qint64 DefaultTemplate = 0;
    std::map<qint64, QString> Templates;
    std::map<qint64, TGridViewBillingAccount> Accounts;
    std::map<qint64, QString> Categories;
};

} // namespace bcv::test
