/*
 * Turns a set of ids into separated text, batches or a copy, each built in index order from the
 * stored records.
 */
#include "foundation/containers/StdRecordDictionary.h"

namespace bcv {

QString TStdUniqueIdList::GetListOfIDs(const QString &ASeparator) const
{
    QString text;
    text.reserve(Count() * 10);
    Walk([&](const THashRecord &ARecord) {
        if (ARecord.Index > 0)
            text += ASeparator;
        text += QString::number(ARecord.Key);
        if (ARecord.Key == 0) {
            text += ASeparator;
            text += QStringLiteral("Null");
        }
        return false;
    });
    return text;
}

void TStdUniqueIdList::Batch(qsizetype ABatchCount, const TBatchHandler &ABatchHandler) const
{
    if (ABatchCount < 1)
        throw Exception(QStringLiteral("Batch size must be at least 1 in TStdUniqueIdList.Batch: %1").arg(ABatchCount));
    const qsizetype half = ABatchCount / 2;
    TStdUniqueIdList batch(ABatchCount + half, false);
    const qsizetype count = Count();
    // The second bound is read anew each pass, so a handler that shrinks this list cannot push the
    // index past its end.
    for (qsizetype i = 0; i < count && i < Count(); ++i) {
        batch.Add(FIndexes[i]->Key, FIndexes[i]->HashCode);
        // With ABatchCount 10 and 24 ids, the first 10 go out as 14 remain; at 20 only 4 remain,
        // under half, so the batch grows to 14.
        if (batch.Count() == ABatchCount && count - (i + 1) >= half) {
            ABatchHandler(batch);
            batch.Clear();
        }
    }
    if (batch.Count() > 0)
        ABatchHandler(batch);
}

std::unique_ptr<TStdUniqueIdList> TStdUniqueIdList::GetCopy() const
{
    auto copy = std::make_unique<TStdUniqueIdList>(Count(), KeepIndexOrder());
    Walk([&](const THashRecord &ARecord) {
        // Both lists hash with HashInt64, so the stored code is reused.
        copy->Add(ARecord.Key, ARecord.HashCode);
        return false;
    });
    return copy;
}

} // namespace bcv
