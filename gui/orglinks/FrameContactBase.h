// The frames of one contact of an organisation entity: a drop-down button with the contact kind's icon
// and menu (primary, add another kind, delete) beside the value controls, loaded from a contact row and
// written back to it.
#pragma once

#include "datacache/ClassDBC_OrgEntityKind.h"

#include <QWidget>
#include <functional>

class QGridLayout;
class QLineEdit;
class QToolButton;

namespace bcv {

class TBarButton;
class TBarManager;
class TBarSubItem;
class TComboBoxEdit;
class TDBC_Factory;
class TDBC_OrgContactRecord;

/// Main thread. The factory is borrowed and must outlive the frame; the owner (the entity's editor)
/// owns the frame. Writes run their SQL on the main thread with the frame as broadcaster; a failed write
/// passes on and leaves the frame modified.
class TfraContactBase : public QWidget
{
    Q_OBJECT

public:
    /// An owner's handler: the sender is the frame, the changed control or the clicked add button (whose
    /// tag is the kind to add).
    using TContactEvent = std::function<void(QObject *ASender)>;

    TfraContactBase(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    ~TfraContactBase() override;

    /// Icon of the contact's kind in the small toolbar images; primary adds 1. -1 in the base.
    virtual int GetTypeImageIndex() const;
    /// Name of the contact's kind ("Home address"); empty in the base.
    virtual QString GetTypeName() const;
    virtual bool IsValueEmpty() const { return true; }
    virtual void ClearValues() { }
    /// Binds the frame to a stored contact (AID) or a new one (0) of the entity and takes the handlers.
    void Init(const TDBC_OrgEntityInfo &AEntityInfo, bool AIsPrimary, TContactEvent AOnPrimary, TContactEvent AOnDelete,
        TContactEvent AOnAdd, TContactEvent AOnChange, bool AIsModified, qint64 AID);
    /// Focuses the first value control.
    virtual void SetActiveControl() { }
    /// Writes a modified frame (creating the row the first time or when it left the cache); answers whether
    /// it wrote. The modified mark is cleared first.
    bool Save();

    qint64 GetID() const { return FID; }
    bool GetIsPrimary() const { return FIsPrimary; }
    /// With AChangeIsModified on a frame not yet modified, the frame becomes modified when the value
    /// changes; the button's icon follows.
    void SetIsPrimary(bool AValue, bool AChangeIsModified);
    const TDBC_OrgEntityInfo &GetEntityInfo() const { return FEntityInfo; }
    /// Ignored when equal.
    void SetEntityInfo(const TDBC_OrgEntityInfo &AEntityInfo);
    int GetType() const { return FType; }
    bool IsEmpty() const { return IsValueEmpty(); }
    void Clear() { ClearValues(); }
    bool IsModified() const { return FIsModified; }
    const QString &EntityName() const { return FEntityName; }

    QToolButton *KindButton() const { return btnBase; }
    int KindButtonImageIndex() const { return FButtonImageIndex; }
    TBarSubItem *ButtonMenu() const { return barpmBase; }
    TBarButton *PrimaryItem() const { return barbIsPrimary; }
    TBarSubItem *AddMenu() const { return barsiAdd; }
    TBarButton *DeleteItem() const { return barbDelete; }
    /// Fills the button menu's texts as when it opens.
    void PreparePopup();
    /// Fills the primary mark and the value controls from the row; change events are not passed on
    /// meanwhile, and the modified mark stays.
    void Load(const TDBC_OrgContactRecord &ARecord);

protected:
    /// One add button per kind but the first (the unknown one): caption, icon and tag of each.
    void CreateBarButtons(int ATypeCount);
    /// Sets FType, the id, the primary mark and the entity from the row, then Init and Load.
    void InitFromRecord(const TDBC_OrgContactRecord &ARecord, bool AIsModified, TContactEvent AOnPrimary,
        TContactEvent AOnDelete, TContactEvent AOnAdd, TContactEvent AOnChange);
    virtual void LoadValues(const TDBC_OrgContactRecord &ARecord) = 0;
    /// Inserts the contact with the frame's values and answers its id.
    virtual qint64 CreateContact() = 0;
    /// Updates the cached row of FID with the frame's values; false when it is not cached.
    virtual bool UpdateContact() = 0;
    /// The value controls' change handler: passed on, and the frame marked modified, once loaded.
    void AllChange(QObject *ASender);
    /// A line edit in the data area whose changes reach AllChange.
    QLineEdit *AddValueEdit(const QString &AName);

    TDBC_Factory *FDBC_Factory;
    qint64 FID = 0;
    TDBC_OrgEntityInfo FEntityInfo;
    QString FEntityName;
    int FType = 0;
    bool FIsPrimary = false;
    bool FIsModified = false;
    bool FIsInitialized = false;
    TContactEvent FOnAdd;
    TContactEvent FOnDelete;
    TContactEvent FOnPrimary;
    TContactEvent FOnChange;
    QGridLayout *lgData;

private:
    void RefreshButtonImage();

    QToolButton *btnBase;
    int FButtonImageIndex = -1;
    TBarManager *bmBase;
    TBarSubItem *barpmBase;
    TBarButton *barbIsPrimary;
    TBarSubItem *barsiAdd;
    TBarButton *barbDelete;
};

/// A postal address: three lines, city, state, ZIP, country and the mailing preference.
class TfraContactMailAddress : public TfraContactBase
{
    Q_OBJECT

public:
    TfraContactMailAddress(QWidget *AOwner, TDBC_Factory *ADBC_Factory);

    int GetTypeImageIndex() const override;
    QString GetTypeName() const override;
    /// All seven texts blank; the mailing preference does not count.
    bool IsValueEmpty() const override;
    void ClearValues() override;
    void SetActiveControl() override;
    void Init(const TDBC_OrgContactRecord &ARecord, bool AIsModified, TContactEvent AOnPrimary, TContactEvent AOnDelete,
        TContactEvent AOnAdd, TContactEvent AOnChange);

    QLineEdit *edtAddressLine1;
    QLineEdit *edtAddressLine2;
    QLineEdit *edtAddressLine3;
    QLineEdit *edtAddressCity;
    TComboBoxEdit *cbxAddressState;
    QLineEdit *edtAddressZIP;
    TComboBoxEdit *cbxAddressCountry;
    TComboBoxEdit *cbxMailingPreferences;

protected:
    void LoadValues(const TDBC_OrgContactRecord &ARecord) override;
    qint64 CreateContact() override;
    bool UpdateContact() override;
};

/// A phone number, e-mail address or web / messenger address: one value edit.
class TfraContactValue : public TfraContactBase
{
    Q_OBJECT

public:
    TfraContactValue(QWidget *AOwner, TDBC_Factory *ADBC_Factory);

    bool IsValueEmpty() const override;
    void SetActiveControl() override;
    void Init(const TDBC_OrgContactRecord &ARecord, bool AIsModified, TContactEvent AOnPrimary, TContactEvent AOnDelete,
        TContactEvent AOnAdd, TContactEvent AOnChange);

    QLineEdit *edtValue;

protected:
    void LoadValues(const TDBC_OrgContactRecord &ARecord) override;
    QString Value() const;
};

class TfraContactPhone : public TfraContactValue
{
    Q_OBJECT

public:
    TfraContactPhone(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    int GetTypeImageIndex() const override;
    QString GetTypeName() const override;

protected:
    qint64 CreateContact() override;
    bool UpdateContact() override;
};

class TfraContactEmailAddress : public TfraContactValue
{
    Q_OBJECT

public:
    TfraContactEmailAddress(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    int GetTypeImageIndex() const override;
    QString GetTypeName() const override;

protected:
    qint64 CreateContact() override;
    bool UpdateContact() override;
};

class TfraContactUrl : public TfraContactValue
{
    Q_OBJECT

public:
    TfraContactUrl(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    int GetTypeImageIndex() const override;
    QString GetTypeName() const override;

protected:
    qint64 CreateContact() override;
    bool UpdateContact() override;
};

} // namespace bcv
