/*
 * Filters by one text, where the caption of a menu button is itself the value. FFilterValue holds
 * it, and an empty text means all items, so an empty text cannot be filtered for. Clicks take the
 * caption from the button; values set by code go through ApplyFilterViewValue, after which the
 * menu looks for a button with that caption. Grid conditions are set apart from that, by
 * ApplyFilterValueToGrid or directly on a click. Values for a new view must be given before Build.
 */
#include "gui/inputs/ClassBarMenuFilterView_SingleString.h"

#include "foundation/files/StreamIo.h"
#include "foundation/text/TextRoutines.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"
#include "platform/widgets/GridFilterCriteria.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

// Written ahead of the length; a record with another number is ignored on loading.
constexpr qint32 SingleStringStreamVersion = 1;

/// The text a button shows: menu captions carry every "&" doubled.
QString ButtonText(const TBarButton *AButton)
{
    // A button captioned "R&&D" stands for the value "R&D". Captions must pass through here before
    // they are compared or stored, or such values would not be found again.
    return UndoubleChar(AButton->Caption(), QLatin1Char('&'));
}

} // namespace

TBarMenuFilterView_SingleString::TBarMenuFilterView_SingleString(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{ }

TBarMenuFilterViewClass TBarMenuFilterView_SingleString::ViewClass()
{
    // One class record for the whole program, made on the first call.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_SingleString>(
        QStringLiteral("TBarMenuFilterView_SingleString"), TBarMenuFilterView::ViewClass());
    return info.get();
}

TBarMenuFilterView_SingleString *TBarMenuFilterView_SingleString::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, TBarMenuFilterViewType AFilterType, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AValueDefault, const QString &AValue, const QString &AAllItemsText)
{
    // Group index -1, as for ordinal views, not the group 0 of independent check buttons.
    auto *view = dynamic_cast<TBarMenuFilterView_SingleString *>(
        ABarFilterManager->AddFilterByType(AFilterID, AFilterType, AColumn, -1));
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    // Empty arguments leave the view's own settings alone. An empty default or value needs no
    // call, since both texts start empty and that already means all items.
    if (!ANameFilter.isEmpty())
        view->SetMenuCaption(ANameFilter);
    if (!AAllItemsText.isEmpty())
        view->SetAllItemsText(AAllItemsText);
    if (!AValueDefault.isEmpty())
        view->SetDefaultFilterValue(AValueDefault);
    // Stored silently before Build; the text is matched against the buttons when the menu is
    // updated.
    if (!AValue.isEmpty())
        view->SetFilterValue(AValue, fceNo);
    view->Build();
    return view;
}

TBarMenuFilterView_SingleString *TBarMenuFilterView_SingleString::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, TBarMenuFilterViewType AFilterType, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText)
{
    // Two empty texts stand for no default and no value, so the other overload skips both calls.
    return AddVisible(
        ABarFilterManager, AFilterID, AFilterType, ANameFilter, AColumn, QString(), QString(), AAllItemsText);
}

TBarMenuFilterView_SingleString *TBarMenuFilterView_SingleString::AddHidden(TBarMenuFilterManager *ABarManager)
{
    // The manager owns the view and the returned pointer is borrowed. With no menu and no grid,
    // the text is used by EvaluateFilter and by conditions built from GetFilterValue.
    return ABarManager->Add(
        std::make_unique<TBarMenuFilterView_SingleString>(0, tbgmfUnknown, ABarManager, nullptr, 0, nullptr, nullptr));
}

void TBarMenuFilterView_SingleString::SetFilterValue(const QString &AFilterValue, TFireChangedEvent AFireChangedEvent)
{
    // Kept for the comparison after the store. A direct menu update can clear a text that no
    // button carries, and that result is what counts as changed or not.
    const QString previous = FFilterValue;
    ApplyFilterViewValue(
        *this, AFireChangedEvent, [&] { FFilterValue = AFilterValue; }, [&] { return FFilterValue != previous; });
}

bool TBarMenuFilterView_SingleString::EvaluateFilter(const QString &AValue) const
{
    // The whole text must be equal, upper and lower case included; parts of a text do not match.
    return FFilterValue.isEmpty() || AValue == FFilterValue;
}

void TBarMenuFilterView_SingleString::ApplyFilterValueToGrid()
{
    if (!FGridColumn || !FGridFilterCriteria)
        return;
    // The empty text is all items, so it removes the condition and does not filter for empty
    // fields.
    if (FFilterValue.isEmpty())
        RemoveGridFilter();
    else
        ApplyGridFilterValue(FGridFilterCriteria->Root(), foEqual, Variant(FFilterValue));
}

bool TBarMenuFilterView_SingleString::ApplyGridFilterValue(
    TGridFilterCriteriaItemList *AFilterCriteriaItemList, TGridFilterOperatorKind AOperatorKind, const Variant &AValue)
{
    const bool found = TBarMenuFilterView::ApplyGridFilterValue(AFilterCriteriaItemList, AOperatorKind, AValue);
    // Replaced after the base method has run, so FFilterInfo describes the condition just applied
    // and no longer the former one.
    FFilterInfo = std::make_unique<TGridColumnFilterInfoItem>(FGridColumn, AValue, AOperatorKind);
    return found;
}

void TBarMenuFilterView_SingleString::FilterButtonClick(TBarButton *AButton)
{
    const bool allItems = AButton == FAllItemsMenuBarButton;
    // The all-items button is recognised by its pointer, because its caption is only a label and
    // must not become the value.
    FFilterValue = allItems ? QString() : ButtonText(AButton);
    if (FGridColumn && FGridFilterCriteria) {
        if (allItems || !AButton->Down())
            RemoveGridFilter();
        else
            ApplyGridFilterValue(FGridFilterCriteria->Root(), foEqual, Variant(FFilterValue));
    }
    // Comes after the grid change, so listeners find both the new text and the new condition in
    // place.
    UpdateFilterMenuGlyph();
    NotifyFilterChanged();
}

bool TBarMenuFilterView_SingleString::UpdateMenuFromFilter()
{
    if (!FMenuBarSubItem)
        return true;
    // An empty text needs no search and counts as found.
    bool found = FFilterValue.isEmpty();
    if (!found) {
        const TBarItemLinks &links = FMenuBarSubItem->ItemLinks();
        for (int i = 0; i < links.Count() && !found; ++i) {
            auto *button = qobject_cast<TBarButton *>(links.Item(i));
            // The all-items button is left out, so a value that happens to equal its caption does
            // not press it. The search ends at the first match, so of two buttons with the same
            // caption the earlier one is pressed.
            if (button && button != FAllItemsMenuBarButton && ButtonText(button) == FFilterValue) {
                button->SetDown(true);
                found = true;
            }
        }
    }
    // A text without a button falls back to all items. The answer stays false, which tells the
    // caller that the value was lost.
    if (!found)
        FFilterValue.clear();
    if (FFilterValue.isEmpty() && FAllItemsMenuBarButton)
        FAllItemsMenuBarButton->SetDown(true);
    UpdateFilterMenuGlyph();
    return found;
}

void TBarMenuFilterView_SingleString::LoadFromStream(QIODevice &AStream)
{
    QString value;
    try {
        // Returns before the assignment, so the current text and the grid stay as they were.
        if (StreamReadLE<qint32>(AStream) != SingleStringStreamVersion)
            return;
        const qint32 length = StreamReadLE<qint32>(AStream);
        // Thrown to reach the handler below, so a negative length is treated like a stream cut
        // short.
        if (length < 0)
            throw EStreamError(QStringLiteral("Stream read error"));
        // The length counts UTF-16 units of two bytes each: 5 units take 10 bytes. It is widened
        // first, so that doubling a large length does not overflow.
        const QByteArray bytes = StreamReadBytes(AStream, qint64(length) * 2);
        value.resize(length);
        // Low byte first: AC 20 gives 0x20AC. The casts to quint8 matter because char may be
        // signed, and a byte such as AC would otherwise fill the upper bits with ones.
        for (qint32 i = 0; i < length; ++i)
            value[i] = QChar(char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8)));
    } catch (const EStreamError &) {
        // A stored layout cut short reads as no filter rather than failing the window.
        value.clear();
    }
    FFilterValue = value;
    // Brings the grid in line with the loaded text; this method itself does not update the menu or
    // notify.
    ApplyFilterValueToGrid();
}

void TBarMenuFilterView_SingleString::SaveToStream(QIODevice &AStream)
{
    // Written before the version, so the stream must stand behind this part when LoadFromStream
    // starts.
    TBarMenuFilterView::SaveToStream(AStream);
    StreamWriteLE<qint32>(AStream, SingleStringStreamVersion);
    StreamWriteLE<qint32>(AStream, qint32(FFilterValue.size()));
    // Needs no initial content, since the loop writes both bytes of each unit. An empty text gives
    // a length of 0 and no bytes, which loads as all items.
    QByteArray bytes(FFilterValue.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < FFilterValue.size(); ++i) {
        const char16_t unit = FFilterValue.at(i).unicode();
        // The two bytes are split by hand, so the stored order does not depend on the machine:
        // 0x20AC is written as AC 20.
        bytes[2 * i] = char(unit & 0xFF);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    StreamWriteBuffer(AStream, bytes.constData(), bytes.size());
}

void TBarMenuFilterView_SingleString::Reset()
{
    // This stores, updates the menu and notifies but does not reach the grid condition, which is
    // removed below.
    SetFilterValue(QString(), fceAuto);
    if (FGridColumn)
        RemoveGridFilter();
}

void TBarMenuFilterView_SingleString::ResetToDefaults()
{
    SetFilterValue(FFilterValueDefault, fceAuto);
}

void TBarMenuFilterView_SingleString::Store()
{
    // The text is a field of this class, so it is copied here; the base class then stores its own
    // part.
    FFilterValueStored = FFilterValue;
    TBarMenuFilterView::Store();
}

void TBarMenuFilterView_SingleString::Restore()
{
    TBarMenuFilterView::Restore();
    // Follows the base class's restore and notifies only if the text differs from the current one.
    // The grid is last: if a direct menu update has cleared a text without a button, the condition
    // is removed and not set.
    SetFilterValue(FFilterValueStored, fceAuto);
    ApplyFilterValueToGrid();
}

void AddSingleStringLikeCondition(
    const TBarMenuFilterView_SingleString *AView, TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName)
{
    // Without a view or with an empty text the query stays as it is. The text is bound unchanged
    // as a parameter, and no wildcards are put around it.
    if (AView && !AView->GetFilterValue().isEmpty())
        ABuilder.AddCondition(
            AFieldName, Variant(AView->GetFilterValue()), ftWideString, QStringLiteral("LIKE"), QStringLiteral("AND"));
}

} // namespace bcv
