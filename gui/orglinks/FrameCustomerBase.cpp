/*
 * Shows and edits a person or company related to a client, with the relationship itself and the
 * entity's addresses, phones, e-mails and URLs, one frame per contact. Init sets the row
 * capacities and asks the contact caches for the stored rows, which HandleContactTransaction turns
 * into frames; the same handler follows later inserts, updates and deletes. Fields are filled with
 * FIsInitialized off, so loading does not count as editing. FIsModified covers the entity and link
 * fields only, as each contact frame keeps its own mark. Save writes the entity and link first,
 * because new contacts need the entity's id, and then deletes, writes or drops the contacts.
 */
#include "gui/orglinks/FrameCustomerBase.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/InputControlManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/customfields/FrameCustomFields.h"
#include "gui/orglinks/ClassVDC_OrgLinkType.h"
#include "gui/orglinks/ClassVDC_Person.h"
#include "gui/orglinks/FrameContactBase.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"
#include "records/CachedRecordHelpers.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "records/organisation/ClassDBC_OrgBaseContact.h"
#include "records/organisation/ClassDBC_OrgLinkClients.h"
#include "records/organisation/ClassDBC_OrgPerson.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

/// The layout's margins taken from the width before the row capacities are counted.
constexpr int kRootItemsAreaOffsetHorz = 10;
constexpr int kItemOffset = 10;

/// Display rank of each contact type by kind (smaller first).
const QList<int> &Ranks(TfraCustomerBase::TContactKind AKind)
{
    // The index is the contact type and the value its rank, so type 2 (rank 1) comes first among
    // addresses and type 0 (rank 7) last.
    static const QList<int> address {7, 2, 1, 3, 5, 6, 4};
    static const QList<int> phone {7, 2, 3, 1, 4, 5, 6};
    static const QList<int> email {5, 2, 1, 3, 4};
    // Built once on first use: type 0 gets rank 14, types 1 to 13 keep their own number, and type
    // 14 gets rank 15. Type 0 therefore sorts after the first thirteen types but before type 14.
    static const QList<int> url = [] {
        QList<int> r {14};
        for (int t = 1; t <= 13; ++t)
            r << t;
        r << 15;
        return r;
    }();
    switch (AKind) {
    case TfraCustomerBase::ckAddress:
        return address;
    case TfraCustomerBase::ckPhone:
        return phone;
    case TfraCustomerBase::ckEmail:
        return email;
    default:
        return url;
    }
}

// A type outside the table gets 99, which is above every listed rank, so an unlisted type sorts to
// the end instead of failing.
int Rank(TfraCustomerBase::TContactKind AKind, int AType)
{
    return Ranks(AKind).value(AType, 99);
}

// Lets the rest of the class treat the four contact tables alike through their common base. The
// reference is to the factory's own cache, so callers must not keep it longer than the factory.
TDBC_OrgContactBase &ContactCache(TDBC_Factory *AFactory, TfraCustomerBase::TContactKind AKind)
{
    switch (AKind) {
    case TfraCustomerBase::ckAddress:
        return *AFactory->GetDBC<TDBC_OrgAddresses>();
    case TfraCustomerBase::ckPhone:
        return *AFactory->GetDBC<TDBC_OrgPhones>();
    case TfraCustomerBase::ckEmail:
        return *AFactory->GetDBC<TDBC_OrgEmails>();
    default:
        return *AFactory->GetDBC<TDBC_OrgUrls>();
    }
}

/// The kind of a contact table's entity type; -1 for any other.
int KindOfEntityType(TDBC_EntityType AType)
{
    switch (AType) {
    case etOrgAddress:
        return TfraCustomerBase::ckAddress;
    case etOrgPhone:
        return TfraCustomerBase::ckPhone;
    case etOrgEmail:
        return TfraCustomerBase::ckEmail;
    case etOrgContactUrl:
        return TfraCustomerBase::ckUrl;
    default:
        return -1;
    }
}

// Stands for "no date" in the date edits, which always hold some date. DateOf and SetDateOf
// translate between it and the value 0 used by the records.
const QDate kEmptyDate(1899, 12, 30);

// An edit showing the empty date gives 0, any other date its TDateTime value.
TDateTime DateOf(const QDateEdit *AEdit)
{
    return AEdit->date() == kEmptyDate ? 0 : QDateToDateTime(AEdit->date());
}

// The reverse of DateOf: 0 puts the edit back on the empty date, which shows as blank.
void SetDateOf(QDateEdit *AEdit, TDateTime AValue)
{
    AEdit->setDate(AValue == 0 ? kEmptyDate : DateTimeToQDate(AValue));
}

} // namespace

// ---- The base

TfraCustomerBase::TfraCustomerBase(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : QWidget(AOwner), FDBC_Factory(ADBC_Factory)
{
    auto *lgBase = new QVBoxLayout(this);
    bmCustomerBase = new TBarManager(this);

    auto *lgLink = new QGroupBox(QStringLiteral("Relationship"), this);
    auto *linkLayout = new QGridLayout(lgLink);
    cbxLinkType = new TComboBoxEdit(lgLink);
    cbxLinkType->setObjectName(QStringLiteral("cbxLinkType"));
    cbxLinkType->setFixedWidth(200);
    deLinkValidityFromDate = NewDateEdit(QStringLiteral("deLinkValidityFromDate"));
    deLinkValidityToDate = NewDateEdit(QStringLiteral("deLinkValidityToDate"));
    linkLayout->addWidget(new QLabel(QStringLiteral("Relation to this client:"), lgLink), 0, 0);
    linkLayout->addWidget(cbxLinkType, 1, 0);
    linkLayout->addWidget(new QLabel(QStringLiteral("Since:"), lgLink), 0, 1);
    linkLayout->addWidget(deLinkValidityFromDate, 1, 1);
    linkLayout->addWidget(new QLabel(QStringLiteral("Until:"), lgLink), 0, 2);
    linkLayout->addWidget(deLinkValidityToDate, 1, 2);
    linkLayout->setColumnStretch(3, 1);
    lgBase->addWidget(lgLink);

    auto *lgDataGroup = new QGroupBox(QStringLiteral("Common"), this);
    lgData = new QGridLayout(lgDataGroup);
    lgBase->addWidget(lgDataGroup);

    const char *const captions[] = {"Addresses", "Phones", "Emails", "Contact Urls"};
    for (int k = ckAddress; k <= ckUrl; ++k) {
        TKind &kind = FKinds[k];
        kind.Group = new QGroupBox(QString::fromLatin1(captions[k]), this);
        kind.Group->setCheckable(false);
        kind.Layout = new QGridLayout(kind.Group);
        // The sample frame exists only to read its add menu and is destroyed at the end of this
        // pass. Captions, icons and tags are therefore copied into buttons owned by this frame's
        // own manager rather than shared.
        lgBase->addWidget(kind.Group);
        // The kinds' add menus: one button per contact type but the unknown one, as the frames list them.
        std::unique_ptr<TfraContactBase> sample(NewContactFrame(TContactKind(k)));
        kind.AddMenu = new TBarSubItem(bmCustomerBase);
        kind.AddMenu->SetCaption(QStringLiteral("Add"));
        for (int i = 0; i < sample->AddMenu()->ItemLinks().Count(); ++i) {
            TBarItem *source = sample->AddMenu()->ItemLinks().Item(i);
            auto *button = new TBarButton(bmCustomerBase);
            button->SetCaption(source->Caption());
            button->SetImageIndex(source->ImageIndex());
            // The tag carries the contact type, which the click handler passes to AddContact.
            button->SetTag(source->Tag());
            button->SetOnClick(TNotifyEventHandler::Create(
                this, [this, k, button](QObject *) { AddContact(TContactKind(k), int(button->Tag())); }));
            kind.AddMenu->ItemLinks().Add(button);
        }
        // Addresses get no "New Item" button because DropFrame never removes the last address
        // frame. NewItem stays unset for them, which is why Relayout tests it.
        if (k != ckAddress) {
            kind.NewItem = new QToolButton(kind.Group);
            kind.NewItem->setText(QStringLiteral("New Item"));
            kind.NewItem->setObjectName(QStringLiteral("btn%1Add")
                                            .arg(k == ckPhone      ? "Phone"
                                                    : k == ckEmail ? "Email"
                                                                   : "Url"));
            // kind refers to an element of the FKinds member, not to a local object, so the
            // captured reference stays valid after the loop has ended.
            connect(kind.NewItem, &QToolButton::clicked, this, [&kind] { kind.AddMenu->Popup(); });
            // Row 0 is kept for this button; Relayout places the contact frames from row 1 on.
            kind.Layout->addWidget(kind.NewItem, 0, 0, Qt::AlignLeft);
        }
    }

    lgCustomFields = new QGroupBox(QStringLiteral("Custom Fields"), this);
    auto *customLayout = new QVBoxLayout(lgCustomFields);
    fraCustomFields = new TfraCustomFields(*FDBC_Factory, lgCustomFields);
    fraCustomFields->setFixedHeight(300);
    customLayout->addWidget(fraCustomFields);
    lgCustomFields->hide();
    lgBase->addWidget(lgCustomFields);
    lgBase->addStretch(1);

    // Only transactions of the four contact tables are wanted; HandleContactTransaction ignores
    // any other entity type as well.
    T128BitMask mask;
    for (TDBC_EntityType type : {etOrgContactUrl, etOrgEmail, etOrgPhone, etOrgAddress})
        mask.Include(int(type));
    FDBC_Factory->Subscribe(TDBC_MonitorListener(this, &TfraCustomerBase::HandleContactTransaction), mask);
}

TfraCustomerBase::~TfraCustomerBase()
{
    // Comes first, so that no further transaction is directed to a frame that is being taken
    // apart.
    FDBC_Factory->Unsubscribe(this);
    // The manager outlives the frame; its views must not call the frame back.
    if (FInputControlManager && v_cbxOrgLinkType)
        FInputControlManager->Delete(v_cbxOrgLinkType);
}

QDateEdit *TfraCustomerBase::NewDateEdit(const QString &AName)
{
    auto *edit = new QDateEdit(this);
    edit->setObjectName(AName);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The first date stands for the empty date and shows as blank.
    edit->setMinimumDate(kEmptyDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(kEmptyDate);
    edit->setFixedWidth(100);
    // Connected after the first setDate, so setting up the edit raises no change.
    connect(edit, &QDateEdit::dateChanged, this, [this, edit] { AllChange(edit); });
    return edit;
}

// The frame is created without a parent, so the caller owns it: the constructor's sample sits in a
// unique_ptr, and CreateContactFrame hands the new frame to the group box.
TfraContactBase *TfraCustomerBase::NewContactFrame(TContactKind AKind)
{
    switch (AKind) {
    case ckAddress:
        return new TfraContactMailAddress(nullptr, FDBC_Factory);
    case ckPhone:
        return new TfraContactPhone(nullptr, FDBC_Factory);
    case ckEmail:
        return new TfraContactEmailAddress(nullptr, FDBC_Factory);
    default:
        return new TfraContactUrl(nullptr, FDBC_Factory);
    }
}

// Ends every change of an entity or link field. While FIsInitialized is off the change comes from
// loading and is dropped; otherwise the frame becomes modified before the owner is told, so the
// owner's handler already sees the new state.
void TfraCustomerBase::AllChange(QObject *ASender)
{
    if (!FIsInitialized)
        return;
    FIsModified = true;
    if (FOnChange)
        FOnChange(ASender);
}

// Gives the type now picked in the combo, or -1 as long as Init has not linked the combo.
// SaveEntityAndLink turns a negative answer into 0.
qint64 TfraCustomerBase::GetLinkTypeID() const
{
    return v_cbxOrgLinkType ? v_cbxOrgLinkType->SelectedLinkTypeID() : -1;
}

// Keeps the id in FLinkTypeID even when the combo is not linked yet; in that case the combo itself
// is not set, so the link has to be loaded after Init.
void TfraCustomerBase::SetLinkTypeID(qint64 AValue)
{
    FLinkTypeID = AValue;
    if (v_cbxOrgLinkType)
        v_cbxOrgLinkType->SetID(AValue, true);
}

TDateTime TfraCustomerBase::GetLinkValidityFromDate() const
{
    return DateOf(deLinkValidityFromDate);
}

void TfraCustomerBase::SetLinkValidityFromDate(TDateTime AValue)
{
    SetDateOf(deLinkValidityFromDate, AValue);
}

TDateTime TfraCustomerBase::GetLinkValidityToDate() const
{
    return DateOf(deLinkValidityToDate);
}

void TfraCustomerBase::SetLinkValidityToDate(TDateTime AValue)
{
    SetDateOf(deLinkValidityToDate, AValue);
}

void TfraCustomerBase::Init(TInputControlManager *AInputControlManager, const TDBC_OrgEntityInfo &AEntityInfo,
    qint64 ACustomerID, int AWidth, bool ACreateEmptyAddress, TChangeEvent AOnChange)
{
    // Stays off until LoadLink has run, so building the combo and filling the edits do not mark
    // the frame modified.
    FIsInitialized = false;
    FInputControlManager = AInputControlManager;
    FCustomerID = ACustomerID;
    FEntityInfo = AEntityInfo;
    // Takes 30 off the given width: twice the 10 of the margins and one item offset of 10. With
    // AWidth 1230 this leaves 1200, hence 6 phones or e-mails (1200 / 200) and 4 URLs (1200 / 300)
    // in a row. With AWidth 630 the quotients are 3 and 2, and the minimums of 4 and 3 apply.
    // PerRow must be set before any frame is created, since Relayout divides by it.
    const int width = AWidth - 2 * kRootItemsAreaOffsetHorz - kItemOffset;
    FKinds[ckAddress].PerRow = 1;
    FKinds[ckPhone].PerRow = std::max(4, width / 200);
    FKinds[ckEmail].PerRow = std::max(4, width / 200);
    FKinds[ckUrl].PerRow = std::max(3, width / 300);
    for (TKind &kind : FKinds)
        kind.Counter = 0;
    FOnChange = std::move(AOnChange);
    if (FEntityInfo.EntityID != 0) {
        // The filter below captures this copy by value, so it keeps comparing with the entity
        // asked for even if FEntityInfo changes.
        const TDBC_OrgEntityInfo entity = FEntityInfo;
        for (int k = ckAddress; k <= ckUrl; ++k)
            ContactCache(FDBC_Factory, TContactKind(k))
                .SendToListener(TDBC_MonitorListener(this, &TfraCustomerBase::HandleContactTransaction),
                    [entity](TSQL_Record *ARecord) {
                        // Rows of another class, rows marked deleted and rows of other entities
                        // are filtered out here, so the handler can make a frame from each item it
                        // gets.
                        auto *contact = dynamic_cast<TDBC_OrgContactRecord *>(ARecord);
                        return contact && !contact->GetDeletedValue() && contact->BelongsToEntity(entity);
                    },
                    {});
    } else if (ACreateEmptyAddress && FKinds[ckAddress].Frames.isEmpty()) {
        // An entity without an id has no rows to load, so the blank primary address is made
        // directly. A stored entity gets its blank address at ttLoadFinish instead, and
        // ACreateEmptyAddress plays no part there.
        CreateContactFrame(ckAddress, *NewContactRecord(ckAddress, matHome, true), false, false);
    }
    UpdateCustomFieldsGroup();
    // Linked on the first Init only; a later Init keeps the existing combo view and its handler.
    if (!v_cbxOrgLinkType) {
        v_cbxOrgLinkType = TInputControlData_OrgLinkType::Link(this, FInputControlManager, cbxLinkType);
        v_cbxOrgLinkType->SetOrgEntityLinkKind(GetEntityLinkKind());
        v_cbxOrgLinkType->SetOnChange([this](qint64) { AllChange(cbxLinkType); });
        v_cbxOrgLinkType->Build();
    }
}

// Hides the group first and shows it again only if custom fields are supported, the entity has an
// id and its kind has a custom field type. Save calls it again because a new entity gets its id
// there.
void TfraCustomerBase::UpdateCustomFieldsGroup()
{
    lgCustomFields->hide();
    if (FDBC_Factory->GetDBC<TDBC_CustomFieldTemplates>()->IsSupported() && FEntityInfo.EntityID != 0
        && GetCustomFieldEntityType() != enUnknown) {
        fraCustomFields->SetFilterValue_EntityID(
            GetCustomFieldEntityType(), FEntityInfo.EntityID, TBarMenuFilterView::fceYes);
        lgCustomFields->show();
    }
}

// Hands the new entity on to the contact frames too, so contacts entered before the entity was
// stored are written under its real id.
void TfraCustomerBase::SetEntityInfo(const TDBC_OrgEntityInfo &AEntityInfo)
{
    if (FEntityInfo.Equals(AEntityInfo))
        return;
    FEntityInfo = AEntityInfo;
    for (TKind &kind : FKinds)
        for (TfraContactBase *frame : std::as_const(kind.Frames))
            frame->SetEntityInfo(AEntityInfo);
}

// Fills the relationship controls. A null link leaves FLinkID and the controls as they are, and
// with FLinkID 0 the next save of a modified frame creates a link.
void TfraCustomerBase::LoadLink(const TDBC_OrgLinkBaseRecord *ALink)
{
    // The setters below raise change signals, which AllChange drops while this is off. It is
    // switched on again on the error path too, since otherwise later edits would go unnoticed.
    FIsInitialized = false;
    try {
        if (ALink) {
            FLinkID = ALink->GetLinkID();
            SetLinkTypeID(ALink->GetLinkTypeID());
            SetLinkValidityFromDate(ALink->GetValidityFromDate());
            SetLinkValidityToDate(ALink->GetValidityToDate());
        }
    } catch (...) {
        FIsInitialized = true;
        throw;
    }
    FIsInitialized = true;
}

// Builds a row in memory that only serves to initialise a frame; nothing is inserted here. The
// entity, type and primary mark are what the frame takes over, and its own Save writes the contact
// later.
std::unique_ptr<TDBC_OrgContactRecord> TfraCustomerBase::NewContactRecord(
    TContactKind AKind, int AType, bool AIsPrimary) const
{
    TDBC_OrgContactBase &cache = ContactCache(FDBC_Factory, AKind);
    // release() hands the row over and the new unique_ptr takes it at once, so it has one owner
    // while its static type changes.
    auto row = std::unique_ptr<TDBC_OrgContactRecord>(
        static_cast<TDBC_OrgContactRecord *>(cache.CreateDatabaseRecord().release()));
    row->SetEntityInfo(FEntityInfo);
    row->SetIntegerByIndex(cache.IDX_CONTACT_TYPE, AType);
    row->SetValueByIndex(cache.IDX_IS_PRIMARY, Variant(AIsPrimary));
    return row;
}

// An id of 0 means not stored yet, and several frames may have it at once, so it never counts as a
// match.
TfraContactBase *TfraCustomerBase::FindFrame(TContactKind AKind, qint64 AID) const
{
    if (AID == 0)
        return nullptr;
    for (TfraContactBase *frame : FKinds[AKind].Frames)
        if (frame->GetID() == AID)
            return frame;
    return nullptr;
}

bool TfraCustomerBase::HasFrameOfType(TContactKind AKind, int AType) const
{
    for (TfraContactBase *frame : FKinds[AKind].Frames)
        if (frame->GetType() == AType)
            return true;
    return false;
}

// Makes, wires and places one contact frame. ARecord may be a stored row or one from
// NewContactRecord, and is only needed during the call. The group box becomes the frame's parent
// and owns it.
TfraContactBase *TfraCustomerBase::CreateContactFrame(
    TContactKind AKind, const TDBC_OrgContactRecord &ARecord, bool ASetFocus, bool AIsModified)
{
    TKind &kind = FKinds[AKind];
    TfraContactBase *frame = NewContactFrame(AKind);
    frame->setParent(kind.Group);
    const char *const names[]
        = {"_fraContactMailAddress_", "_fraContactPhone_", "_fraContactEmail_", "_fraContactUrl_"};
    // Counter goes up with every frame and does not go down on removal, so object names are not
    // reused until the next Init resets it.
    frame->setObjectName(objectName() + QLatin1String(names[AKind]) + QString::number(kind.Counter));
    // The delete and primary handlers hold this guarded pointer, which turns null when the frame
    // is destroyed, so a request that arrives late does nothing.
    QPointer<TfraContactBase> guarded(frame);
    // Passes the change on without setting FIsModified: a changed phone, for example, must not
    // cause the person and the link to be written again.
    const auto onChange = [this](QObject *ASender) {
        if (FIsInitialized && FOnChange)
            FOnChange(ASender);
    };
    const auto onAdd = [this, AKind](QObject *ASender) {
        if (auto *button = qobject_cast<TBarItem *>(ASender))
            AddContact(AKind, int(button->Tag()));
    };
    // Removal is posted: the asking frame's own event is still running.
    const auto onDelete = [this, AKind, guarded](QObject *) {
        QMetaObject::invokeMethod(
            this,
            [this, AKind, guarded] {
                if (guarded)
                    RemoveContactFrame(AKind, guarded);
            },
            Qt::QueuedConnection);
    };
    const auto onPrimary = [this, AKind, guarded](QObject *) {
        if (guarded)
            MakePrimary(AKind, guarded);
    };
    // Init taking a record is not virtual and is declared separately in the address and the value
    // class, so the cast chooses the right one. The three value kinds share the one in
    // TfraContactValue.
    if (AKind == ckAddress)
        static_cast<TfraContactMailAddress *>(frame)->Init(ARecord, AIsModified, onPrimary, onDelete, onAdd, onChange);
    else
        static_cast<TfraContactValue *>(frame)->Init(ARecord, AIsModified, onPrimary, onDelete, onAdd, onChange);

    // Looks from the end for the frame to insert behind: one of a smaller rank or, if the new
    // frame is not primary, one of the same type. A primary therefore lands before the others of
    // its type and a secondary after them. With phones of types 3, 1, 1 (ranks 1, 2, 2), a
    // secondary of type 1 goes to index 3 and a primary to index 1.
    const int rank = Rank(AKind, frame->GetType());
    int insertion = -1;
    for (int i = int(kind.Frames.size()) - 1; i >= 0; --i) {
        const int type = kind.Frames[i]->GetType();
        if ((type == frame->GetType() && !frame->GetIsPrimary()) || Rank(AKind, type) < rank) {
            insertion = i;
            break;
        }
    }
    // When nothing was found, insertion is still -1 and the frame goes to the front.
    kind.Frames.insert(insertion + 1, frame);
    Relayout(AKind);
    if (ASetFocus)
        frame->SetActiveControl();
    ++kind.Counter;
    return frame;
}

// Places all frames of the kind anew from their list order, since one insertion or removal shifts
// every frame behind it.
void TfraCustomerBase::Relayout(TContactKind AKind)
{
    TKind &kind = FKinds[AKind];
    for (TfraContactBase *frame : std::as_const(kind.Frames))
        kind.Layout->removeWidget(frame);
    // With 4 per row, the frame at index 5 goes to row 2, column 1.
    for (int i = 0; i < kind.Frames.size(); ++i)
        kind.Layout->addWidget(kind.Frames[i], i / kind.PerRow + 1, i % kind.PerRow, Qt::AlignLeft);
    // The button offers a way to add the first contact; after that the frames' own menus do it.
    if (kind.NewItem)
        kind.NewItem->setVisible(kind.Frames.isEmpty());
}

void TfraCustomerBase::AddContact(TContactKind AKind, int AType)
{
    // The first contact of a type becomes primary, later ones do not. The frame starts unmodified,
    // so an added contact that is left blank is not written.
    CreateContactFrame(AKind, *NewContactRecord(AKind, AType, !HasFrameOfType(AKind, AType)), true, false);
    if (FOnChange)
        FOnChange(this);
}

// Keeps at most one primary per contact type, not per kind: choosing a primary of one type leaves
// those of other types alone. A frame whose mark changes becomes modified, so the demoted contact
// is saved as well as the chosen one.
void TfraCustomerBase::MakePrimary(TContactKind AKind, TfraContactBase *AFrame)
{
    for (TfraContactBase *frame : std::as_const(FKinds[AKind].Frames))
        if (frame->GetType() == AFrame->GetType())
            frame->SetIsPrimary(frame == AFrame, true);
    if (FOnChange)
        FOnChange(AFrame);
}

// Removes the frame at once but only notes a stored contact's id; the row itself is deleted in
// Save. A contact without an id has nothing to delete.
void TfraCustomerBase::RemoveContactFrame(TContactKind AKind, TfraContactBase *AFrame)
{
    if (AFrame->GetID() != 0)
        FKinds[AKind].ForDeleting.TryAdd(AFrame->GetID());
    DropFrame(AKind, AFrame, true);
}

// Takes a frame out of the list and the layout. With AByUser it also picks a new primary and tells
// the owner; Save and the transaction handler pass false, as their removals are not edits.
void TfraCustomerBase::DropFrame(TContactKind AKind, TfraContactBase *AFrame, bool AByUser)
{
    TKind &kind = FKinds[AKind];
    // The last address frame is blanked and stays, so the group always offers an address to fill
    // in.
    if (AKind == ckAddress && kind.Frames.size() < 2) {
        AFrame->Clear();
        return;
    }
    const bool wasPrimary = AFrame->GetIsPrimary();
    const int type = AFrame->GetType();
    kind.Frames.removeOne(AFrame);
    kind.Layout->removeWidget(AFrame);
    // Deleted later rather than at once, because code of this frame may still be on the call
    // stack. It is hidden right away, so it does not linger on screen.
    AFrame->deleteLater();
    AFrame->hide();
    Relayout(AKind);
    if (!AByUser)
        return;
    // The first remaining frame of the same type takes over the primary mark and becomes modified,
    // so that Save stores it.
    if (wasPrimary)
        for (TfraContactBase *frame : std::as_const(kind.Frames))
            if (frame->GetType() == type) {
                frame->SetIsPrimary(true, true);
                break;
            }
    if (FOnChange)
        FOnChange(this);
}

// Works on a copy of the cached row and does nothing when the row is no longer cached. This frame
// is named as the broadcaster.
void TfraCustomerBase::DeleteStoredContact(TContactKind AKind, qint64 AID)
{
    std::unique_ptr<TDBC_OrgContactRecord> row
        = CopyOfCachedRecord<TDBC_OrgContactRecord>(ContactCache(FDBC_Factory, AKind), AID);
    // The pool's job owns the row.
    if (row)
        TDBC_Record::NotifyDBC_Delete(std::move(row), this);
}

// Writes everything and always answers true. The order matters: SaveEntity may create the entity
// and give its id to the contact frames, which need it before they insert their rows.
bool TfraCustomerBase::Save()
{
    SaveEntity();
    for (int k = ckAddress; k <= ckUrl; ++k) {
        TKind &kind = FKinds[k];
        // Contacts the user removed since the last save; the list is emptied afterwards, so a
        // second save does not ask for the same deletions.
        for (int i = 0; i < kind.ForDeleting.Count(); ++i)
            DeleteStoredContact(TContactKind(k), kind.ForDeleting.GetKeyByIndex(i));
        kind.ForDeleting.Clear();
    }
    for (int k = ckAddress; k <= ckUrl; ++k) {
        TKind &kind = FKinds[k];
        // Runs backwards because DropFrame takes entries out of the list, which would make a
        // forward loop skip the next frame.
        for (int i = int(kind.Frames.size()) - 1; i >= 0; --i) {
            TfraContactBase *frame = kind.Frames[i];
            // Blanking the values counts as removing the contact: a stored row is deleted and the
            // frame dropped. A frame with values decides by its own modified mark whether to
            // write.
            if (!frame->IsEmpty()) {
                frame->Save();
                continue;
            }
            if (frame->GetID() != 0)
                DeleteStoredContact(TContactKind(k), frame->GetID());
            DropFrame(TContactKind(k), frame, false);
        }
    }
    UpdateCustomFieldsGroup();
    return true;
}

// Keeps the frames in step with the contact tables, both during this frame's own load and when
// contacts change elsewhere. Transactions of other tables are left at once.
void TfraCustomerBase::HandleContactTransaction(const TDBC_MonitorTransaction &ATransaction)
{
    const int k = KindOfEntityType(ATransaction.EntityType);
    if (k < 0)
        return;
    const auto kind = TContactKind(k);
    auto *record = dynamic_cast<TDBC_OrgContactRecord *>(ATransaction.DatabaseRecord);
    // Load items count only if this frame asked for them; inserts, updates and deletes are judged
    // by the entity or the contact's id instead.
    const bool mine = ATransaction.Broadcaster == this;
    switch (ATransaction.TransactionType) {
    case ttLoadStart:
        break;
    case ttLoadItem:
        if (mine && record)
            CreateContactFrame(kind, *record, false, false);
        break;
    case ttLoadFinish:
        // The load brought no address, so a blank primary one is shown for typing.
        if (mine && kind == ckAddress && FKinds[ckAddress].Frames.isEmpty())
            CreateContactFrame(ckAddress, *NewContactRecord(ckAddress, matHome, true), false, false);
        break;
    case ttInsert:
        // The id check keeps a contact that already has a frame from getting a second one.
        if (record && record->BelongsToEntity(FEntityInfo) && !FindFrame(kind, record->GetID()))
            CreateContactFrame(kind, *record, false, false);
        break;
    case ttUpdate:
        if (record && record->BelongsToEntity(FEntityInfo))
            if (TfraContactBase *frame = FindFrame(kind, record->GetID()))
                frame->Load(*record);
        break;
    case ttDelete:
        // A delete may come without its row; the contact's id alone then decides whether a frame
        // has to go.
        if (!record || record->BelongsToEntity(FEntityInfo))
            if (TfraContactBase *frame = FindFrame(kind, ATransaction.EntityID))
                DropFrame(kind, frame, false);
        break;
    default:
        break;
    }
}

// Puts the link type's text before the name: "Partner" and "Ann Lee" give "Partner: Ann Lee".
QString TfraCustomerBase::LinkedName(qint64 ALinkTypeID, const QString &AName) const
{
    return JoinWithSeparator(
        FDBC_Factory->GetDBC<TDBC_OrgEntityLinkTypes>()->GetLinkTypeText(ALinkTypeID), AName, QStringLiteral(": "));
}

// textChanged also fires on setText, not only on typing, so AOnChange must test FIsInitialized, as
// AllChange and PersonChange do. The edit still has to be placed with PlaceData.
QLineEdit *TfraCustomerBase::AddDataEdit(
    const QString &AName, int AWidth, void (TfraCustomerBase::*AOnChange)(QObject *))
{
    auto *edit = new QLineEdit(lgData->parentWidget());
    edit->setObjectName(AName);
    edit->setFixedWidth(AWidth);
    connect(edit, &QLineEdit::textChanged, this, [this, edit, AOnChange] { (this->*AOnChange)(edit); });
    return edit;
}

// Each logical row takes two grid rows, the caption above its control: ARow 1 uses grid rows 2 and
// 3.
void TfraCustomerBase::PlaceData(const QString &ACaption, QWidget *AControl, int ARow, int AColumn, int ASpan)
{
    lgData->addWidget(new QLabel(ACaption, lgData->parentWidget()), ARow * 2, AColumn, 1, ASpan);
    lgData->addWidget(AControl, ARow * 2 + 1, AColumn, 1, ASpan, Qt::AlignLeft);
}

// Saves the entity and its link to the client for both derived classes, which supply only the
// update, the creation and the link table. AUpdateStored answers false when the row is not cached,
// and the entity is then created anew. Does nothing unless an entity or link field was changed.
void TfraCustomerBase::SaveEntityAndLink(const std::function<bool()> &AUpdateStored,
    const std::function<qint64()> &ACreate, TDBC_OrgEntityKind AKind, TDBC_CacheBase &ALinks, TCreateLink ACreateLink)
{
    if (!FIsModified)
        return;
    // GetLinkTypeID answers -1 while the combo is not linked; the link is then stored with type 0.
    FLinkTypeID = std::max<qint64>(0, GetLinkTypeID());
    const TDateTime from = GetLinkValidityFromDate();
    const TDateTime to = GetLinkValidityToDate();
    bool linked = false;
    if (GetID() != 0 && AUpdateStored()) {
        // The link is updated in place only if it is known and still cached. Otherwise linked
        // stays false and a link is created below, as it is for a newly created entity.
        if (FLinkID != 0)
            if (auto link = CopyOfCachedRecord<TDBC_OrgLinkBaseRecord>(ALinks, FLinkID)) {
                link->Update(FLinkTypeID, from, to, FCustomerID, GetID(), this);
                linked = true;
            }
    } else {
        // Must come before the link is created, which reads GetID() again, and before Save turns
        // to the contact frames.
        SetEntityInfo(TDBC_OrgEntityInfo::Create(ACreate(), AKind));
    }
    if (!linked)
        FLinkID = ACreateLink(FDBC_Factory, FLinkTypeID, from, to, FCustomerID, GetID(), this);
    // Cleared last, so an exception from any of the writes leaves the frame modified and the save
    // can be repeated.
    FIsModified = false;
}

// ---- Persons

TfraCustomerPerson::TfraCustomerPerson(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraCustomerBase(AOwner, ADBC_Factory)
{
    QWidget *group = lgData->parentWidget();
    // The cast lets a handler of the derived class pass as one of the base. That holds because
    // AddDataEdit calls it on this same object, which is a TfraCustomerPerson.
    const auto edit = [this](const QString &AName, int AWidth) {
        return AddDataEdit(
            AName, AWidth, static_cast<void (TfraCustomerBase::*)(QObject *)>(&TfraCustomerPerson::PersonChange));
    };
    const auto place = [this](const QString &ACaption, QWidget *AControl, int ARow, int AColumn, int ASpan = 1) {
        PlaceData(ACaption, AControl, ARow, AColumn, ASpan);
    };
    edtPrefix = edit(QStringLiteral("edtPrefix"), 75);
    edtFirstName = edit(QStringLiteral("edtFirstName"), 100);
    edtMiddleName = edit(QStringLiteral("edtMiddleName"), 100);
    edtLastName = edit(QStringLiteral("edtLastName"), 100);
    edtSuffix = edit(QStringLiteral("edtSuffix"), 75);
    edtSSN = edit(QStringLiteral("edtSSN"), 75);
    // Set up here instead of with NewDateEdit, because its change has to reach PersonChange and
    // not AllChange.
    deBirthDate = new QDateEdit(group);
    deBirthDate->setObjectName(QStringLiteral("deBirthDate"));
    deBirthDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    deBirthDate->setMinimumDate(kEmptyDate);
    deBirthDate->setSpecialValueText(QStringLiteral(" "));
    deBirthDate->setDate(kEmptyDate);
    deBirthDate->setFixedWidth(90);
    connect(deBirthDate, &QDateEdit::dateChanged, this, [this] { PersonChange(deBirthDate); });
    edtSalutation = edit(QStringLiteral("edtSalutation"), 363);
    cbxSalutationType = new TComboBoxEdit(group);
    cbxSalutationType->setObjectName(QStringLiteral("cbxSalutationType"));
    cbxSalutationType->setFixedWidth(394);
    edtPreferredLanguage = edit(QStringLiteral("edtPreferredLanguage"), 250);
    place(QStringLiteral("Prefix:"), edtPrefix, 0, 0);
    place(QStringLiteral("First Name:"), edtFirstName, 0, 1);
    place(QStringLiteral("Middle Name:"), edtMiddleName, 0, 2);
    place(QStringLiteral("Last Name:"), edtLastName, 0, 3);
    place(QStringLiteral("Suffix:"), edtSuffix, 0, 4);
    place(QStringLiteral("SSN:"), edtSSN, 0, 5);
    place(QStringLiteral("Birth Date:"), deBirthDate, 0, 6);
    place(QStringLiteral("Salutation:"), edtSalutation, 1, 0, 4);
    place(QStringLiteral("Use as default salutation in emails:"), cbxSalutationType, 1, 4, 3);
    place(QStringLiteral("Preferred Language:"), edtPreferredLanguage, 2, 0, 3);
}

// Runs before the base destructor, so each class removes the view it linked. Both pointers are
// tested because Init may never have run.
TfraCustomerPerson::~TfraCustomerPerson()
{
    if (FInputControlManager && v_cbxSalutationType)
        FInputControlManager->Delete(v_cbxSalutationType);
}

// The order is fixed: the base Init supplies the manager, the salutation combo must exist before
// LoadPerson sets its type, and the modified mark is cleared once everything is loaded.
void TfraCustomerPerson::Init(TInputControlManager *AInputControlManager, qint64 ACustomerID,
    const TDBC_OrgPersonRecord &APerson, const TDBC_OrgLinkBaseRecord *ALink, int AWidth, bool ACreateEmptyAddress,
    TChangeEvent AOnChange)
{
    TfraCustomerBase::Init(
        AInputControlManager, APerson.GetEntityInfo(), ACustomerID, AWidth, ACreateEmptyAddress, std::move(AOnChange));
    // Unlike the link type combo, this one is linked anew on each Init, so the earlier view is
    // removed first.
    if (v_cbxSalutationType)
        FInputControlManager->Delete(v_cbxSalutationType);
    v_cbxSalutationType = TInputControlData_PersonSalutationType::Link(this, FInputControlManager, cbxSalutationType);
    v_cbxSalutationType->SetPersonSalutationKind(psakCustomer);
    v_cbxSalutationType->SetOnChange([this](qint64) { PersonChange(cbxSalutationType); });
    v_cbxSalutationType->Build();
    LoadLink(ALink);
    LoadPerson(APerson);
    FIsModified = false;
}

// Needs the salutation combo linked by Init. While it runs FIsInitialized is off, so PersonChange
// does not rebuild the salutation from half-filled name fields.
void TfraCustomerPerson::LoadPerson(const TDBC_OrgPersonRecord &APerson)
{
    FIsInitialized = false;
    try {
        // The column indexes come from the record's own cache, so the record must belong to a
        // TDBC_OrgPerson.
        const auto &p = *static_cast<const TDBC_OrgPerson *>(APerson.ParentDBC());
        edtPrefix->setText(APerson.GetPrefix());
        edtFirstName->setText(APerson.GetFirstName());
        edtMiddleName->setText(APerson.GetMiddleName());
        edtLastName->setText(APerson.GetLastName());
        edtSuffix->setText(APerson.GetSuffix());
        edtSSN->setText(APerson.GetStringByIndex(p.IDX_SSN));
        SetDateOf(deBirthDate, APerson.GetDateTimeOrZeroByIndex(p.IDX_BIRTH_DATE));
        const TPersonSalutation type
            = TPersonSalutationHelper::FromInt(APerson.GetIdOrZeroByIndex(p.IDX_SALUTATION_TYPE));
        v_cbxSalutationType->SetPersonSalutationType(type, true);
        // Only the custom type shows the stored text and can be typed in; for the others the
        // record supplies the text and the edit is read-only.
        edtSalutation->setText(
            type == psaCustom ? APerson.GetSalutationText() : APerson.GetDefaultSalutationText(psakCustomer));
        edtSalutation->setReadOnly(type != psaCustom);
        edtPreferredLanguage->setText(APerson.GetStringByIndex(p.IDX_PREFERRED_LANGUAGE));
    } catch (...) {
        FIsInitialized = true;
        throw;
    }
    FIsInitialized = true;
}

// Handles each change of a person field, since the names, prefix and suffix feed the salutation.
// It brings the salutation up to date first and then reports the change once through AllChange.
void TfraCustomerPerson::PersonChange(QObject *ASender)
{
    if (!FIsInitialized)
        return;
    const TPersonSalutation type = v_cbxSalutationType ? v_cbxSalutationType->GetPersonSalutationType() : psaFullName;
    edtSalutation->setReadOnly(type != psaCustom);
    // A custom salutation is the user's own text, kept as typed; the other kinds show the text they build,
    // which replaces the text without counting as a change of its own.
    if (type != psaCustom) {
        const QString built = TPersonSalutationHelper::BuildSalutationText(type, psakCustomer,
            Trim(edtSalutation->text()), Trim(edtPrefix->text()), Trim(edtFirstName->text()), Trim(edtLastName->text()),
            Trim(edtSuffix->text()));
        if (built != edtSalutation->text()) {
            // setText calls PersonChange again through textChanged; with the flag off, that inner
            // call returns at once. The former value is put back afterwards.
            const bool initialized = std::exchange(FIsInitialized, false);
            edtSalutation->setText(built);
            FIsInitialized = initialized;
        }
    }
    AllChange(ASender);
}

// Only a custom salutation can fail, when its text is blank or just spaces. The edit then gets the
// focus and the message names the person. Save does not call this, so the caller has to do it
// first.
bool TfraCustomerPerson::Validate()
{
    const TPersonSalutation type = v_cbxSalutationType ? v_cbxSalutationType->GetPersonSalutationType() : psaFullName;
    if (type != psaCustom || !Trim(edtSalutation->text()).isEmpty())
        return true;
    edtSalutation->setFocus();
    ShowErrorMessage(QStringLiteral("Please enter salutation text for ") + Trim(edtFirstName->text()) + QLatin1Char(' ')
        + Trim(edtLastName->text()));
    return false;
}

QString TfraCustomerPerson::GetName(qint64 ALinkTypeID, const QString &AFirstName, const QString &ALastName) const
{
    return LinkedName(ALinkTypeID, JoinWithSeparator(Trim(AFirstName), Trim(ALastName), QStringLiteral(" ")));
}

// Uses FLinkTypeID, the type last loaded, set or saved, so a type just picked in the combo does
// not show in the name before saving. The names come from the edits as they stand.
QString TfraCustomerPerson::GetName() const
{
    return GetName(FLinkTypeID, edtFirstName->text(), edtLastName->text());
}

// Collects the trimmed values and leaves it to SaveEntityAndLink whether they are written. Init
// must have run, as the salutation type is read from its combo.
void TfraCustomerPerson::SaveEntity()
{
    TDBC_OrgPersonRecord::TPersonValues values;
    values.BirthDate = DateOf(deBirthDate);
    values.Prefix = Trim(edtPrefix->text());
    values.FirstName = Trim(edtFirstName->text());
    values.MiddleName = Trim(edtMiddleName->text());
    values.LastName = Trim(edtLastName->text());
    values.Suffix = Trim(edtSuffix->text());
    values.SSN = Trim(edtSSN->text());
    values.PersonSalutation = v_cbxSalutationType->GetPersonSalutationType();
    values.CustomSalutationText = Trim(edtSalutation->text());
    values.PreferredLanguage = Trim(edtPreferredLanguage->text());
    // The lambdas capture by reference, which works because SaveEntityAndLink calls them before it
    // returns and does not keep them.
    SaveEntityAndLink(
        [&] {
            auto person = CopyOfCachedRecord<TDBC_OrgPersonRecord>(*FDBC_Factory->GetDBC<TDBC_OrgPerson>(), GetID());
            if (person)
                person->Update(values, this);
            // False means the person is not in the cache, which makes SaveEntityAndLink create one
            // from the same values.
            return bool(person);
        },
        [&] { return TDBC_OrgPersonRecord::CreateNewPerson(FDBC_Factory, values, this); }, ekPerson,
        *FDBC_Factory->GetDBC<TDBC_OrgLinkClientPerson>(), &TDBC_OrgLinkClientPersonRecord::CreateNewLink);
}

// ---- Companies

TfraCustomerCompany::TfraCustomerCompany(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraCustomerBase(AOwner, ADBC_Factory)
{
    // No company field depends on another, so the edits report straight to AllChange without a
    // handler of their own.
    edtName = AddDataEdit(QStringLiteral("edtName"), 250, &TfraCustomerBase::AllChange);
    edtEIN = AddDataEdit(QStringLiteral("edtEIN"), 150, &TfraCustomerBase::AllChange);
    edtPreferredLanguage = AddDataEdit(QStringLiteral("edtPreferredLanguage"), 250, &TfraCustomerBase::AllChange);
    PlaceData(QStringLiteral("Name:"), edtName, 0, 0);
    PlaceData(QStringLiteral("EIN:"), edtEIN, 0, 1);
    PlaceData(QStringLiteral("Preferred Language:"), edtPreferredLanguage, 1, 0);
}

// Follows the person's sequence without a second combo; clearing the mark last makes a freshly
// loaded company count as unchanged.
void TfraCustomerCompany::Init(TInputControlManager *AInputControlManager, qint64 ACustomerID,
    const TDBC_OrgCompanyRecord &ACompany, const TDBC_OrgLinkBaseRecord *ALink, int AWidth, bool ACreateEmptyAddress,
    TChangeEvent AOnChange)
{
    TfraCustomerBase::Init(
        AInputControlManager, ACompany.GetEntityInfo(), ACustomerID, AWidth, ACreateEmptyAddress, std::move(AOnChange));
    LoadLink(ALink);
    LoadCompany(ACompany);
    FIsModified = false;
}

// FIsInitialized is off while the edits are filled and comes back on even after an exception,
// which is passed on to the caller.
void TfraCustomerCompany::LoadCompany(const TDBC_OrgCompanyRecord &ACompany)
{
    FIsInitialized = false;
    try {
        edtName->setText(ACompany.GetCompanyName());
        edtEIN->setText(ACompany.GetCompanyEIN());
        edtPreferredLanguage->setText(ACompany.GetCompanyPreferredLanguage());
    } catch (...) {
        FIsInitialized = true;
        throw;
    }
    FIsInitialized = true;
}

QString TfraCustomerCompany::GetName(qint64 ALinkTypeID, const QString &AName) const
{
    return LinkedName(ALinkTypeID, Trim(AName));
}

// As with persons, the link type is the one last loaded, set or saved, while the name is the text
// now in the edit.
QString TfraCustomerCompany::GetName() const
{
    return GetName(FLinkTypeID, edtName->text());
}

// The company's counterpart of the person's save: updates the cached row, or creates a company if
// there is none, and links it through the client-company table.
void TfraCustomerCompany::SaveEntity()
{
    const QString name = Trim(edtName->text());
    const QString ein = Trim(edtEIN->text());
    const QString language = Trim(edtPreferredLanguage->text());
    SaveEntityAndLink(
        [&] {
            auto company = CopyOfCachedRecord<TDBC_OrgCompanyRecord>(*FDBC_Factory->GetDBC<TDBC_OrgCompany>(), GetID());
            if (company)
                company->Update(name, ein, language, this);
            return bool(company);
        },
        [&] { return TDBC_OrgCompanyRecord::CreateNewCompany(FDBC_Factory, name, ein, language, this); }, ekCompany,
        *FDBC_Factory->GetDBC<TDBC_OrgLinkClientCompany>(), &TDBC_OrgLinkClientCompanyRecord::CreateNewLink);
}

} // namespace bcv
