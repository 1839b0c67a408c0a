/*
 * Implements the small editor frames for one contact of an organisation entity: a postal address,
 * phone number, email or URL-like contact. The base class owns the type button with its popup
 * menu, the modified flag and the save logic; the derived classes supply the editors, names, icons
 * and record calls. Init or InitFromRecord sets the type, state and callbacks, Load fills the
 * editors without counting that as a change, and later edits pass through AllChange to the owner.
 * Save then writes a modified contact, updating the cached row or creating a new one. The menu
 * commands are passed to the owner's callbacks.
 */
#include "gui/orglinks/FrameContactBase.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/orglinks/ClassVDCG_Address.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/InputEditors.h"
#include "records/CachedRecordHelpers.h"
#include "records/organisation/ClassDBC_OrgBaseContact.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace bcv {

namespace {

/// The names and icons of one kind of contact, by type ordinal.
struct TContactKinds {
    // Both lists are indexed by the type ordinal and must stay in step, also with the enumeration
    // that the create and update calls cast FType to. Entry 0 is the unknown kind.
    QStringList Names;
    QList<int> Icons;

    // An ordinal outside the list gives an empty name, as QStringList::value does not fail.
    QString Name(int AType) const { return Names.value(AType); }
    int Icon(int AType, bool APrimary) const
    {
        // The image of the primary variant directly follows the normal one: a home address (type
        // 1) has 261, and 262 when primary. The unknown type 0 gives -2, or -1 when primary, and
        // an ordinal outside the list gives -1.
        return AType >= 0 && AType < Icons.size() ? Icons[AType] + (APrimary ? 1 : 0) : -1;
    }
};

const TContactKinds &AddressKinds()
{
    static const TContactKinds kinds {{"Unknown address", "Home address", "Work address", "PO box address",
                                          "Foreign work address", "Foreign home address", "Other address"},
        {-2, 261, 263, 265, 267, 269, 271}};
    return kinds;
}

const TContactKinds &PhoneKinds()
{
    static const TContactKinds kinds {
        {"Unknown phone number", "Cell phone number", "Home phone number", "Work phone number", "Evening phone number",
            "Fax number", "Other phone number"},
        {-2, 273, 275, 277, 279, 281, 283}};
    return kinds;
}

const TContactKinds &EmailKinds()
{
    static const TContactKinds kinds {
        {"Unknown email", "Personal email", "Work email", "Group email", "Other email"}, {-2, 285, 287, 289, 291}};
    return kinds;
}

const TContactKinds &UrlKinds()
{
    static const TContactKinds kinds = [] {
        TContactKinds k {{"Unknown contact", "Skype contact", "ICQ contact", "Tencent QQ contact", "Jabber contact",
                             "GTalk contact", "IRC contact", "MSN contact", "Yahoo contact", "Twitter contact",
                             "Facebook contact", "LinkedIn contact", "GPlus contact", "Other contact", "Web Site"},
            {-2}};
        // The icons go up in steps of two to leave room for the primary variants: type 1 gets 293,
        // type 2 gets 295, and the last, type 14, gets 319. A new name at the end extends the
        // range by itself, so its two images must exist.
        for (int type = 1; type < k.Names.size(); ++type)
            k.Icons << 293 + 2 * (type - 1);
        return k;
    }();
    return kinds;
}

const QStringList &MailingPreferences()
{
    // The position in this list is the number stored with an address, so reordering the entries
    // would change the meaning of existing records.
    static const QStringList items {QStringLiteral("Send all mails to this address except email campaign"),
        QStringLiteral("Send all mails to this address"), QStringLiteral("Do not send any mails to this address")};
    return items;
}

/// The cached row of the controller C as a copy of class R, updated by AUpdate; false when not cached.
template<class C, class R, class F> bool UpdateCached(TDBC_Factory *ADBC_Factory, qint64 AID, const F &AUpdate)
{
    // The update works on a copy and leaves the cached row itself alone. False is not an error:
    // Save answers it by creating the contact anew.
    std::unique_ptr<R> row = CopyOfCachedRecord<R>(*ADBC_Factory->GetDBC<C>(), AID);
    if (!row)
        return false;
    AUpdate(*row);
    return true;
}

} // namespace

// ---- The base

TfraContactBase::TfraContactBase(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : QWidget(AOwner), FDBC_Factory(ADBC_Factory)
{
    auto *lcBase = new QHBoxLayout(this);
    lcBase->setContentsMargins(0, 0, 0, 0);
    btnBase = new QToolButton(this);
    btnBase->setObjectName(QStringLiteral("btnBase"));
    lcBase->addWidget(btnBase, 0, Qt::AlignTop);
    lgData = new QGridLayout;
    lcBase->addLayout(lgData, 1);

    bmBase = new TBarManager(this);
    barpmBase = new TBarSubItem(bmBase);
    barbIsPrimary = new TBarButton(bmBase);
    barbIsPrimary->SetCaption(QStringLiteral("IsPrimary"));
    // Stays empty here. The concrete class fills it through CreateBarButtons once its own type
    // names can be reached.
    barsiAdd = new TBarSubItem(bmBase);
    barsiAdd->SetCaption(QStringLiteral("Add"));
    barbDelete = new TBarButton(bmBase);
    barbDelete->SetCaption(QStringLiteral("Delete"));
    barpmBase->ItemLinks().Add(barbIsPrimary);
    barpmBase->ItemLinks().Add(barsiAdd);
    barpmBase->ItemLinks().Add(barbDelete);
    barpmBase->SetOnPopup(TNotifyEventHandler::Create(this, [this](QObject *) { PreparePopup(); }));
    // The command just reports to the owner; FIsPrimary does not change until the owner calls
    // SetIsPrimary. An unset callback makes the click do nothing.
    barbIsPrimary->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) {
        if (FOnPrimary)
            FOnPrimary(this);
    }));
    barbDelete->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) {
        if (FOnDelete)
            FOnDelete(this);
    }));
    connect(btnBase, &QToolButton::clicked, this, [this] { barpmBase->Popup(); });
}

TfraContactBase::~TfraContactBase() = default;

int TfraContactBase::GetTypeImageIndex() const
{
    return -1;
}

QString TfraContactBase::GetTypeName() const
{
    return QString();
}

// Adds one "Add" entry per type, borrowing FType so that the virtual name and icon methods answer
// for each type in turn. It must be called from the constructor of the class that overrides them:
// in the base constructor the calls would reach the base versions, giving an empty name and -1.
// Type 0 is skipped, so the 7 address names make 6 entries.
void TfraContactBase::CreateBarButtons(int ATypeCount)
{
    const int type = FType;
    const bool primary = FIsPrimary;
    // The menu shows the non-primary icons; the frame's own type and primary state are put back
    // after the loop.
    FIsPrimary = false;
    for (int t = 1; t < ATypeCount; ++t) {
        FType = t;
        auto *button = new TBarButton(bmBase);
        button->SetCaption(GetTypeName());
        button->SetImageIndex(GetTypeImageIndex());
        button->SetTag(t);
        // The owner receives the button and not the frame, because the button's tag carries the
        // type to add.
        button->SetOnClick(TNotifyEventHandler::Create(this, [this, button](QObject *) {
            if (FOnAdd)
                FOnAdd(button);
        }));
        barsiAdd->ItemLinks().Add(button);
    }
    FType = type;
    FIsPrimary = primary;
}

void TfraContactBase::Init(const TDBC_OrgEntityInfo &AEntityInfo, bool AIsPrimary, TContactEvent AOnPrimary,
    TContactEvent AOnDelete, TContactEvent AOnAdd, TContactEvent AOnChange, bool AIsModified, qint64 AID)
{
    // While this flag is false, AllChange ignores edits. Load sets it again when the editors are
    // filled.
    FIsInitialized = false;
    FID = AID;
    FEntityInfo = AEntityInfo;
    // The name comes from FType, so the type has to be set before Init; InitFromRecord does this
    // first.
    FEntityName = GetTypeName();
    FIsPrimary = AIsPrimary;
    FIsModified = AIsModified;
    FOnPrimary = std::move(AOnPrimary);
    FOnDelete = std::move(AOnDelete);
    FOnAdd = std::move(AOnAdd);
    FOnChange = std::move(AOnChange);
    RefreshButtonImage();
}

void TfraContactBase::InitFromRecord(const TDBC_OrgContactRecord &ARecord, bool AIsModified, TContactEvent AOnPrimary,
    TContactEvent AOnDelete, TContactEvent AOnAdd, TContactEvent AOnChange)
{
    FType = ARecord.GetContactType();
    TfraContactBase::Init(ARecord.GetEntityInfo(), ARecord.GetIsPrimary(), std::move(AOnPrimary), std::move(AOnDelete),
        std::move(AOnAdd), std::move(AOnChange), AIsModified, ARecord.GetID());
    Load(ARecord);
}

// Filling the editors fires their change signals, and with FIsInitialized false AllChange drops
// them. Loading thus neither sets the modified flag nor calls the owner; a modified flag given to
// Init survives it.
void TfraContactBase::Load(const TDBC_OrgContactRecord &ARecord)
{
    FIsInitialized = false;
    try {
        SetIsPrimary(ARecord.GetIsPrimary(), false);
        LoadValues(ARecord);
    } catch (...) {
        // Also restored on failure, otherwise later edits would go unnoticed and Save would skip
        // them.
        FIsInitialized = true;
        throw;
    }
    FIsInitialized = true;
}

void TfraContactBase::SetIsPrimary(bool AValue, bool AChangeIsModified)
{
    // The flag can be raised here but not lowered: switching from false to true and back to false
    // leaves the contact modified. The owner's change callback is not called.
    if (AChangeIsModified && !FIsModified)
        FIsModified = AValue != FIsPrimary;
    FIsPrimary = AValue;
    RefreshButtonImage();
}

// Does not mark the contact as modified. The entity is used when a contact is created; updates of
// an existing row do not pass it on.
void TfraContactBase::SetEntityInfo(const TDBC_OrgEntityInfo &AEntityInfo)
{
    if (!FEntityInfo.Equals(AEntityInfo))
        FEntityInfo = AEntityInfo;
}

void TfraContactBase::RefreshButtonImage()
{
    FButtonImageIndex = GetTypeImageIndex();
    // Without an image list the button keeps its present icon, and just the tooltip is renewed.
    if (TImageList *images = bmBase->Images())
        btnBase->setIcon(images->GetIcon(FButtonImageIndex));
    btnBase->setToolTip(FEntityName);
}

// Runs at each popup because the primary state may have changed since the last one. A primary
// contact cannot be demoted from the menu, as the command is then disabled.
void TfraContactBase::PreparePopup()
{
    barbIsPrimary->SetCaption(FIsPrimary ? QStringLiteral("This is a primary ") + FEntityName
                                         : QStringLiteral("Make this a primary ") + FEntityName);
    barbIsPrimary->SetEnabled(!FIsPrimary);
    barbDelete->SetCaption(QStringLiteral("Delete this ") + FEntityName);
}

void TfraContactBase::AllChange(QObject *ASender)
{
    if (!FIsInitialized)
        return;
    FIsModified = true;
    if (FOnChange)
        FOnChange(ASender);
}

// The edit is wired to AllChange but not placed; the caller puts it into the layout.
QLineEdit *TfraContactBase::AddValueEdit(const QString &AName)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(AName);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { AllChange(edit); });
    return edit;
}

bool TfraContactBase::Save()
{
    // The flag is cleared before writing, so an edit that arrives during the write sets it again
    // and is kept for the next Save. False means there was nothing to write.
    if (!std::exchange(FIsModified, false))
        return false;
    try {
        // An id of 0 marks a contact without a record and leads straight to creation. With id 12
        // the cached row is updated; if row 12 is not cached, a contact is created and FID takes
        // the new id.
        if (FID == 0 || !UpdateContact())
            FID = CreateContact();
    } catch (...) {
        // Marked as modified again so that the caller can retry the save.
        FIsModified = true;
        throw;
    }
    return true;
}

// ---- Addresses

TfraContactMailAddress::TfraContactMailAddress(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraContactBase(AOwner, ADBC_Factory)
{
    // Each logical row takes two grid rows, the label above its control: row 3 with city, state
    // and ZIP fills grid rows 6 and 7.
    const auto caption = [this](const QString &AText, int ARow, int AColumn, QWidget *AControl, int ASpan = 1) {
        lgData->addWidget(new QLabel(AText, this), ARow * 2, AColumn, 1, ASpan);
        lgData->addWidget(AControl, ARow * 2 + 1, AColumn, 1, ASpan);
    };
    const auto combo = [this](const QString &AName, const QStringList &AItems, bool AEditable) {
        auto *box = new TComboBoxEdit(this);
        box->setObjectName(AName);
        box->setEditable(AEditable);
        box->setMaxVisibleItems(13);
        box->addItems(AItems);
        // QComboBox selects the first item when an empty box is filled; this undoes it. The signal
        // is connected afterwards, so the filling is not reported.
        box->setCurrentIndex(-1);
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { AllChange(box); });
        return box;
    };
    edtAddressLine1 = AddValueEdit(QStringLiteral("edtAddressLine1"));
    edtAddressLine2 = AddValueEdit(QStringLiteral("edtAddressLine2"));
    edtAddressLine3 = AddValueEdit(QStringLiteral("edtAddressLine3"));
    edtAddressCity = AddValueEdit(QStringLiteral("edtAddressCity"));
    cbxAddressState = combo(QStringLiteral("cbxAddressState"), AddressStateCodes(), true);
    edtAddressZIP = AddValueEdit(QStringLiteral("edtAddressZIP"));
    cbxAddressCountry = combo(QStringLiteral("cbxAddressCountry"), AddressCountryNames(), true);
    cbxAddressCountry->setEditText(QStringLiteral("USA"));
    cbxMailingPreferences = combo(QStringLiteral("cbxMailingPreferences"), MailingPreferences(), false);
    cbxMailingPreferences->setCurrentIndex(0);
    caption(QStringLiteral("Address line 1:"), 0, 0, edtAddressLine1, 3);
    caption(QStringLiteral("Address line 2:"), 1, 0, edtAddressLine2, 3);
    caption(QStringLiteral("Address line 3:"), 2, 0, edtAddressLine3, 3);
    caption(QStringLiteral("City:"), 3, 0, edtAddressCity);
    caption(QStringLiteral("State:"), 3, 1, cbxAddressState);
    caption(QStringLiteral("ZIP:"), 3, 2, edtAddressZIP);
    caption(QStringLiteral("Country:"), 4, 0, cbxAddressCountry);
    caption(QStringLiteral("Mailing preferences:"), 4, 1, cbxMailingPreferences, 2);
    CreateBarButtons(int(AddressKinds().Names.size()));
}

int TfraContactMailAddress::GetTypeImageIndex() const
{
    return AddressKinds().Icon(FType, FIsPrimary);
}

QString TfraContactMailAddress::GetTypeName() const
{
    return AddressKinds().Name(FType);
}

bool TfraContactMailAddress::IsValueEmpty() const
{
    // The mailing preference is left out, since a choice there does not make an address. Texts of
    // blanks alone count as empty.
    for (const QString &text :
        {edtAddressLine1->text(), edtAddressLine2->text(), edtAddressLine3->text(), edtAddressCity->text(),
            cbxAddressState->currentText(), edtAddressZIP->text(), cbxAddressCountry->currentText()})
        if (!Trim(text).isEmpty())
            return false;
    return true;
}

void TfraContactMailAddress::ClearValues()
{
    for (QLineEdit *edit : {edtAddressLine1, edtAddressLine2, edtAddressLine3, edtAddressCity, edtAddressZIP})
        edit->clear();
    cbxAddressState->setEditText(QString());
    // The country becomes empty and not "USA" as in a new frame, so that IsValueEmpty answers true
    // afterwards. On an initialised frame the clearing counts as an edit. setEditText needs an
    // editable box, which both of these are.
    cbxAddressCountry->setEditText(QString());
    cbxMailingPreferences->setCurrentIndex(0);
}

void TfraContactMailAddress::SetActiveControl()
{
    edtAddressLine1->setFocus();
}

void TfraContactMailAddress::Init(const TDBC_OrgContactRecord &ARecord, bool AIsModified, TContactEvent AOnPrimary,
    TContactEvent AOnDelete, TContactEvent AOnAdd, TContactEvent AOnChange)
{
    InitFromRecord(
        ARecord, AIsModified, std::move(AOnPrimary), std::move(AOnDelete), std::move(AOnAdd), std::move(AOnChange));
}

void TfraContactMailAddress::LoadValues(const TDBC_OrgContactRecord &ARecord)
{
    // The cast is unchecked, so the record must come from the addresses controller; the column
    // indexes are taken from it.
    const auto &a = *static_cast<const TDBC_OrgAddresses *>(ARecord.ParentDBC());
    edtAddressLine1->setText(ARecord.GetStringByIndex(a.IDX_LINE1));
    edtAddressLine2->setText(ARecord.GetStringByIndex(a.IDX_LINE2));
    edtAddressLine3->setText(ARecord.GetStringByIndex(a.IDX_LINE3));
    edtAddressCity->setText(ARecord.GetStringByIndex(a.IDX_CITY));
    cbxAddressState->setEditText(ARecord.GetStringByIndex(a.IDX_STATE));
    edtAddressZIP->setText(ARecord.GetStringByIndex(a.IDX_ZIPCODE));
    cbxAddressCountry->setEditText(ARecord.GetStringByIndex(a.IDX_COUNTRY));
    cbxMailingPreferences->setCurrentIndex(int(ARecord.GetIdOrZeroByIndex(a.IDX_MAIL_PREFERENCES)));
}

namespace {

// Shared by creation and update, so both write the same trimmed fields.
TDBC_OrgAddressRecord::TAddressValues AddressValues(const TfraContactMailAddress &AFrame)
{
    TDBC_OrgAddressRecord::TAddressValues values;
    values.TypeAddress = TMailAddressType(AFrame.GetType());
    values.Line1 = Trim(AFrame.edtAddressLine1->text());
    values.Line2 = Trim(AFrame.edtAddressLine2->text());
    values.Line3 = Trim(AFrame.edtAddressLine3->text());
    values.City = Trim(AFrame.edtAddressCity->text());
    values.State = Trim(AFrame.cbxAddressState->currentText());
    values.ZIPCode = Trim(AFrame.edtAddressZIP->text());
    values.Country = Trim(AFrame.cbxAddressCountry->currentText());
    // A box without a selection has index -1, which is stored as 0, the first preference.
    values.MailPreferences = std::max(0, AFrame.cbxMailingPreferences->currentIndex());
    values.IsPrimary = AFrame.GetIsPrimary();
    return values;
}

} // namespace

qint64 TfraContactMailAddress::CreateContact()
{
    return TDBC_OrgAddressRecord::CreateNewAddress(FDBC_Factory, FEntityInfo, AddressValues(*this), this);
}

bool TfraContactMailAddress::UpdateContact()
{
    return UpdateCached<TDBC_OrgAddresses, TDBC_OrgAddressRecord>(
        FDBC_Factory, FID, [this](TDBC_OrgAddressRecord &ARow) { ARow.Update(AddressValues(*this), this); });
}

// ---- One value

TfraContactValue::TfraContactValue(QWidget *AOwner, TDBC_Factory *ADBC_Factory) : TfraContactBase(AOwner, ADBC_Factory)
{
    // No "Add" entries are made at this level, because the type names belong to the concrete
    // classes below.
    edtValue = AddValueEdit(QStringLiteral("edtValue"));
    lgData->addWidget(edtValue, 0, 0);
}

bool TfraContactValue::IsValueEmpty() const
{
    return Value().isEmpty();
}

void TfraContactValue::SetActiveControl()
{
    edtValue->setFocus();
}

void TfraContactValue::Init(const TDBC_OrgContactRecord &ARecord, bool AIsModified, TContactEvent AOnPrimary,
    TContactEvent AOnDelete, TContactEvent AOnAdd, TContactEvent AOnChange)
{
    InitFromRecord(
        ARecord, AIsModified, std::move(AOnPrimary), std::move(AOnDelete), std::move(AOnAdd), std::move(AOnChange));
}

void TfraContactValue::LoadValues(const TDBC_OrgContactRecord &ARecord)
{
    edtValue->setText(ARecord.GetValue());
}

// The create and update calls write this trimmed text, while the editor keeps showing the blanks
// as typed.
QString TfraContactValue::Value() const
{
    return Trim(edtValue->text());
}

TfraContactPhone::TfraContactPhone(QWidget *AOwner, TDBC_Factory *ADBC_Factory) : TfraContactValue(AOwner, ADBC_Factory)
{
    // Called here and not in TfraContactValue, so that the virtual calls reach the phone names and
    // icons.
    CreateBarButtons(int(PhoneKinds().Names.size()));
}

int TfraContactPhone::GetTypeImageIndex() const
{
    return PhoneKinds().Icon(FType, FIsPrimary);
}

QString TfraContactPhone::GetTypeName() const
{
    return PhoneKinds().Name(FType);
}

qint64 TfraContactPhone::CreateContact()
{
    return TDBC_OrgPhoneRecord::CreateNewPhone(FDBC_Factory, FEntityInfo, TPhoneType(FType), Value(), FIsPrimary, this);
}

bool TfraContactPhone::UpdateContact()
{
    // The editor is read inside the callback, thus not before the cached row has been found.
    return UpdateCached<TDBC_OrgPhones, TDBC_OrgPhoneRecord>(FDBC_Factory, FID,
        [this](TDBC_OrgPhoneRecord &ARow) { ARow.Update(TPhoneType(FType), Value(), FIsPrimary, this); });
}

TfraContactEmailAddress::TfraContactEmailAddress(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraContactValue(AOwner, ADBC_Factory)
{
    CreateBarButtons(int(EmailKinds().Names.size()));
}

int TfraContactEmailAddress::GetTypeImageIndex() const
{
    return EmailKinds().Icon(FType, FIsPrimary);
}

QString TfraContactEmailAddress::GetTypeName() const
{
    return EmailKinds().Name(FType);
}

qint64 TfraContactEmailAddress::CreateContact()
{
    return TDBC_OrgEmailRecord::CreateNewEmail(
        FDBC_Factory, FEntityInfo, TEMailAddressType(FType), Value(), FIsPrimary, this);
}

bool TfraContactEmailAddress::UpdateContact()
{
    return UpdateCached<TDBC_OrgEmails, TDBC_OrgEmailRecord>(FDBC_Factory, FID,
        [this](TDBC_OrgEmailRecord &ARow) { ARow.Update(TEMailAddressType(FType), Value(), FIsPrimary, this); });
}

TfraContactUrl::TfraContactUrl(QWidget *AOwner, TDBC_Factory *ADBC_Factory) : TfraContactValue(AOwner, ADBC_Factory)
{
    CreateBarButtons(int(UrlKinds().Names.size()));
}

int TfraContactUrl::GetTypeImageIndex() const
{
    return UrlKinds().Icon(FType, FIsPrimary);
}

QString TfraContactUrl::GetTypeName() const
{
    return UrlKinds().Name(FType);
}

qint64 TfraContactUrl::CreateContact()
{
    // The ordinal is cast without a range check, so the order of the names in UrlKinds has to
    // follow TContactUrlType.
    return TDBC_OrgUrlRecord::CreateNewUrl(
        FDBC_Factory, FEntityInfo, TContactUrlType(FType), Value(), FIsPrimary, this);
}

bool TfraContactUrl::UpdateContact()
{
    return UpdateCached<TDBC_OrgUrls, TDBC_OrgUrlRecord>(FDBC_Factory, FID,
        [this](TDBC_OrgUrlRecord &ARow) { ARow.Update(TContactUrlType(FType), Value(), FIsPrimary, this); });
}

} // namespace bcv
