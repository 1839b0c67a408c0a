/*
 * Filters rows by a period chosen from a menu: a relative one, whose bounds follow the clock, or
 * one whose dates the user picks. The menu data builds matching lists of captions, hints and
 * values, and an item's tag is its position in them plus one, while 0 means all items. A click, a
 * call of SetFilterValue or a stream fills FFilterValue, which AddWhereCondition turns into SQL
 * and EvaluateFilter into a test in memory. Both hand the relative kinds on to
 * TRelativeDateRangeFilterHelper and treat the picked dates themselves.
 */
#include "gui/inputs/ClassVDC_CustomDateRange.h"

#include "foundation/files/StreamIo.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"
#include "gui/inputs/FormSelectDate.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/driver/ValueTexts.h"

#include <QBuffer>
#include <cmath>
#include <cstring>

namespace bcv {

namespace {

// SaveToStream writes the header and the marker ahead of the version, and LoadFromStream reads
// past both; the version alone decides how the rest is read.
constexpr qint32 StreamHeader = 1;
constexpr qint64 StreamMarker = -3;
// A layout with a single date, which serves as both ends of the range. It is read but not written.
constexpr qint32 StreamVersionOneDate = 1;
constexpr qint32 StreamVersion = 2;

// The first two end in a blank so that a date or dots can follow directly; the third has none, so
// the code that extends it adds its own separator.
const char *const BeforeCaption = "Before ";
const char *const AfterCaption = "After ";
const char *const CustomRangeCaption = "Custom range";

/// The kinds the menu offers, in menu order; the full current periods are marked.
struct TMenuKind {
    TCustomDateRangeFilter Kind;
    bool ThisPeriod;
};

// Position decides the tag. Hiding the four marked kinds moves later ones up: tpBeforeDate has tag
// 24 in the full menu and 20 in the short one. A tag therefore means something only for the list
// it was built with, and streams hold the kind instead.
const TMenuKind MenuKinds[] = {
    {tpToday, false},
    {tpYesterday, false},
    {tpThisCalendarWeek, true},
    {tpThisCalendarWeekToDate, false},
    {tpThisCalendarMonth, true},
    {tpThisCalendarMonthToDate, false},
    {tpThisCalendarQuarter, true},
    {tpThisCalendarQuarterToDate, false},
    {tpThisCalendarYear, true},
    {tpThisCalendarYearToLastMonth, false},
    {tpThisCalendarYearToDate, false},
    {tpLastRollingWeek, false},
    {tpLastRollingMonth, false},
    {tpLastRollingQuarter, false},
    {tpLastRollingYear, false},
    {tpPastCalendarWeek, false},
    {tpPastCalendarWeekToDate, false},
    {tpPastCalendarMonth, false},
    {tpPastCalendarMonthToDate, false},
    {tpPastCalendarQuarter, false},
    {tpPastCalendarQuarterToDate, false},
    {tpPastCalendarYear, false},
    {tpPastCalendarYearToDate, false},
    {tpBeforeDate, false},
    {tpAfterDate, false},
    {tpCustomDateRange, false},
};

// The kinds whose bounds are stored dates and do not move with the clock.
bool IsPicked(TCustomDateRangeFilter AKind)
{
    return AKind == tpBeforeDate || AKind == tpAfterDate || AKind == tpCustomDateRange;
}

QString Ymd(TDateTime AValue)
{
    return DateToYmdText(false, AValue);
}

double ReadDouble(QIODevice &AStream)
{
    // The bits travel as a little-endian integer, so the stream does not depend on the processor's
    // byte order. Patterns that are no numbers come through as well, which is why LoadFromStream
    // checks the result.
    const quint64 bits = StreamReadLE<quint64>(AStream);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteDouble(QIODevice &AStream, double AValue)
{
    quint64 bits;
    // Copying the bytes is the permitted way to see a double as an integer; reading it through a
    // cast pointer would break the language's aliasing rules.
    std::memcpy(&bits, &AValue, sizeof bits);
    StreamWriteLE<quint64>(AStream, bits);
}

} // namespace

// ---- Kinds and values

TRelativeDateRangeFilter TCustomDateRangeFilterHelper::ToRelativeDateRangeFilter(TCustomDateRangeFilter AFilter)
{
    // These five are mapped one by one; from tpToday on, a fixed offset does the work.
    switch (AFilter) {
    case tpBeginOfToday:
        return potBeginOfToday;
    case tpLastRollingWeek:
        return potLastRollingWeek;
    case tpLastRollingMonth:
        return potLastRollingMonth;
    case tpLastRollingQuarter:
        return potLastRollingQuarter;
    case tpLastRollingYear:
        return potLastRollingYear;
    // The offset holds only while both enums list these kinds in the same order. A kind inserted
    // into one of them alone would shift the later ones to a wrong range.
    default:
        // tpToday .. tpPastCalendarYearToDate stand 11 places higher in the relative ranges.
        if (AFilter >= tpToday && AFilter < CustomDateRangeFilterCount)
            return TRelativeDateRangeFilter(AFilter + (potToday - tpToday));
        // potAll neither limits a query nor rejects a date. The view therefore has to deal with
        // the picked kinds before it asks for a relative range.
        return potAll;
    }
}

// Texts without dates; for the picked kinds the value's own caption methods below append them.
QString TCustomDateRangeFilterHelper::GetCaption(TCustomDateRangeFilter AFilter)
{
    switch (AFilter) {
    case tpAll:
        return QString();
    case tpBeforeDate:
        return QString::fromLatin1(BeforeCaption);
    case tpAfterDate:
        return QString::fromLatin1(AfterCaption);
    case tpCustomDateRange:
        return QString::fromLatin1(CustomRangeCaption);
    default:
        return TRelativeDateRangeFilterHelper::GetCaption(ToRelativeDateRangeFilter(AFilter));
    }
}

QString TCustomDateRangeFilterValue::GetCaptionBeforeDate() const
{
    return QString::fromLatin1(BeforeCaption) + Ymd(DateLocalTo);
}

QString TCustomDateRangeFilterValue::GetCaptionAfterDate() const
{
    return QString::fromLatin1(AfterCaption) + Ymd(DateLocalFrom);
}

QString TCustomDateRangeFilterValue::GetCaptionCustomDateRange() const
{
    return QString::fromLatin1(CustomRangeCaption) + QStringLiteral(": from ") + Ymd(DateLocalFrom)
        + QStringLiteral(" to ") + Ymd(DateLocalTo);
}

// ---- Menu data

void TBarMenuData_CustomDateRange::AddToList(QStringList &ACaptionList, QStringList &AHintList,
    QVector<TCustomDateRangeFilterValue> &AValues, bool AHideFiltersThis)
{
    // Positions in the three lists must agree with one another and with the tags, so leftovers
    // from an earlier call have to go.
    ACaptionList.clear();
    AHintList.clear();
    AValues.clear();
    for (const TMenuKind &kind : MenuKinds) {
        // Skipping before the first append keeps the three lists equally long.
        if (AHideFiltersThis && kind.ThisPeriod)
            continue;
        // A rebuilt item starts without the date picked earlier. If that date belongs to the
        // filter in force, UpdateMenuFromFilter copies it back from FFilterValue.
        TCustomDateRangeFilterValue value;
        value.FilterType = kind.Kind;
        AValues << value;
        switch (kind.Kind) {
        case tpBeforeDate:
            ACaptionList << QString::fromLatin1(BeforeCaption) + QStringLiteral("...");
            AHintList << QStringLiteral("All dates before the date you specify");
            break;
        case tpAfterDate:
            ACaptionList << QString::fromLatin1(AfterCaption) + QStringLiteral("...");
            AHintList << QStringLiteral("All dates after the date you specify");
            break;
        case tpCustomDateRange:
            ACaptionList << QString::fromLatin1(CustomRangeCaption) + QStringLiteral(" ...");
            AHintList << QStringLiteral("The date range you specify");
            break;
        // These kinds take both texts from the table of relative ranges, so a change of wording
        // there shows up here too.
        default:
            ACaptionList << TCustomDateRangeFilterHelper::GetCaption(kind.Kind);
            AHintList << TRelativeDateRangeFilterHelper::GetHint(
                TCustomDateRangeFilterHelper::ToRelativeDateRangeFilter(kind.Kind));
            break;
        }
    }
}

void TBarMenuData_CustomDateRange::AddListItems()
{
    QStringList captions;
    AddToList(captions, HintList(), FValues, FHideThisFilters);
    // Tags start at 1 because 0 belongs to the all-items button; ValueOfTag undoes the shift.
    for (int i = 0; i < captions.size(); ++i)
        FItemList.Add(captions[i], i + 1);
}

// The pointer leads into FValues, so a caller can store a picked date in the item. It must not be
// kept across AddListItems, which rebuilds the vector. Tag 0 and tags past the end give null.
TCustomDateRangeFilterValue *TBarMenuData_CustomDateRange::ValueOfTag(qint64 ATag)
{
    return ATag >= 1 && ATag <= FValues.size() ? &FValues[int(ATag - 1)] : nullptr;
}

// ---- The view

TBarMenuFilterView_CustomDateRange::TBarMenuFilterView_CustomDateRange(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // A hidden view gets no menu data, so MenuData gives null for it and the code that uses the
    // result has to check.
    if (!IsHidden())
        SetControlData(std::make_unique<TBarMenuData_CustomDateRange>());
    FMenuCaption = QStringLiteral("Period");
    FAllItemsBarButtonTag = 0;
    FFilterBarButtonTag = 0;
    FFilterBarButtonTagStored = 0;
}

TBarMenuFilterViewClass TBarMenuFilterView_CustomDateRange::ViewClass()
{
    // Built on the first call and kept until the program ends, so the returned pointer can be
    // held.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_CustomDateRange>(
        QStringLiteral("TBarMenuFilterView_CustomDateRange"), TBarMenuFilterView::ViewClass());
    return info.get();
}

namespace {

// Does everything short of Build, so that the longer AddVisible can put its values in first. The
// hide flag has to be set before the list is made, because AddListItems reads it there.
TBarMenuFilterView_CustomDateRange *AddPeriod(
    TBarMenuFilterManager *AManager, qint64 AFilterID, const QString &AEntityName, bool AHideFiltersThis)
{
    // The manager chooses the class from the filter type; the cast confirms that it is this one
    // before its own methods are called.
    auto *view = dynamic_cast<TBarMenuFilterView_CustomDateRange *>(
        AManager->AddFilterByType(AFilterID, tbgmfCustomDateRange, nullptr, -1));
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    view->SetMenuCaption(AEntityName + QStringLiteral(" for period"));
    view->SetAllItemsText(QStringLiteral("-- All History --"));
    view->SetHideThisFilters(AHideFiltersThis);
    return view;
}

} // namespace

TBarMenuFilterView_CustomDateRange *TBarMenuFilterView_CustomDateRange::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &AEntityName, bool AHideFiltersThis)
{
    TBarMenuFilterView_CustomDateRange *view = AddPeriod(ABarFilterManager, AFilterID, AEntityName, AHideFiltersThis);
    view->Build();
    return view;
}

TBarMenuFilterView_CustomDateRange *TBarMenuFilterView_CustomDateRange::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &AEntityName, bool AHideFiltersThis,
    TCustomDateRangeFilter ACustomDateRangeFilterDefault, TDateTime ADateLocalFromDefault,
    TDateTime ADateLocalToDefault, TCustomDateRangeFilter ACustomDateRangeFilter, TDateTime ADateLocalFrom,
    TDateTime ADateLocalTo)
{
    TBarMenuFilterView_CustomDateRange *view = AddPeriod(ABarFilterManager, AFilterID, AEntityName, AHideFiltersThis);
    // The two values are independent: the first is what ResetToDefaults returns to and IsDefault
    // compares with, the second is in force from the start.
    view->SetDefaultFilterValue(ACustomDateRangeFilterDefault, ADateLocalFromDefault, ADateLocalToDefault);
    view->SetFilterValue(ACustomDateRangeFilter, ADateLocalFrom, ADateLocalTo, fceNo);
    view->Build();
    return view;
}

// The view gets no menu item, column or criteria, so its value comes from calls such as
// SetFilterValue and not from a menu.
TBarMenuFilterView_CustomDateRange *TBarMenuFilterView_CustomDateRange::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_CustomDateRange>(
        0, tbgmfCustomDateRange, ABarManager, nullptr, 0, nullptr, nullptr));
}

TBarMenuData_CustomDateRange *TBarMenuFilterView_CustomDateRange::MenuData() const
{
    return dynamic_cast<TBarMenuData_CustomDateRange *>(ControlData());
}

void TBarMenuFilterView_CustomDateRange::SetHideThisFilters(bool AHideThisFilters)
{
    if (TBarMenuData_CustomDateRange *data = MenuData())
        data->SetHideThisFilters(AHideThisFilters);
}

void TBarMenuFilterView_CustomDateRange::SetFilterValue(TCustomDateRangeFilter ACustomDateRangeFilter,
    TDateTime ADateLocalFrom, TDateTime ADateLocalTo, TFireChangedEvent AFireChangedEvent)
{
    // Tags, not values, decide: after a click or on all items any call counts as a change.
    const qint64 previous = FFilterBarButtonTag;
    // The old tag has to be read beforehand, since the first function overwrites it and the second
    // compares with it. OwnValueTag marks a value set by a call and not by a menu button.
    ApplyFilterViewValue(
        *this, AFireChangedEvent,
        [&] {
            FFilterValue.FilterType = ACustomDateRangeFilter;
            FFilterValue.DateLocalFrom = ADateLocalFrom;
            FFilterValue.DateLocalTo = ADateLocalTo;
            FFilterBarButtonTag = OwnValueTag;
        },
        [&] { return FFilterBarButtonTag != previous; });
}

// Only stores the default; the filter in force stays as it is until ResetToDefaults.
void TBarMenuFilterView_CustomDateRange::SetDefaultFilterValue(TCustomDateRangeFilter ACustomDateRangeFilterDefault,
    TDateTime ADateLocalFromDefault, TDateTime ADateLocalToDefault)
{
    FFilterValueDefault.FilterType = ACustomDateRangeFilterDefault;
    FFilterValueDefault.DateLocalFrom = ADateLocalFromDefault;
    FFilterValueDefault.DateLocalTo = ADateLocalToDefault;
}

void TBarMenuFilterView_CustomDateRange::FilterButtonClick(TBarButton *AButton)
{
    const qint64 tag = AButton->Tag();
    // Null for a view without menu data, for the all-items button and for a tag outside the list;
    // each of these ends in the branch that clears the filter.
    TCustomDateRangeFilterValue *item = MenuData() ? MenuData()->ValueOfTag(tag) : nullptr;
    if (tag == FAllItemsBarButtonTag || !item) {
        FFilterBarButtonTag = FAllItemsBarButtonTag;
        FFilterValue = TCustomDateRangeFilterValue();
    } else {
        // FFilterValue still holds the old filter when a dialog is cancelled, so this applies it
        // again. The return at the call also skips the notification at the end of the method.
        const auto cancelled = [this] {
            SetFilterValue(FFilterValue.FilterType, FFilterValue.DateLocalFrom, FFilterValue.DateLocalTo, fceNo);
        };
        switch (item->FilterType) {
        case tpBeforeDate: {
            // The dialog works on a copy, so a cancel leaves the item untouched. The item keeps
            // the date once it is accepted, and the next click passes it to the dialog again.
            TDateTime date = item->DateLocalTo;
            if (!SelectDate(QStringLiteral("Select Date For Time Period Filter"), date))
                return cancelled();
            FFilterValue.FilterType = tpBeforeDate;
            FFilterValue.DateLocalTo = item->DateLocalTo = date;
            AButton->SetCaption(item->GetCaptionBeforeDate());
            break;
        }
        case tpAfterDate: {
            TDateTime date = item->DateLocalFrom;
            if (!SelectDate(QStringLiteral("Select Date For Time Period Filter"), date))
                return cancelled();
            FFilterValue.FilterType = tpAfterDate;
            FFilterValue.DateLocalFrom = item->DateLocalFrom = date;
            AButton->SetCaption(item->GetCaptionAfterDate());
            break;
        }
        case tpCustomDateRange: {
            // Both ends are accepted or dropped together, so a new start cannot end up beside an
            // old end.
            TDateTime from = item->DateLocalFrom;
            TDateTime to = item->DateLocalTo;
            if (!SelectDateRange(QStringLiteral("Select Custom Range For Time Period Filter"), from, to))
                return cancelled();
            FFilterValue.FilterType = tpCustomDateRange;
            FFilterValue.DateLocalFrom = item->DateLocalFrom = from;
            FFilterValue.DateLocalTo = item->DateLocalTo = to;
            AButton->SetCaption(item->GetCaptionCustomDateRange());
            break;
        }
        default:
            // Copying the whole item also replaces the dates left in the filter by an earlier
            // picked range.
            FFilterValue = *item;
            break;
        }
        // Reached only with a completed choice, as a cancelled dialog has returned by now.
        FFilterBarButtonTag = tag;
    }
    // Notifying comes last, so that handlers find the new value, tag and caption in place.
    UpdateFilterMenuGlyph();
    NotifyFilterChanged();
}

bool TBarMenuFilterView_CustomDateRange::UpdateMenuFromFilter()
{
    // Without a menu there is no button that could disagree with the filter, so this counts as a
    // match.
    if (!FMenuBarSubItem)
        return true;
    bool pressed = false;
    const TBarItemLinks &links = FMenuBarSubItem->ItemLinks();
    // Searches by kind and not by the filter's tag, because a value set by a call or read from a
    // stream carries no menu position. The loop ends at the first match.
    for (int i = 0; i < links.Count() && !pressed; ++i) {
        auto *button = qobject_cast<TBarButton *>(links.Item(i));
        if (!button)
            continue;
        // The all-items button has no entry in the value list, so it is recognised by its pointer
        // before ValueOfTag is asked.
        if (button == FAllItemsMenuBarButton) {
            if (FFilterValue.FilterType == tpAll) {
                button->SetDown(true);
                pressed = true;
            }
            continue;
        }
        TCustomDateRangeFilterValue *item = MenuData() ? MenuData()->ValueOfTag(button->Tag()) : nullptr;
        if (!item || item->FilterType != FFilterValue.FilterType)
            continue;
        // Hands the filter's date to the menu item, so that the caption shows it and a later click
        // offers it in the dialog.
        if (FFilterValue.FilterType == tpBeforeDate) {
            item->DateLocalTo = FFilterValue.DateLocalTo;
            button->SetCaption(item->GetCaptionBeforeDate());
        } else if (FFilterValue.FilterType == tpAfterDate) {
            item->DateLocalFrom = FFilterValue.DateLocalFrom;
            button->SetCaption(item->GetCaptionAfterDate());
        } else if (FFilterValue.FilterType == tpCustomDateRange) {
            item->DateLocalFrom = FFilterValue.DateLocalFrom;
            item->DateLocalTo = FFilterValue.DateLocalTo;
            button->SetCaption(item->GetCaptionCustomDateRange());
        }
        button->SetDown(true);
        pressed = true;
    }
    // No button stands for the kind, as with tpThisCalendarMonth while the this-period kinds are
    // hidden, or with tpBeginOfToday, which MenuKinds does not list. The filter is then cleared,
    // so that it cannot go on limiting rows while the menu shows all items.
    if (!pressed) {
        if (FAllItemsMenuBarButton)
            FAllItemsMenuBarButton->SetDown(true);
        FFilterBarButtonTag = FAllItemsBarButtonTag;
        FFilterValue = TCustomDateRangeFilterValue();
    }
    UpdateFilterMenuGlyph();
    return pressed;
}

void TBarMenuFilterView_CustomDateRange::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder,
    const QString &AFieldName, const TServerTimeManager *AServerTimeManager,
    TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const
{
    // Binds the converted date as a parameter. Conditions are joined by AND, so both ends of a
    // custom range must hold.
    const auto add = [&](TDateTime ADate, const char *AOperator) {
        ASQL_SelectQueryBuilder.AddCondition(AFieldName,
            Variant::FromDateTime(
                TRelativeDateRangeFilterHelper::Convert(AServerTimeManager, ATimeZoneConversion, ADate)),
            ftDateTime, QLatin1String(AOperator), QStringLiteral("AND"));
    };
    switch (FFilterValue.FilterType) {
    case tpAll:
        return;
    case tpBeforeDate:
        // A picked end date belongs to the range, unlike the upper bound of a relative range,
        // which is compared with less-than.
        add(FFilterValue.DateLocalTo, "<=");
        return;
    case tpAfterDate:
        add(FFilterValue.DateLocalFrom, ">=");
        return;
    case tpCustomDateRange:
        add(FFilterValue.DateLocalFrom, ">=");
        add(FFilterValue.DateLocalTo, "<=");
        return;
    // The bounds are worked out from the clock during this call, so the same filter gives other
    // dates on another day.
    default:
        TRelativeDateRangeFilterHelper::AddWhereCondition(
            TCustomDateRangeFilterHelper::ToRelativeDateRangeFilter(FFilterValue.FilterType), AFieldName,
            ASQL_SelectQueryBuilder, ATimeZoneConversion, AServerTimeManager);
    }
}

bool TBarMenuFilterView_CustomDateRange::EvaluateFilter(TDateTime ASinceDate,
    const TServerTimeManager *AServerTimeManager, TServerTimeManager::TTimeZoneConversion ATimeZoneConversion) const
{
    // Settled before the date is looked at, so rows without a date pass too.
    if (FFilterValue.FilterType == tpAll)
        return true;
    if (IsPicked(FFilterValue.FilterType)) {
        // A row without a date has no place in a picked range, as in SQL.
        if (ASinceDate == 0)
            return false;
        const TDateTime date
            = TRelativeDateRangeFilterHelper::Convert(AServerTimeManager, ATimeZoneConversion, ASinceDate);
        // A bound of 0 leaves its side open, and a date equal to a bound is in.
        if (FFilterValue.DateLocalFrom != 0 && FFilterValue.DateLocalFrom > date)
            return false;
        if (FFilterValue.DateLocalTo != 0 && FFilterValue.DateLocalTo < date)
            return false;
        return true;
    }
    // The clock is read again on each call, so a long pass over many rows that crosses midnight
    // can judge later rows by the new day.
    return TRelativeDateRangeFilterHelper::EvaluateFilter(
        TCustomDateRangeFilterHelper::ToRelativeDateRangeFilter(FFilterValue.FilterType), AServerTimeManager,
        ATimeZoneConversion, ASinceDate);
}

bool TBarMenuFilterView_CustomDateRange::IsDefault() const
{
    // On all items the stored value is not consulted: the filter is at its default only if the
    // default is all items too.
    if (FFilterBarButtonTag == FAllItemsBarButtonTag)
        return FFilterValueDefault.FilterType == tpAll;
    if (FFilterValue.FilterType != FFilterValueDefault.FilterType)
        return false;
    // Only the dates the kind uses are compared. A different DateLocalFrom does not set a
    // tpBeforeDate filter apart from its default, and for relative kinds the type alone decides.
    switch (FFilterValue.FilterType) {
    case tpBeforeDate:
        return FFilterValue.DateLocalTo == FFilterValueDefault.DateLocalTo;
    case tpAfterDate:
        return FFilterValue.DateLocalFrom == FFilterValueDefault.DateLocalFrom;
    case tpCustomDateRange:
        return FFilterValue.DateLocalFrom == FFilterValueDefault.DateLocalFrom
            && FFilterValue.DateLocalTo == FFilterValueDefault.DateLocalTo;
    default:
        return true;
    }
}

void TBarMenuFilterView_CustomDateRange::Reset()
{
    // Goes to all items and not to the default, so IsDefault answers false afterwards when the
    // default is another kind.
    SetFilterValue(tpAll, 0, 0, fceAuto);
}

void TBarMenuFilterView_CustomDateRange::ResetToDefaults()
{
    SetFilterValue(
        FFilterValueDefault.FilterType, FFilterValueDefault.DateLocalFrom, FFilterValueDefault.DateLocalTo, fceAuto);
}

void TBarMenuFilterView_CustomDateRange::SaveToStream(QIODevice &AStream)
{
    TBarMenuFilterView::SaveToStream(AStream);
    // From here 33 bytes follow in fixed order: 4 for the header, 8 for the marker, 4 for the
    // version, 1 for the kind and 8 for each date. LoadFromStream depends on this order and these
    // widths, so another layout needs another version number.
    StreamWriteLE<qint32>(AStream, StreamHeader);
    StreamWriteLE<qint64>(AStream, StreamMarker);
    StreamWriteLE<qint32>(AStream, StreamVersion);
    // The kind is stored as its ordinal, which makes the order of the enum part of the format:
    // renumbering it would change the meaning of saved filters.
    StreamWriteLE<quint8>(AStream, quint8(FFilterValue.FilterType));
    WriteDouble(AStream, FFilterValue.DateLocalFrom);
    WriteDouble(AStream, FFilterValue.DateLocalTo);
}

void TBarMenuFilterView_CustomDateRange::LoadFromStream(QIODevice &AStream)
{
    // Reading into a local value means that a failure halfway cannot leave a new date beside an
    // old kind.
    TCustomDateRangeFilterValue value;
    try {
        StreamReadLE<qint32>(AStream);
        StreamReadLE<qint64>(AStream);
        const qint32 version = StreamReadLE<qint32>(AStream);
        // The layout after an unknown version cannot be told, so reading stops and the filter
        // keeps the value it had.
        if (version != StreamVersionOneDate && version != StreamVersion)
            return;
        const quint8 kind = StreamReadLE<quint8>(AStream);
        // A NaN compares false with every date, so EvaluateFilter would treat that side as open;
        // hence the test for finite numbers below.
        value.DateLocalFrom = ReadDouble(AStream);
        // The one-date layout has no second date, and reading on would take bytes that belong to
        // whatever follows in the stream.
        value.DateLocalTo = version == StreamVersion ? ReadDouble(AStream) : value.DateLocalFrom;
        // A kind this program does not know, or dates that are no numbers, read as all items.
        if (kind >= CustomDateRangeFilterCount || !std::isfinite(value.DateLocalFrom)
            || !std::isfinite(value.DateLocalTo))
            value = TCustomDateRangeFilterValue();
        else
            value.FilterType = TCustomDateRangeFilter(kind);
    } catch (const EStreamError &) {
        // A failed read gives all items, while an unknown version above leaves the filter alone.
        // Other exceptions pass to the caller before FFilterValue is touched.
        value = TCustomDateRangeFilterValue();
    }
    // Replaces the value alone; UpdateMenuFromFilter brings the buttons and captions into line
    // with it.
    FFilterValue = value;
}

} // namespace bcv
