// The shape shared by the deadline, project-state and task-state filters: the value is a kind out
// of a small table, plus the date the user picked for the kind that asks for one ("Before …").
#pragma once

#include "gui/BarMenuFilterManager.h"
#include "gui/BarMenuManager.h"
#include "gui/inputs/ClassRelativeDateRangeFilter.h"

#include <QVector>
#include <span>

namespace bcv {

/// One kind of a date-kind filter: its ordinal, its caption and, for period kinds, its relative range.
struct TDateKind {
    quint8 Kind;
    const char *Caption;
    TRelativeDateRangeFilter Range = potAll;
};

/// What a family member differs in. Constant data.
struct TDateKindTable {
    /// The kinds in menu order (the all kind, 0, is the all-items entry and not listed).
    std::span<const TDateKind> MenuKinds;
    /// Kinds at or above this are unknown (a stored one reads as all items).
    int KindCount;
    /// The kind whose date the user picks.
    quint8 BeforeDateKind;
    /// The caption of a picker opened from the menu.
    const char *PickerCaption;
    const char *DefaultAllItemsText;
};

/// The menu: one item per kind of the table, each item's ID its index + 1 into Values(). Owned by its
/// view.
class TControlData_DateKind : public TBarMenuData
{
public:
    explicit TControlData_DateKind(const TDateKindTable &ATable) : FTable(ATable) { }
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return QString::fromLatin1(FTable.DefaultAllItemsText); }
    /// The kind and date behind an item ID; none for another ID.
    std::pair<quint8, TDateTime> *ValueOfTag(qint64 ATag);

private:
    const TDateKindTable &FTable;
    QVector<std::pair<quint8, TDateTime>> FValues;
};

/// In force while the kind is not 0. The current tag is 0 for all items, an item's ID after a click,
/// or OwnValueTag after SetValue: the change test compares tags. The stored value is Int32 1, Int64
/// -3, Int32 1, the kind byte and the date as a double; a record cut short or of an unknown kind
/// reads as all items. Main thread; owned by its manager.
class TBarMenuFilterView_DateKind : public TBarMenuFilterView
{
public:
    static constexpr qint64 OwnValueTag = -1;

    TBarMenuFilterView_DateKind(const TDateKindTable &ATable, qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);

    void SetMenuCaption(const QString &ACaption) { FMenuCaption = ACaption; }
    quint8 Kind() const { return FKind; }
    TDateTime Date() const { return FDate; }
    quint8 KindDefault() const { return FKindDefault; }
    TDateTime DateDefault() const { return FDateDefault; }
    void SetValue(quint8 AKind, TDateTime ADate, TFireChangedEvent AFireChangedEvent);
    void SetDefaultValue(quint8 AKind, TDateTime ADate)
    {
        FKindDefault = AKind;
        FDateDefault = ADate;
    }
    /// The caption of the before-date kind followed by the date as YYYY-MM-DD.
    QString GetCaptionBeforeDate(TDateTime ADate) const;
    /// The relative range of a period kind; potAll for the others.
    TRelativeDateRangeFilter RangeOfKind(quint8 AKind) const;

    bool IsSet() const override { return FKind != 0; }
    void FilterButtonClick(TBarButton *AButton) override;
    bool UpdateMenuFromFilter() override;
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) override;
    bool IsDefault() const override;
    void Reset() override { SetValue(0, 0, fceAuto); }
    void ResetToDefaults() override { SetValue(FKindDefault, FDateDefault, fceAuto); }

protected:
    /// Adds the view of AFilterType to the manager as TView with the caption and all-items text.
    template<class TView>
    static TView *AddTyped(TBarMenuFilterManager *AManager, qint64 AFilterID, TBarMenuFilterViewType AFilterType)
    {
        auto *view = dynamic_cast<TView *>(AManager->AddFilterByType(AFilterID, AFilterType, nullptr, -1));
        if (!view)
            throw Exception(QStringLiteral("Invalid class typecast"));
        return view;
    }

    const TDateKindTable &FTable;
    quint8 FKind = 0;
    TDateTime FDate = 0;
    quint8 FKindDefault = 0;
    TDateTime FDateDefault = 0;

private:
    TControlData_DateKind *MenuData() const;
};

} // namespace bcv
