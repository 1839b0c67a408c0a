// Filter views whose value is a set of 64-bit values, one per checked menu button. The filtered
// column holds a text in which each contained value is written as "<digits>"; a row passes when it
// holds the token of at least one chosen value.
#pragma once

#include "gui/BarMenuFilterManager.h"

#include <QList>

namespace bcv {

/// Set while the set is not empty. Two sets are the same when each holds every value of the other
/// (order and repetitions aside). Main thread; owned by its manager. The stored value is Int32
/// version 1, Int32 count and that many Int64; a stream cut short or with a count beyond its bytes
/// reads as all items.
class TBarMenuFilterView_MultipleChoice : public TBarMenuFilterView
{
public:
    using TValues = QList<qint64>;

    TBarMenuFilterView_MultipleChoice(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);

    static TBarMenuFilterViewClass ViewClass();
    /// The view registered for AFilterType in a group of its own buttons (group 0, so each button
    /// toggles alone), captioned, with the default and the value (without notice), built. Throws
    /// Exception "Invalid class typecast" when that class is no multiple-choice view.
    static TBarMenuFilterView_MultipleChoice *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        TBarMenuFilterViewType AFilterType, const QString &ANameFilter, TGridColumn *AColumn,
        const TValues &AValuesDefault, const TValues &AValues);
    static TBarMenuFilterView_MultipleChoice *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        TBarMenuFilterViewType AFilterType, const QString &ANameFilter, TGridColumn *AColumn,
        const QString &AAllItemsText);
    static TBarMenuFilterView_MultipleChoice *AddHidden(TBarMenuFilterManager *ABarManager);

    /// The pattern of one value: "%<digits>%" wrapped as "%<" digits ">%".
    static QString ValuePattern(qint64 AValue);
    static bool SameSet(const TValues &A, const TValues &B);

    void SetMenuCaption(const QString &ACaption) { FMenuCaption = ACaption; }
    const TValues &GetFilterValues() const { return FFilterValues; }
    const TValues &FilterValuesDefault() const { return FFilterValuesDefault; }
    void SetFilterValue(const TValues &AValues, TFireChangedEvent AFireChangedEvent);
    void SetDefaultFilterValue(const TValues &AValuesDefault) { FFilterValuesDefault = AValuesDefault; }
    /// True for an empty set, else whether the text holds the token of a chosen value.
    bool EvaluateFilter(const QString &AValue) const;
    /// One parenthesised OR group of "(<field> LIKE :wN)" per value, joined by AND; nothing for an
    /// empty set.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const;
    /// With a grid column: an OR group of LIKE conditions for the set, or none for an empty set.
    void ApplyFilterValuesToGrid();

    bool IsSet() const override { return !FFilterValues.isEmpty(); }
    bool GetFilterDescription(QString &AText) override;
    bool ApplyGridFilterValue(TGridFilterCriteriaItemList *AFilterCriteriaItemList,
        TGridFilterOperatorKind AOperatorKind, const Variant &AValue) override;
    void FilterButtonClick(TBarButton *AButton) override;
    /// Presses the buttons of the set; values no button carries leave the set. False when that
    /// changed the set.
    bool UpdateMenuFromFilter() override;
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) override;
    bool IsDefault() const override { return SameSet(FFilterValues, FFilterValuesDefault); }
    void Reset() override;
    void ResetToDefaults() override;
    void Store() override;
    void Restore() override;

protected:
    TValues FFilterValues;
    TValues FFilterValuesDefault;
    TValues FFilterValuesStored;

private:
    QList<TBarButton *> ValueButtons() const;
    void RemoveViewCriteria();
    void ApplyValuesToGroup(const TValues &AValues);
};

} // namespace bcv
