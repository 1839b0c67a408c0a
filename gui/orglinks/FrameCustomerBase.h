// The detail frames of a person or company linked to an organisation client: the relationship to the
// client, one contact frame per address, phone, e-mail and web address of the entity, and its custom
// fields, kept in step with contact changes and saved in one call.
#pragma once

#include "datacache/ClassDBC_OrgEntityKind.h"
#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "datacache/DBC_MonitorTypes.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/DateTime.h"
#include "records/customfields/ClassCustomFieldType.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace bcv {

class TBarManager;
class TBarSubItem;
class TComboBoxEdit;
class TComboBoxView_OrgLinkType;
class TComboBoxView_PersonSalutationType;
class TDBC_CacheBase;
class TDBC_Factory;
class TDBC_OrgContactRecord;
class TDBC_OrgLinkBaseRecord;
class TDBC_OrgPersonRecord;
class TDBC_OrgCompanyRecord;
class TInputControlManager;
class TfraContactBase;
class TfraCustomFields;

/// Main thread. The factory and the input-control manager are borrowed and must outlive the frame; the
/// frame subscribes to the contact changes (entity types 18 to 21) and unsubscribes when it goes.
/// Entity, link and contact inserts and updates run on the main thread; contact deletions are forked
/// onto the contact controller's pool. Write errors pass out of Save.
class TfraCustomerBase : public QWidget
{
    Q_OBJECT

public:
    /// The four kinds of contacts, in the order their frames are listed and saved.
    enum TContactKind { ckAddress, ckPhone, ckEmail, ckUrl };
    using TChangeEvent = std::function<void(QObject *ASender)>;

    TfraCustomerBase(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    ~TfraCustomerBase() override;

    virtual TDBC_OrgEntityLinkKind GetEntityLinkKind() const { return elkUnknown; }
    virtual TCustomFieldEntityType GetCustomFieldEntityType() const { return enUnknown; }

    /// When initialised: the change event, and the frame is modified.
    void AllChange(QObject *ASender);
    void SetIsModified(bool AValue) { FIsModified = AValue; }
    bool IsModified() const { return FIsModified; }
    qint64 GetID() const { return FEntityInfo.EntityID; }
    const TDBC_OrgEntityInfo &GetEntityInfo() const { return FEntityInfo; }
    qint64 GetLinkID() const { return FLinkID; }
    void SetLinkID(qint64 AValue) { FLinkID = AValue; }
    /// The selected relationship type; the view's unselected id (-1) when none.
    qint64 GetLinkTypeID() const;
    void SetLinkTypeID(qint64 AValue);
    /// 0 stands for the empty date.
    TDateTime GetLinkValidityFromDate() const;
    void SetLinkValidityFromDate(TDateTime AValue);
    TDateTime GetLinkValidityToDate() const;
    void SetLinkValidityToDate(TDateTime AValue);

    /// Adds a frame for the contact row at its place in the kind's order.
    TfraContactBase *CreateContactFrame(
        TContactKind AKind, const TDBC_OrgContactRecord &ARecord, bool ASetFocus, bool AIsModified);
    /// Removes the frame as the user asks: its stored row is deleted on Save; the last address frame is
    /// cleared instead; a removed primary passes its mark to the first frame of its type.
    void RemoveContactFrame(TContactKind AKind, TfraContactBase *AFrame);
    /// Adds a new contact of the type (primary when the entity has none of that type yet), focused.
    void AddContact(TContactKind AKind, int AType);
    /// Makes the frame the only primary of its kind and type.
    void MakePrimary(TContactKind AKind, TfraContactBase *AFrame);
    /// Writes the entity and link (descendants), the removed contacts, then every contact frame from the
    /// last to the first (empty frames are deleted and removed). True.
    bool Save();

    /// The change handler of the contact tables (and of the rows sent for Init).
    void HandleContactTransaction(const TDBC_MonitorTransaction &ATransaction);

    const QList<TfraContactBase *> &ContactFrames(TContactKind AKind) const { return FKinds[AKind].Frames; }
    int ContactsPerRow(TContactKind AKind) const { return FKinds[AKind].PerRow; }
    /// The "New Item" button of phones, e-mail and web addresses; shown while the kind has no frame.
    QToolButton *NewItemButton(TContactKind AKind) const { return FKinds[AKind].NewItem; }
    TBarSubItem *AddMenu(TContactKind AKind) const { return FKinds[AKind].AddMenu; }
    QGroupBox *CustomFieldsGroup() const { return lgCustomFields; }
    TComboBoxEdit *LinkTypeComboBox() const { return cbxLinkType; }
    TComboBoxView_OrgLinkType *LinkTypeView() const { return v_cbxOrgLinkType; }

protected:
    /// Binds the frame to the entity of the client: loads its contacts (or, for a new entity, one empty
    /// primary home address when asked), the custom fields and the relationship-type list.
    void Init(TInputControlManager *AInputControlManager, const TDBC_OrgEntityInfo &AEntityInfo, qint64 ACustomerID,
        int AWidth, bool ACreateEmptyAddress, TChangeEvent AOnChange);
    /// Stores the new entity's info and hands it to every contact frame.
    void SetEntityInfo(const TDBC_OrgEntityInfo &AEntityInfo);
    /// Shows the link's type and dates; nothing without a link.
    void LoadLink(const TDBC_OrgLinkBaseRecord *ALink);
    virtual void SaveEntity() { }
    void UpdateCustomFieldsGroup();
    /// The relationship type's text and the name joined with ": " (no separator when either is empty).
    QString LinkedName(qint64 ALinkTypeID, const QString &AName) const;
    /// A text edit of the data group whose changes reach AOnChange.
    QLineEdit *AddDataEdit(const QString &AName, int AWidth, void (TfraCustomerBase::*AOnChange)(QObject *));
    /// The caption above the control in the data group's grid.
    void PlaceData(const QString &ACaption, QWidget *AControl, int ARow, int AColumn, int ASpan = 1);
    /// The saving of a descendant's entity and link, when modified: AUpdateStored rewrites the stored
    /// entity (false when it is not cached), else ACreate inserts it and the frame takes its id with
    /// AKind; then the cached link is rewritten, or a new one made with ACreateLink.
    using TCreateLink = qint64 (*)(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
    void SaveEntityAndLink(const std::function<bool()> &AUpdateStored, const std::function<qint64()> &ACreate,
        TDBC_OrgEntityKind AKind, TDBC_CacheBase &ALinks, TCreateLink ACreateLink);

    TDBC_Factory *FDBC_Factory;
    TInputControlManager *FInputControlManager = nullptr;
    bool FIsInitialized = false;
    bool FIsModified = false;
    qint64 FLinkID = 0;
    qint64 FLinkTypeID = 0;
    qint64 FCustomerID = 0;
    TDBC_OrgEntityInfo FEntityInfo;
    TChangeEvent FOnChange;
    QGridLayout *lgData;

private:
    struct TKind {
        QGroupBox *Group = nullptr;
        QGridLayout *Layout = nullptr;
        QList<TfraContactBase *> Frames;
        TStdUniqueIdList ForDeleting {4, true};
        int PerRow = 1;
        int Counter = 0;
        QToolButton *NewItem = nullptr;
        TBarSubItem *AddMenu = nullptr;
    };

    TfraContactBase *NewContactFrame(TContactKind AKind);
    /// The frame showing the contact id, or none.
    TfraContactBase *FindFrame(TContactKind AKind, qint64 AID) const;
    /// Takes the frame out (the last address frame is cleared instead); with AByUser the stored row is
    /// queued for deletion and a removed primary passes on.
    void DropFrame(TContactKind AKind, TfraContactBase *AFrame, bool AByUser);
    void Relayout(TContactKind AKind);
    bool HasFrameOfType(TContactKind AKind, int AType) const;
    /// A detached row of the kind for the entity, of the type, primary or not.
    std::unique_ptr<TDBC_OrgContactRecord> NewContactRecord(TContactKind AKind, int AType, bool AIsPrimary) const;
    /// The cached row of the kind's id, deleted on the pool; nothing when not cached.
    void DeleteStoredContact(TContactKind AKind, qint64 AID);
    QDateEdit *NewDateEdit(const QString &AName);

    TKind FKinds[4];
    TBarManager *bmCustomerBase;
    TComboBoxEdit *cbxLinkType;
    TComboBoxView_OrgLinkType *v_cbxOrgLinkType = nullptr;
    QDateEdit *deLinkValidityFromDate;
    QDateEdit *deLinkValidityToDate;
    QGroupBox *lgCustomFields;
    TfraCustomFields *fraCustomFields;
};

/// A person linked to the client: names, SSN, birth date, salutation and preferred language.
class TfraCustomerPerson : public TfraCustomerBase
{
    Q_OBJECT

public:
    TfraCustomerPerson(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    ~TfraCustomerPerson() override;

    TDBC_OrgEntityLinkKind GetEntityLinkKind() const override { return elkClientPerson; }
    TCustomFieldEntityType GetCustomFieldEntityType() const override { return enPersons; }
    /// APerson's ID 0 stands for a person not saved yet; ALink may be none.
    void Init(TInputControlManager *AInputControlManager, qint64 ACustomerID, const TDBC_OrgPersonRecord &APerson,
        const TDBC_OrgLinkBaseRecord *ALink, int AWidth, bool ACreateEmptyAddress, TChangeEvent AOnChange);
    void LoadPerson(const TDBC_OrgPersonRecord &APerson);
    /// False, with the salutation focused and the error shown, when a custom salutation is empty.
    bool Validate();
    /// The salutation follows the chosen kind, then the base's change handling.
    void PersonChange(QObject *ASender);
    /// The relationship type's text and the name: of the values, or of the frame.
    QString GetName(qint64 ALinkTypeID, const QString &AFirstName, const QString &ALastName) const;
    QString GetName() const;

    QLineEdit *edtPrefix;
    QLineEdit *edtFirstName;
    QLineEdit *edtMiddleName;
    QLineEdit *edtLastName;
    QLineEdit *edtSuffix;
    QLineEdit *edtSSN;
    QDateEdit *deBirthDate;
    QLineEdit *edtSalutation;
    TComboBoxEdit *cbxSalutationType;
    QLineEdit *edtPreferredLanguage;
    TComboBoxView_PersonSalutationType *SalutationView() const { return v_cbxSalutationType; }

protected:
    void SaveEntity() override;

private:
    TComboBoxView_PersonSalutationType *v_cbxSalutationType = nullptr;
};

/// A company linked to the client: name, EIN and preferred language.
class TfraCustomerCompany : public TfraCustomerBase
{
    Q_OBJECT

public:
    TfraCustomerCompany(QWidget *AOwner, TDBC_Factory *ADBC_Factory);

    TDBC_OrgEntityLinkKind GetEntityLinkKind() const override { return elkClientCompany; }
    TCustomFieldEntityType GetCustomFieldEntityType() const override { return enCompanies; }
    void Init(TInputControlManager *AInputControlManager, qint64 ACustomerID, const TDBC_OrgCompanyRecord &ACompany,
        const TDBC_OrgLinkBaseRecord *ALink, int AWidth, bool ACreateEmptyAddress, TChangeEvent AOnChange);
    void LoadCompany(const TDBC_OrgCompanyRecord &ACompany);
    QString GetName(qint64 ALinkTypeID, const QString &AName) const;
    QString GetName() const;

    QLineEdit *edtName;
    QLineEdit *edtEIN;
    QLineEdit *edtPreferredLanguage;

protected:
    void SaveEntity() override;
};

} // namespace bcv
