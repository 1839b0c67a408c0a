// Notes by the kind of record they belong to, and notes by note id.
#pragma once

#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "records/notes/ClassDBC_NoteRecord.h"

namespace bcv {

/// The note kinds project to document, each with its ordinal; no entry for netUnknown.
class TControlData_NoteEntityType : public TControlData_Status
{
public:
    TControlData_NoteEntityType();
};

/// Notes by entity kind ("Notes"); the value is the kind's ordinal, 0 (netUnknown) for all notes.
/// Main thread; owned by its manager.
class TBarMenuFilterView_NoteEntityType : public TBarMenuFilterView_Ordinal
{
public:
    using TNoteEntityType = TDBC_NoteRecord::TNoteEntityType;

    TBarMenuFilterView_NoteEntityType(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    static TBarMenuFilterView_NoteEntityType *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, TNoteEntityType AValue,
        TNoteEntityType AValueDefault, qint64 AFilterID);
    /// netUnknown as value and default.
    static TBarMenuFilterView_NoteEntityType *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, qint64 AFilterID);
    /// A hidden view (filter ID 0) added to and owned by the manager.
    static TBarMenuFilterView_NoteEntityType *AddHidden(TBarMenuFilterManager *ABarManager);

    /// The pressed kind; netUnknown for a null view.
    static TNoteEntityType GetFilterValue(const TBarMenuFilterView_NoteEntityType *AView);
    static TNoteEntityType GetFilterValueDefault(const TBarMenuFilterView_NoteEntityType *AView);
    TNoteEntityType FilterValue() const { return GetFilterValue(this); }
    TNoteEntityType FilterValueDefault() const { return GetFilterValueDefault(this); }
    void SetFilterValue(TNoteEntityType AFilterValue, TFireChangedEvent AFireChangedEvent);
};

/// Notes by note id ("Note").
class TBarMenuFilterView_NoteID : public TBarMenuFilterView_EntityID<TBarMenuFilterView_NoteID, tbgmfNoteID>
{
public:
    using TBarMenuFilterView_EntityID::TBarMenuFilterView_EntityID;
    static QString Caption() { return QStringLiteral("Note"); }
    static TBarMenuFilterViewClass ViewClass();
};

} // namespace bcv
