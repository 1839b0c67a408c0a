// Binds an editor form to the record it edits and to the change log: loads the record and its linked
// records by id, keeps them current while the form is open, tells the user of outside updates and
// deletes, announces a created record and builds the editor's information panel.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"

#include <QString>
#include <functional>
#include <vector>

namespace bcv {

class TBarMenuFilterView_ID;
class TDBC_Record;
class TInfoPanel;
class TfrmBarManagerInputBase;

/// Main thread. Owned by its form; it borrows the form, the records and the id filter view, and
/// unsubscribes when freed, so it must go before the records do. Raises the messages named below.
class TBarManagerInputFormDBCMT
{
public:
    /// The record's description for messages (the descriptor routine of its entity).
    using TDBC_RecordDescriptionGetter = std::function<QString(bool APartOfSentence, bool AShowDeleted)>;

    /// A record linked to the edited one: the parent's field ParentFieldName holds the child's id.
    struct TChildRecordInfo {
        TDBC_EntityType ParentEntityType = etUnknown;
        TDBC_EntityType ChildEntityType = etUnknown;
        TDBC_Record *ParentRecord = nullptr;
        TDBC_Record *ChildRecord = nullptr;
        QString ParentFieldName;
        /// Takes both entity types from the records' controllers.
        static TChildRecordInfo Create(
            TDBC_Record *AParentRecord, TDBC_Record *AChildRecord, const QString &AParentFieldName);
    };

    /// Image index of the "created" alert in the large toolbar images, unless set otherwise.
    static constexpr int kDefaultCreateAlertIconIndex = 472;
    /// Images of the outside-change question's buttons.
    static constexpr int kReloadImageIndex = 19;
    static constexpr int kCancelImageIndex = 2;

    explicit TBarManagerInputFormDBCMT(TfrmBarManagerInputBase *AForm);
    ~TBarManagerInputFormDBCMT();
    TBarManagerInputFormDBCMT(const TBarManagerInputFormDBCMT &) = delete;
    TBarManagerInputFormDBCMT &operator=(const TBarManagerInputFormDBCMT &) = delete;

    TBarManagerInputFormDBCMT &SetCreateAlertIconIndex(int AIconIndex);
    /// Raises "Value greater than 127 is not supported in T128BitMask.Include" for an entity type
    /// above 127.
    TBarManagerInputFormDBCMT &SetRecord(TDBC_Record *ADBC_Record,
        TDBC_RecordDescriptionGetter ADBC_RecordDescriptionGetter, TBarMenuFilterView_ID *ADBC_RecordFilterID);
    TBarManagerInputFormDBCMT &Link(
        TDBC_Record *AParentRecord, TDBC_Record *AChildRecord, const QString &AParentFieldName);
    /// Listens to every entity type of the mask; call it after SetRecord and Link.
    void Subscribe();
    void Unsubscribe();

    /// With an id filter view: its value is 0; otherwise the record's id is 0.
    bool IsNewEntity() const;
    /// Asks the record's controller for it; false while it is on its way, true when nothing is loaded.
    bool LoadEntityData();
    /// Resets the record and its linked records to an empty, new state. Raises "Cannot set identity
    /// value because identity field name is not defined" for a record without identity.
    void ClearEntityData();
    void SetFilterValue(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void UpdateInfoPanel(TInfoPanel *AInfoPanel);
    /// The listener: deliveries of loads and of the change log, on the main thread.
    void HandleTransaction(const TDBC_MonitorTransaction &AMt);

    bool ModifiedOutsideEditor() const { return FDBC_ModifiedOutsideEditor; }
    /// Cleared by the form whenever its modified state is set or changes.
    void ClearModifiedOutsideEditor() { FDBC_ModifiedOutsideEditor = false; }
    TDBC_Record *DBC_Record() const { return FDBC_Record; }
    TBarMenuFilterView_ID *DBC_RecordFilterID() const { return FDBC_RecordFilterID; }
    const T128BitMask &EntityTypeMask() const { return FDBC_EntityTypeMask; }
    const std::vector<TChildRecordInfo> &ChildRecords() const { return FDBC_ChildRecords; }
    int CreateAlertIconIndex() const { return FCreateAlertIconIndex; }
    /// The message of the last load of the record that failed; empty after a load that ended well.
    const QString &LastLoadError() const { return FLastLoadError; }
    /// The record's description (empty without a getter).
    QString Description(bool APartOfSentence, bool AShowDeleted) const;

private:
    TDBC_MonitorListener Listener();
    void SendRecord(TDBC_Record *ARecord, qint64 AID);
    void HandleChildRecordTransaction(const TDBC_MonitorTransaction &AMt, const TChildRecordInfo &AInfo);
    void LoadChildRecord(const TDBC_MonitorTransaction &AMt, const TChildRecordInfo &AInfo);
    void LoadChildRecords(const TDBC_MonitorTransaction &AMt);
    /// Another writer's change (not the form's own, not a load of this binding).
    bool IsOutside(const TDBC_MonitorTransaction &AMt) const;
    /// Without unsaved edits copies the change in and refreshes the form. Over unsaved edits (typed
    /// text not yet posted counts) keeps them: the form's own write only brings its time stamps, another
    /// writer's change is asked about, once the delivery has ended (reload or keep); AAlertCaption and
    /// AAlertVerb name the change in the question.
    void ApplyOutsideChange(
        const TDBC_MonitorTransaction &AMt, const QString &AAlertCaption, const QString &AAlertVerb);
    /// Reload (the record as the controller holds it now) or keep the edits.
    void AskAboutOutsideChange();
    void BeginLoadingCursor();
    void EndLoadingCursor();
    bool IsFormDestroying() const;

    TfrmBarManagerInputBase *FForm;
    TDBC_Record *FDBC_Record = nullptr;
    TDBC_EntityType FDBC_RecordEntityType = etUnknown;
    T128BitMask FDBC_EntityTypeMask;
    TDBC_RecordDescriptionGetter FDBC_RecordDescriptionGetter;
    TBarMenuFilterView_ID *FDBC_RecordFilterID = nullptr;
    bool FDBC_ModifiedOutsideEditor = false;
    std::vector<TChildRecordInfo> FDBC_ChildRecords;
    int FCreateAlertIconIndex = kDefaultCreateAlertIconIndex;
    QString FLastLoadError;
    int FCursorCount = 0;
    bool FSubscribed = false;
    bool FOutsideChangeQueued = false;
    QString FOutsideChangeCaption;
    QString FOutsideChangeVerb;
};

} // namespace bcv
