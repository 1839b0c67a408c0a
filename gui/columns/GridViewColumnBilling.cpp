/*
 * Turns billing values held in grid rows into counts and display texts. Stored tables are decoded
 * afresh for each call and then dropped, while invoice texts are assembled from the arguments
 * alone. Account texts go through one process-wide describer that SetGlAccountDescriber replaces;
 * while it is empty, or when it returns nothing, the plain account number is shown.
 */
#include "gui/columns/GridViewColumnBilling.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "sql/driver/ValueTexts.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/rows/RowModelStream.h"

#include <QBuffer>

namespace bcv {

namespace {

TGlAccountDescriber &AccountDescriber()
{
    // A function-local static is built on first use, so setting it never depends on the
    // initialisation order of other units.
    static TGlAccountDescriber describer;
    return describer;
}

/// The stored table decoded into plain rows for one call.
std::unique_ptr<TSQL_IdentityTable> LoadStoredTable(const Variant &ATable, quint32 ALabel)
{
    // QBuffer keeps only a pointer to this array, so it must outlive the stream.
    QByteArray bytes = ATable.ToByteArray();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // The header has to be consumed first, because LoadFromStream goes on from the position behind
    // it; a wrong label or version stops here.
    ReadRowModelStreamHeader(stream, ALabel, {1}, "table");
    auto table = std::make_unique<TSQL_IdentityTable>(
        nullptr, TSQL_RecordCreator(), QString(), QString(), QString(), QString(), false, 0);
    table->LoadFromStream(stream);
    return table;
}

} // namespace

TGlCurrencyType IntToGlCurrencyType(qint64 AValue)
{
    // Checked on the full 64-bit value, since the cast to an 8-bit enum would wrap: 257 would
    // become 1, ctUSD.
    if (AValue < ctALL || AValue > ctCAD)
        throw Exception(QStringLiteral("Invalid currency type entity value: ") + QString::number(AValue));
    return TGlCurrencyType(AValue);
}

QString GlCurrencyTypeToStr(TGlCurrencyType AValue)
{
    static const char *const texts[] = {"ALL", "USD", "GBP", "EUR", "CAD"};
    // The enum's underlying type is unsigned, so the upper bound alone keeps the index inside the
    // array.
    return AValue <= ctCAD ? QLatin1String(texts[AValue]) : QStringLiteral("Unknown");
}

int GlStoredTableNonDeletedCount(const Variant &ATable, quint32 ALabel)
{
    if (ATable.IsEmptyOrNull())
        return 0;
    return LoadStoredTable(ATable, ALabel)->GetNonDeletedCount();
}

QString GlInvoiceDescription(qint64 AInvoiceID, TGlInvoiceStatus AInvoiceStatus, TDateTime AInvoiceCreatedDate,
    TDateTime AInvoiceIssuedDate, Currency ATotalAmount, Currency APaidAmount, bool AIsDeleted, bool APartOfSentence,
    bool AShowDeleted)
{
    if (AInvoiceID == 0)
        return APartOfSentence ? QStringLiteral("new invoice") : QStringLiteral("New Invoice");
    QString text = QStringLiteral("Invoice #%1").arg(AInvoiceID);
    // Lowered before the details are appended, so only "Invoice #7" changes, to "invoice #7".
    if (APartOfSentence)
        text = text.toLower();
    const QString total = CurrencyToText(ATotalAmount, 2, true);
    const QString issued = DateToYmdText(false, AInvoiceIssuedDate);
    switch (AInvoiceStatus) {
    // An unknown status leaves just the invoice number, without dates or amounts.
    case isUnknown:
        break;
    case isDraft:
        text += QStringLiteral(": created on %1 with the total amount of %2")
                    .arg(DateToYmdText(false, AInvoiceCreatedDate), total);
        break;
    case isIssued:
        text += QStringLiteral(": issued on %1 with the total amount of %2").arg(issued, total);
        break;
    case isPaidInPart:
        text += QStringLiteral(": issued on %1 with the total amount of %2 and the amount paid of %3")
                    .arg(issued, total, CurrencyToText(APaidAmount, 2, true));
        break;
    case isPaidInFull:
        text += QStringLiteral(": issued on %1 with the total amount of %2 and paid in full").arg(issued, total);
        break;
    case isCancelled:
        text += QStringLiteral(": issued on %1 with the total amount of %2 and cancelled").arg(issued, total);
        break;
    }
    // Put in front after the lowering above, so the mark keeps its capitals within a sentence too.
    if (AIsDeleted && AShowDeleted)
        text.prepend(QStringLiteral("*DELETED* "));
    return text;
}

void SetGlAccountDescriber(TGlAccountDescriber ADescriber)
{
    AccountDescriber() = std::move(ADescriber);
}

QString GlAccountDescription(qint64 AAccountID, Currency ARate, bool APartOfSentence, bool AShowDeleted)
{
    if (AAccountID == 0)
        return APartOfSentence ? QStringLiteral("new account") : QStringLiteral("New account");
    if (AccountDescriber())
        if (auto description = AccountDescriber()(AAccountID, ARate, APartOfSentence, AShowDeleted))
            return *description;
    return (APartOfSentence ? QStringLiteral("account #") : QStringLiteral("Account #")) + QString::number(AAccountID);
}

} // namespace bcv
