/*
 * Runs a filter menu whose value is a kind from a constant table plus, for one kind, a date. The
 * menu data keeps a kind and date pair per item, and a button's tag leads to its pair: a click
 * copies the pair into FKind and FDate, while UpdateMenuFromFilter searches the other way for the
 * button that matches them. FFilterBarButtonTag records where the value came from and takes part
 * in the change and default tests. The stream methods store only the kind and date, not the tag,
 * since tags depend on the menu.
 */
#include "gui/inputs/ClassBarMenuFilterView_DateKind.h"

#include "foundation/files/StreamIo.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"
#include "gui/inputs/FormSelectDate.h"
#include "sql/driver/ValueTexts.h"

#include <cmath>
#include <cstring>

namespace bcv {

namespace {

// Written in this order ahead of the value. A change to the record's layout needs a new
// StreamVersion, the one of the three that loading compares.
constexpr qint32 StreamHeader = 1;
constexpr qint64 StreamMarker = -3;
constexpr qint32 StreamVersion = 1;

} // namespace

void TControlData_DateKind::AddListItems()
{
    FValues.clear();
    for (const TDateKind &kind : FTable.MenuKinds) {
        FValues.append({kind.Kind, 0});
        QString caption = QString::fromLatin1(kind.Caption);
        if (kind.Kind == FTable.BeforeDateKind)
            caption += QStringLiteral("...");
        // The pair is appended first, so size() is already its index + 1: the first kind gets tag
        // 1, and 0 stays free for the all-items entry.
        FItemList.Add(caption, FValues.size());
    }
}

// With three kinds, tags 1 to 3 give a pair, while 0, -1 and 4 give null. The pointer leads into
// FValues, so writing through it changes the item, and it must not be kept past the next
// AddListItems.
std::pair<quint8, TDateTime> *TControlData_DateKind::ValueOfTag(qint64 ATag)
{
    return ATag >= 1 && ATag <= FValues.size() ? &FValues[int(ATag - 1)] : nullptr;
}

TBarMenuFilterView_DateKind::TBarMenuFilterView_DateKind(const TDateKindTable &ATable, qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria),
      FTable(ATable)
{
    // A hidden view gets no menu data, which is why MenuData() is tested for null before each
    // lookup.
    if (!IsHidden())
        SetControlData(std::make_unique<TControlData_DateKind>(ATable));
    FAllItemsBarButtonTag = 0;
    FFilterBarButtonTag = 0;
    FFilterBarButtonTagStored = 0;
}

TControlData_DateKind *TBarMenuFilterView_DateKind::MenuData() const
{
    return dynamic_cast<TControlData_DateKind *>(ControlData());
}

QString TBarMenuFilterView_DateKind::GetCaptionBeforeDate(TDateTime ADate) const
{
    for (const TDateKind &kind : FTable.MenuKinds)
        if (kind.Kind == FTable.BeforeDateKind)
            return QString::fromLatin1(kind.Caption) + DateToYmdText(false, ADate);
    return DateToYmdText(false, ADate);
}

TRelativeDateRangeFilter TBarMenuFilterView_DateKind::RangeOfKind(quint8 AKind) const
{
    for (const TDateKind &kind : FTable.MenuKinds)
        if (kind.Kind == AKind)
            return kind.Range;
    return potAll;
}

void TBarMenuFilterView_DateKind::SetValue(quint8 AKind, TDateTime ADate, TFireChangedEvent AFireChangedEvent)
{
    // Taken before the first function below overwrites the tag, so that the second has something
    // to compare with.
    const qint64 previous = FFilterBarButtonTag;
    ApplyFilterViewValue(
        *this, AFireChangedEvent,
        [&] {
            FKind = AKind;
            FDate = ADate;
            FFilterBarButtonTag = OwnValueTag;
        },
        [&] { return FFilterBarButtonTag != previous; });
}

void TBarMenuFilterView_DateKind::FilterButtonClick(TBarButton *AButton)
{
    const qint64 tag = AButton->Tag();
    std::pair<quint8, TDateTime> *item = MenuData() ? MenuData()->ValueOfTag(tag) : nullptr;
    // A tag without a pair, such as the 0 of the all-items button, clears the value.
    if (!item) {
        FFilterBarButtonTag = FAllItemsBarButtonTag;
        FKind = 0;
        FDate = 0;
    } else if (item->first == FTable.BeforeDateKind) {
        // A copy, so a cancelled picker leaves the item's date alone. After a choice the item
        // keeps the new date, and the next picker starts from it.
        TDateTime date = item->second;
        if (!SelectDate(QString::fromLatin1(FTable.PickerCaption), date)) {
            // Cancelled: the previous value and its button come back, silently.
            SetValue(FKind, FDate, fceNo);
            return;
        }
        FFilterBarButtonTag = tag;
        FKind = item->first;
        FDate = item->second = date;
        AButton->SetCaption(GetCaptionBeforeDate(date));
        AButton->SetHint(QString());
    } else {
        FFilterBarButtonTag = tag;
        FKind = item->first;
        FDate = item->second;
    }
    UpdateFilterMenuGlyph();
    NotifyFilterChanged();
}

// Presses the button that matches the value and stops there. Returns true also when there is no
// menu to update, and false when nothing matched.
bool TBarMenuFilterView_DateKind::UpdateMenuFromFilter()
{
    if (!FMenuBarSubItem)
        return true;
    bool pressed = false;
    const TBarItemLinks &links = FMenuBarSubItem->ItemLinks();
    for (int i = 0; i < links.Count() && !pressed; ++i) {
        auto *button = qobject_cast<TBarButton *>(links.Item(i));
        if (!button)
            continue;
        if (button == FAllItemsMenuBarButton) {
            if (FKind == 0) {
                button->SetDown(true);
                pressed = true;
            }
            continue;
        }
        std::pair<quint8, TDateTime> *item = MenuData() ? MenuData()->ValueOfTag(button->Tag()) : nullptr;
        if (!item || item->first != FKind)
            continue;
        if (FKind == FTable.BeforeDateKind) {
            // The item takes over the filter's date so that its caption and the next date picker
            // agree with it.
            item->second = FDate;
            button->SetCaption(GetCaptionBeforeDate(FDate));
        }
        button->SetDown(true);
        pressed = true;
    }
    // No item stands for this kind, so the value itself falls back to all items, keeping menu and
    // filter in step.
    if (!pressed) {
        if (FAllItemsMenuBarButton)
            FAllItemsMenuBarButton->SetDown(true);
        FFilterBarButtonTag = FAllItemsBarButtonTag;
        FKind = 0;
        FDate = 0;
    }
    UpdateFilterMenuGlyph();
    return pressed;
}

bool TBarMenuFilterView_DateKind::IsDefault() const
{
    if (FFilterBarButtonTag == FAllItemsBarButtonTag)
        return FKindDefault == 0;
    if (FKind != FKindDefault)
        return false;
    // Only the before-date kind uses the date; for the other kinds differing dates do not matter.
    return FKind != FTable.BeforeDateKind || FDate == FDateDefault;
}

void TBarMenuFilterView_DateKind::SaveToStream(QIODevice &AStream)
{
    TBarMenuFilterView::SaveToStream(AStream);
    StreamWriteLE<qint32>(AStream, StreamHeader);
    StreamWriteLE<qint64>(AStream, StreamMarker);
    StreamWriteLE<qint32>(AStream, StreamVersion);
    StreamWriteLE<quint8>(AStream, FKind);
    quint64 bits;
    // Copies the bits of the double unchanged into an integer, so the date can be written in
    // little-endian order and read back exactly.
    std::memcpy(&bits, &FDate, sizeof bits);
    StreamWriteLE<quint64>(AStream, bits);
}

void TBarMenuFilterView_DateKind::LoadFromStream(QIODevice &AStream)
{
    // Read into locals first, so a record that ends halfway cannot leave a new kind beside an old
    // date.
    quint8 kind = 0;
    TDateTime date = 0;
    try {
        StreamReadLE<qint32>(AStream);
        StreamReadLE<qint64>(AStream);
        if (StreamReadLE<qint32>(AStream) != StreamVersion)
            return;
        kind = StreamReadLE<quint8>(AStream);
        const quint64 bits = StreamReadLE<quint64>(AStream);
        std::memcpy(&date, &bits, sizeof date);
        // KindCount itself is already out of range: with a count of 5, kind 4 is kept and 5
        // becomes 0. A date that is infinite or not a number also resets both.
        if (kind >= FTable.KindCount || !std::isfinite(date)) {
            kind = 0;
            date = 0;
        }
    } catch (const EStreamError &) {
        kind = 0;
        date = 0;
    }
    FKind = kind;
    FDate = date;
}

} // namespace bcv
