/*
 * Lets a filter menu narrow notes by the kind of record they belong to, while the base view keeps
 * the choice as a plain ordinal. Kinds become ordinals on the way in, through AddVisible and
 * SetFilterValue, and kinds again on the way out, through the two static getters. Both AddVisible
 * overloads end in one AddEntityFilterView call, whereas AddHidden builds the view itself and
 * hands it to the manager.
 */
#include "gui/inputs/ClassVDC_NoteEntityType.h"

#include "records/notes/ClassDBC_Notes.h"

namespace bcv {

TControlData_NoteEntityType::TControlData_NoteEntityType()
    : TControlData_Status(&TNoteEntityTypeHelper::FillNoteEntityTypeStrings, QStringLiteral("-- All Notes --"))
{ }

TBarMenuFilterView_NoteEntityType::TBarMenuFilterView_NoteEntityType(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_Ordinal(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // AddHidden passes filter ID 0, so a hidden view gets no list of kinds.
    if (AFilterID != 0)
        SetControlData(std::make_unique<TControlData_NoteEntityType>());
    FMenuCaption = QStringLiteral("Notes");
    // Zero is also the ordinal of netUnknown, so the entry for all notes and the unset kind share
    // one value.
    FAllItemsBarButtonTag = 0;
}

TBarMenuFilterViewClass TBarMenuFilterView_NoteEntityType::ViewClass()
{
    // Built on the first call and then kept, so later calls return the same pointer.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_NoteEntityType>(
        QStringLiteral("TBarMenuFilterView_NoteEntityType"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

TBarMenuFilterView_NoteEntityType *TBarMenuFilterView_NoteEntityType::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText, TNoteEntityType AValue, TNoteEntityType AValueDefault, qint64 AFilterID)
{
    // The default goes before the value, the reverse of this method's own parameters; both have
    // the same type, so a swap would still compile.
    return AddEntityFilterView<TBarMenuFilterView_NoteEntityType>(ABarFilterManager, tbgmfNoteEntityType, ANameFilter,
        AFilterID, AColumn, true, TNoteEntityTypeHelper::NoteEntityTypeToInt(AValueDefault),
        TNoteEntityTypeHelper::NoteEntityTypeToInt(AValue), AAllItemsText);
}

TBarMenuFilterView_NoteEntityType *TBarMenuFilterView_NoteEntityType::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText, qint64 AFilterID)
{
    return AddVisible(ABarFilterManager, ANameFilter, AColumn, AAllItemsText, TDBC_NoteRecord::netUnknown,
        TDBC_NoteRecord::netUnknown, AFilterID);
}

TBarMenuFilterView_NoteEntityType *TBarMenuFilterView_NoteEntityType::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_NoteEntityType>(
        0, tbgmfNoteEntityType, ABarManager, nullptr, 0, nullptr, nullptr));
}

TDBC_NoteRecord::TNoteEntityType TBarMenuFilterView_NoteEntityType::GetFilterValue(
    const TBarMenuFilterView_NoteEntityType *AView)
{
    // The base class name is needed: the static getter of this class hides the inherited one that
    // takes no argument.
    return AView
        ? TNoteEntityTypeHelper::IntToNoteEntityType(qint32(AView->TBarMenuFilterView_Ordinal::GetFilterValue()))
        : TDBC_NoteRecord::netUnknown;
}

TDBC_NoteRecord::TNoteEntityType TBarMenuFilterView_NoteEntityType::GetFilterValueDefault(
    const TBarMenuFilterView_NoteEntityType *AView)
{
    return AView
        ? TNoteEntityTypeHelper::IntToNoteEntityType(qint32(AView->TBarMenuFilterView_Ordinal::FilterValueDefault()))
        : TDBC_NoteRecord::netUnknown;
}

void TBarMenuFilterView_NoteEntityType::SetFilterValue(
    TNoteEntityType AFilterValue, TFireChangedEvent AFireChangedEvent)
{
    // Unqualified, the name would find this very method, which takes a kind and not an ordinal.
    TBarMenuFilterView_Ordinal::SetFilterValue(
        TNoteEntityTypeHelper::NoteEntityTypeToInt(AFilterValue), AFireChangedEvent);
}

TBarMenuFilterViewClass TBarMenuFilterView_NoteID::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_NoteID>(
        QStringLiteral("TBarMenuFilterView_NoteID"), TBarMenuFilterView_ID::ViewClass());
    return info.get();
}

} // namespace bcv
