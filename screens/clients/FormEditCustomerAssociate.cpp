/*
 * Runs the window that creates or edits one associate of a client. The constructor makes an
 * associate record, lays out the controls and links them to the record's columns through getter
 * and setter pairs, so that loading and saving go through the same links. The associate's id sits
 * in a hidden filter, where 0 stands for an associate not saved yet; the client's id and the
 * deleted mark have no control and are kept in the form itself. Saving writes the controls to the
 * record, adds those two values and then inserts or updates. The show routines at the end set the
 * ids first, then initialize and load the form.
 */
#include "screens/clients/FormEditCustomerAssociate.h"

#include "app/FormMainWindow.h"
#include "datacache/DBC_Factory.h"
#include "foundation/core/DateTime.h"
#include "foundation/text/TextRoutines.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/inputs/CheckBoxView.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/RichViewFrameView.h"
#include "gui/inputs/TextComboBoxView.h"
#include "gui/inputs/TextEditView.h"
#include "gui/orglinks/ClassVDCG_Address.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"
#include "screens/clients/ClassVDC_EmailAddressSendPermissions.h"
#include "screens/clients/DateEditText.h"
#include "screens/clients/PersonInputs.h"
#include "screens/clients/WebAddressOpener.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Shared by the row's plain caption, its link form and the messages, so that they name the box
// alike.
const QString kURLCaption = QStringLiteral("URL address");

/// A caption whose text is also its hint, so that a caption cut short can be read.
QLabel *Caption(QWidget *AParent, const QString &ACaption)
{
    auto *label = new QLabel(ACaption, AParent);
    // A blank caption gets no hint, which would otherwise show as an empty bubble.
    if (!Trim(ACaption).isEmpty())
        label->setToolTip(ACaption);
    return label;
}

// Creates the control as a child of the widget that owns the form layout, so the layout must
// already be installed on its group box, as AddGroup does. The object name is set here for every
// row built this way.
template<class TControl> TControl *AddRow(QFormLayout *AForm, const QString &ACaption, const char *AName)
{
    auto *control = new TControl(AForm->parentWidget());
    control->setObjectName(QLatin1String(AName));
    AForm->addRow(Caption(AForm->parentWidget(), ACaption), control);
    return control;
}

TTextEdit *AddText(QFormLayout *AForm, const QString &ACaption, const char *AName)
{
    return AddRow<TTextEdit>(AForm, ACaption, AName);
}

TComboBoxEdit *AddCombo(QFormLayout *AForm, const QString &ACaption, const char *AName)
{
    return AddRow<TComboBoxEdit>(AForm, ACaption, AName);
}

// Hands back the layout for adding rows and, through AGroup, the box itself, which ToggleMemo
// later needs to hide the whole group.
QFormLayout *AddGroup(QBoxLayout *ALayout, QWidget *AParent, const QString &ACaption, QGroupBox *&AGroup)
{
    AGroup = new QGroupBox(ACaption, AParent);
    ALayout->addWidget(AGroup);
    return new QFormLayout(AGroup);
}

} // namespace

// The order matters: the record comes first because the links capture it, the layout comes before
// the links because they take the finished controls, and the controls are built after every link
// is registered.
TfrmEditCustomerAssociate::TfrmEditCustomerAssociate(TDBC_Factory *AFactory, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent), FFactory(AFactory)
{
    setObjectName(QStringLiteral("frmEditCustomerAssociate"));
    FLayoutBarManagerPath = QStringLiteral("TfrmEditCustomerAssociate.BarManager");
    SetSaveMode();
    HideSaveAndNew();
    setWindowTitle(QStringLiteral("Edit Client Associate"));

    // Takes ownership of the new record from the factory's smart pointer. The cast is unchecked,
    // so it relies on the associates table creating records of exactly this class.
    FAssociate.reset(static_cast<TDBC_CustomerAssociateRecord *>(
        FFactory->GetDBC<TDBC_CustomerAssociates>()->CreateDatabaseRecord().release()));
    FFilters = std::make_unique<TBarMenuFilterManager>(Synchronizer());
    // Holds the id of the associate shown. LoadAssociate sets it, and Save sets it again once a
    // new associate has received its id.
    f_AssociateID = TBarMenuFilterView_ID::AddHidden(FFilters.get());

    BuildLayout();
    LinkControls();

    // "Associate Status": the Status sub-menu with the two marks.
    TBar *barStatus = BarManager()->AddBar(QStringLiteral("Associate Status"), QStringLiteral("barAssociateStatus"));
    barStatus->SetLargeItems(true);
    FBarsiStatus = new TBarSubItem(BarManager());
    // A starting caption; UpdateAllControls replaces it according to the deleted mark.
    FBarsiStatus->SetCaption(QStringLiteral("Active"));
    barStatus->ItemLinks().Add(FBarsiStatus);
    // Builds one entry of the Status sub-menu. Both entries call SetDeletedMark and differ just in
    // the mark they pass, which is fixed when the entry is made.
    const auto statusAction = [this](const QString &ACaption, bool ADeleted) {
        auto *action = new TAction(this);
        action->SetCaption(ACaption);
        action->SetHint(ACaption);
        action->SetOnExecute([this, ADeleted] { SetDeletedMark(ADeleted); });
        auto *button = new TBarButton(BarManager());
        button->SetAction(action);
        FBarsiStatus->ItemLinks().Add(button);
        return action;
    };
    FActStatusDelete = statusAction(QStringLiteral("Delete Associate"), true);
    FActStatusUndelete = statusAction(QStringLiteral("Undelete Associate"), false);
    RibbonTab()->AddGroup(barStatus);

    ActionDescription().Init(QStringLiteral("update"), QStringLiteral("updated"), QStringLiteral("client associates"),
        QStringLiteral("client associate"));
    // Plain pointers for the description callback below. They stay valid because the form owns the
    // record and unsubscribes in its destructor before the record is destroyed.
    TDBC_CustomerAssociateRecord *associate = FAssociate.get();
    TDBC_Factory *factory = FFactory;
    CreateFormDBCMT()
        .SetRecord(
            associate,
            [associate, factory](bool APartOfSentence, bool AShowDeleted) {
                // The id is read at each call, so the same callback says "new client associate"
                // before the first save and gives the associate's own description afterwards.
                const qint64 id = associate->GetAssociateID();
                if (id == 0)
                    return APartOfSentence ? QStringLiteral("new client associate")
                                           : QStringLiteral("New client associate");
                return TDBC_CustomerAssociateRecord::GetCustomerAssociateDescription(
                    factory, id, APartOfSentence, AShowDeleted);
            },
            f_AssociateID)
        .Subscribe();
    // Comes last because the views and groups must have been added to the manager by then.
    InputControlManager().BuildControls();
}

// The body runs before the members are destroyed, so notifications are switched off and the
// filters' work is ended while the record and the controls still exist.
TfrmEditCustomerAssociate::~TfrmEditCustomerAssociate()
{
    FormDBCMT()->Unsubscribe();
    FFilters->AbortAndWaitForControls();
}

// Creates the controls and their positions but ties none of them to data, which is left to
// LinkControls. The corporate and personal boxes stand in the left column, the address and the
// memo in the right one.
void TfrmEditCustomerAssociate::BuildLayout()
{
    auto *root = new QVBoxLayout(ContentPanel());
    auto *lgDescription = new QFrame(ContentPanel());
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    root->addWidget(lgDescription);
    CreateInfoPanel(lgDescription);

    auto *columns = new QHBoxLayout;
    root->addLayout(columns);
    auto *left = new QVBoxLayout;
    columns->addLayout(left);

    QFormLayout *corporate = AddGroup(left, ContentPanel(), QStringLiteral("Corporate info"), FGroupCorporate);
    FEditEntityName = AddText(corporate, QStringLiteral("Corporate name:"), "EditEntityName");
    FEditPosition = AddText(corporate, QStringLiteral("Position:"), "EditPosition");
    FComboEntityType = AddCombo(corporate, QStringLiteral("Entity type:"), "ComboEntityType");
    // Typing has to be allowed here, since LinkControls gives this box an empty list of
    // suggestions.
    FComboEntityType->setEditable(true);
    FCbxLanguage = AddCombo(corporate, QStringLiteral("Preferred language:"), "cbxLanguage");

    QFormLayout *person = AddGroup(left, ContentPanel(), QStringLiteral("Associate"), FGroupAssociate);
    FComboPrefix = AddCombo(person, QStringLiteral("Prefix:"), "ComboPrefix");
    FEditFirstName = AddText(person, QStringLiteral("First name:"), "EditFirstName");
    FEditMiddleName = AddText(person, QStringLiteral("Middle name:"), "EditMiddleName");
    FEditLastName = AddText(person, QStringLiteral("Last name:"), "EditLastName");
    FComboSuffix = AddCombo(person, QStringLiteral("Suffix:"), "ComboSuffix");
    FEditSSN = AddText(person, QStringLiteral("Last 4 SSN:"), "EditSSN");
    // The limit applies to text set by code as well as to typing, so a longer stored value would
    // be shown cut to four characters.
    FEditSSN->setMaxLength(4);
    FDateBirthDate = AddText(person, QStringLiteral("Birth date:"), "DateBirthDate");
    // The date is edited as plain text; ParseDateEditText turns it into a date both in Validate
    // and when the record is written.
    FDateBirthDate->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    FEditPhoneCell = AddText(person, QStringLiteral("Cell phone"), "EditPhoneCell");
    FEditPhoneWork = AddText(person, QStringLiteral("Work phone"), "EditPhoneWork");
    FEditPhoneHome = AddText(person, QStringLiteral("Home phone"), "EditPhoneHome");
    FEditPhoneOther = AddText(person, QStringLiteral("Main/other phone"), "EditPhoneOther");
    FEditPhoneFax = AddText(person, QStringLiteral("Fax"), "EditPhoneFax");
    FEditEmailAddress = AddText(person, QStringLiteral("Email address"), "EditEmailAddress");
    FCbxEmailLists = AddCombo(person, QStringLiteral("Email sending rule"), "cbxEmailLists");
    FEditSalutation = AddText(person, QStringLiteral("Salutation:"), "EditSalutation");
    FComboSalutationType
        = AddCombo(person, QStringLiteral("Use as default salutation in emails:"), "cbxSalutationType");

    auto *right = new QVBoxLayout;
    columns->addLayout(right);
    QFormLayout *address = AddGroup(right, ContentPanel(), QStringLiteral("Address"), FGroupAddress);
    FEditAddressLine1 = AddText(address, QStringLiteral("Address line 1:"), "EditAddressLine1");
    FEditAddressLine2 = AddText(address, QStringLiteral("Address line 2:"), "EditAddressLine2");
    FEditAddressLine3 = AddText(address, QStringLiteral("Address line 3:"), "EditAddressLine3");
    FEditCity = AddText(address, QStringLiteral("City:"), "EditCity");
    FComboState = AddCombo(address, QStringLiteral("State:"), "ComboState");
    FEditZip = AddText(address, QStringLiteral("Zip:"), "EditZip");
    FComboCountry = AddCombo(address, QStringLiteral("Country:"), "ComboCountry");
    FCheckMailLists = new TCheckBox(QStringLiteral("Include in mail lists"), FGroupAddress);
    FCheckMailLists->setObjectName(QStringLiteral("CheckMailLists"));
    address->addRow(FCheckMailLists);
    auto *url = new QHBoxLayout;
    FEditAddressURL = new TTextEdit(FGroupAddress);
    FEditAddressURL->setObjectName(QStringLiteral("EditAddressURL"));
    FBtnOpenCustomerURL = new QToolButton(FGroupAddress);
    FBtnOpenCustomerURL->setObjectName(QStringLiteral("btnOpenCustomerURL"));
    FBtnOpenCustomerURL->setText(QStringLiteral("..."));
    FBtnOpenCustomerURL->setToolTip(QStringLiteral("Open the web address"));
    // Starts disabled because the box is empty; URLChanged enables it as soon as there is text
    // other than blanks.
    FBtnOpenCustomerURL->setEnabled(false);
    url->addWidget(FEditAddressURL, 1);
    url->addWidget(FBtnOpenCustomerURL);
    // Built by hand instead of with AddText, because the row holds a box and a button, and the
    // caption must be kept so that it can turn into a link.
    FURLCaption = Caption(FGroupAddress, kURLCaption);
    FURLCaption->setObjectName(QStringLiteral("lblAddressURL"));
    // Fires just while the caption contains an anchor, which URLChanged puts there when the box
    // has an address.
    connect(FURLCaption, &QLabel::linkActivated, this, [this] { OpenCustomerURL(); });
    address->addRow(FURLCaption, url);
    connect(FBtnOpenCustomerURL, &QToolButton::clicked, this, [this] { OpenCustomerURL(); });
    // This signal also follows text set by code, so the button and the caption keep up with
    // loading as well as typing.
    connect(FEditAddressURL, &QLineEdit::textChanged, this, [this](const QString &AText) { URLChanged(AText); });

    // Not kept in a member: ToggleMemo hides the three other boxes around it and never the memo
    // itself.
    auto *memo = new QGroupBox(QStringLiteral("Memo"), ContentPanel());
    auto *memoLayout = new QVBoxLayout(memo);
    FBtnMemo = new QToolButton(memo);
    FBtnMemo->setObjectName(QStringLiteral("btnMemo"));
    FBtnMemo->setText(QStringLiteral("Maximize"));
    FBtnMemo->setToolTip(QStringLiteral("Show the memo in the whole window"));
    connect(FBtnMemo, &QToolButton::clicked, this, [this] { ToggleMemo(); });
    memoLayout->addWidget(FBtnMemo, 0, Qt::AlignRight);
    FEditorFrame1 = new TfraRichTextEditor(memo);
    FEditorFrame1->setObjectName(QStringLiteral("FEditorFrame1"));
    FEditorFrame1->SetContentName(QStringLiteral("Memo"));
    FEditorFrame1->setMinimumSize(250, 300);
    memoLayout->addWidget(FEditorFrame1, 1);
    // The stretch gives the memo the spare height of the column, including what is freed when the
    // address box is hidden.
    right->addWidget(memo, 1);
}

// Ties each control to its column. The callbacks hold a plain pointer to the record, so FAssociate
// must not be replaced by another record once this has run.
void TfrmEditCustomerAssociate::LinkControls()
{
    TInputControlManager *manager = &InputControlManager();
    TDBC_CustomerAssociateRecord *record = FAssociate.get();
    // Returns a function that reads the column when called, not its present value. QLatin1String
    // does not copy the characters, so AColumn must be a string literal or otherwise outlive the
    // link.
    const auto getter = [record](const char *AColumn) {
        return [record, column = QLatin1String(AColumn)] { return record->GetStringByName(column); };
    };
    // The writing counterpart of getter, under the same rule for the lifetime of the column name.
    const auto setter = [record](const char *AColumn) {
        return [record, column = QLatin1String(AColumn)](
                   const QString &AValue) { record->SetStringByName(column, AValue); };
    };
    // Captures by reference, which is sound because it is called within this method alone; the
    // functions passed on to the view come from getter and setter and hold their own copies.
    const auto text = [&](TTextEdit *AEdit, const char *AColumn) {
        return TTextEditView::Link(this, manager, AEdit, true, getter(AColumn), setter(AColumn));
    };
    text(FEditEntityName, "ASSOC_NAME");
    text(FEditPosition, "ASSOC_POSITION");
    text(FEditSSN, "ASSOC_SSN4");
    text(FEditPhoneCell, "ASSOC_CELL_PHONE");
    text(FEditPhoneWork, "ASSOC_WORK_PHONE");
    text(FEditPhoneHome, "ASSOC_HOME_PHONE");
    text(FEditPhoneOther, "ASSOC_OTHER_PHONE");
    text(FEditPhoneFax, "ASSOC_FAX");
    text(FEditAddressLine1, "ASSOC_ADDRESS_LINE1");
    text(FEditAddressLine2, "ASSOC_ADDRESS_LINE2");
    text(FEditAddressLine3, "ASSOC_ADDRESS_LINE3");
    text(FEditCity, "ASSOC_ADDRESS_CITY");
    text(FEditZip, "ASSOC_ADDRESS_ZIP");
    v_EditAddressURL = text(FEditAddressURL, "ASSOC_URL");
    v_EditEmailAddress = text(FEditEmailAddress, "ASSOC_EMAIL");
    // Lets a change of the address adjust the sending rule next to it, through
    // EmailAddressChanged.
    v_EditEmailAddress->SetOnChange([this](const QString &AText) { EmailAddressChanged(AText); });

    // A NULL date shows as an empty box, and an empty box is written back as NULL.
    v_DateBirthDate = TTextEditView::Link(
        this, manager, FDateBirthDate, true,
        [record] {
            const Variant value = record->GetValueByName(QStringLiteral("ASSOC_BIRTH_DATE"));
            return value.IsNull() ? QString() : DateEditText(value.ToDouble());
        },
        [record](const QString &AText) {
            TDateTime date = 0;
            bool empty = false;
            // Validity and emptiness are reported separately. Without the test of the empty flag,
            // a cleared box could store the initial 0 as a real date; text that cannot be parsed
            // also becomes NULL here, and Validate is what reports it to the user.
            const bool valid = ParseDateEditText(AText, date, empty);
            record->SetValueByName(
                QStringLiteral("ASSOC_BIRTH_DATE"), valid && !empty ? Variant::FromDateTime(date) : Variant::Null());
        });

    TTextComboBoxView::Create(
        this, manager, FComboEntityType, std::make_unique<TInputControlData_TextList>(QStringList()))
        ->Link(getter("ASSOC_ENTITY_TYPE"), setter("ASSOC_ENTITY_TYPE"));
    // A NULL mark reads as unchecked, and writing the control back then stores false in its place.
    TCheckBoxView::Link(
        this, manager, FCheckMailLists,
        [record] { return record->GetBoolOrFalseByName(QStringLiteral("ASSOC_MAIL_LIST")); },
        [record](bool AValue) { record->SetValueByName(QStringLiteral("ASSOC_MAIL_LIST"), Variant(AValue)); });

    // The name parts, the salutation and its type are linked as one group rather than as single
    // boxes. The group is kept because Validate asks it to check the person as a whole.
    vg_Person = manager->AddGroup(std::make_unique<TInputControlGroup_Person>(psakAssociate, manager, this));
    vg_Person->Link(record, FComboPrefix, QStringLiteral("ASSOC_PREFIX"), FComboSalutationType,
        QStringLiteral("ASSOC_SALUTATION_TYPE"), FEditSalutation, QStringLiteral("ASSOC_SALUTATION"), FComboSuffix,
        QStringLiteral("ASSOC_SUFFIX"), FEditLastName, QStringLiteral("ASSOC_LAST_NAME"), FEditMiddleName,
        QStringLiteral("ASSOC_MIDDLE_NAME"), FEditFirstName, QStringLiteral("ASSOC_FIRST_NAME"));

    v_cbxEmailLists = TInputControlData_EmailAddressSendPermissions::Link(this, manager, FCbxEmailLists);
    v_cbxEmailLists->LinkInteger(
        [record] {
            // A new associate starts on the default rule.
            return record->GetAssociateID() == 0 ? int(TEmailAddressSendPermissionsHelper::GetDefault())
                                                 : int(record->GetEmailList());
        },
        [record](int AValue) {
            // A negative value means there is no rule to convert, so the default is stored instead
            // of passing it to FromInt.
            record->SetEmailList(AValue < 0 ? TEmailAddressSendPermissionsHelper::GetDefault()
                                            : TEmailAddressSendPermissionsHelper::FromInt(AValue));
        });
    v_cbxLanguage = TInputControlData_PersonLanguage::Link(this, manager, FCbxLanguage);
    v_cbxLanguage->Link(getter("ASSOC_LANGUAGE"), setter("ASSOC_LANGUAGE"));
    v_ComboCountry = TInputControlData_AddressCountry::Link(this, manager, QString(), ctEditControl, FComboCountry);
    v_ComboCountry->Link(getter("ASSOC_ADDRESS_COUNTRY"), setter("ASSOC_ADDRESS_COUNTRY"));
    v_ComboState = TInputControlData_AddressState::Link(this, manager, QString(), ctEditControl, FComboState);
    v_ComboState->Link(getter("ASSOC_ADDRESS_STATE"), setter("ASSOC_ADDRESS_STATE"));

    // The memo occupies two columns, the plain text and the compressed rich text, which are read
    // and written together.
    TRichViewFrameView::Link(
        this, manager, FEditorFrame1->Editor(),
        [record] {
            TExtRichText memo;
            memo.PlainText = record->GetStringByName(QStringLiteral("ASSOC_NOTES"));
            memo.RichTextZip = record->GetValueByName(QStringLiteral("ASSOC_NOTES_RTF"));
            return memo;
        },
        [record](const TExtRichText &AMemo) {
            record->SetStringByName(QStringLiteral("ASSOC_NOTES"), AMemo.PlainText);
            // NULL is written when the memo has no formatting; otherwise an earlier formatted
            // version would stay beside the new plain text.
            record->SetValueByName(
                QStringLiteral("ASSOC_NOTES_RTF"), AMemo.HasRichText() ? AMemo.RichTextZip : Variant::Null());
        });
}

// Stores the ids without starting the load itself. With an AAssociateID of 0 the form prepares a
// new associate, and ACustomerID is then the client it will belong to.
void TfrmEditCustomerAssociate::LoadAssociate(qint64 AAssociateID, qint64 ACustomerID)
{
    FCustomerID = ACustomerID;
    f_AssociateID->SetFilterValue(AAssociateID, TBarMenuFilterView::fceNo);
}

// Sets the state that is kept outside the linked controls after each load, so nothing from the
// values shown before remains. The base goes first.
void TfrmEditCustomerAssociate::FormLoaded(bool AFirstLoad)
{
    TfrmBarManagerInputBase::FormLoaded(AFirstLoad);
    if (IsExistingEntity()) {
        // A working copy of the mark: the Status menu changes it, and the record gets it back in
        // Save.
        FIsDeleted = FAssociate->GetDeletedValue();
        // The client stored in the record wins over the one passed in. If LoadAssociate got client
        // 12 and the record says 15, the form continues with 15; if the record says 0, it stays
        // with 12.
        if (const qint64 customer = FAssociate->GetCustomerID())
            FCustomerID = customer;
        SetInfoPanelGreetingText(QStringLiteral("You are editing a client associate."));
    } else {
        FIsDeleted = false;
        SetInfoPanelGreetingText(QStringLiteral("You are creating a new client associate."));
    }
    // Has to be worked out here because EmailAddressChanged ignores changes made during loading.
    FEmailWasBlank = Trim(FEditEmailAddress->text()).isEmpty();
    // Called directly because the box sends no signal when the loaded text equals the text it
    // already had.
    URLChanged(FEditAddressURL->text());
    // Follows the client's id above, since the caption names the client.
    setWindowTitle(BuildCaption());
    UpdateAllControls();
}

// Chooses by the record's id: 0 gives "Create new associate for" and the client, any other id
// gives "Edit", the associate, "for" and the client. Save calls it again because the first save
// changes the id.
QString TfrmEditCustomerAssociate::BuildCaption() const
{
    const QString customer = FFactory->GetDescription(etCustomer, FCustomerID, true, false);
    const qint64 id = FAssociate->GetAssociateID();
    if (id == 0)
        return QStringLiteral("Create new associate for ") + customer;
    return QStringLiteral("Edit ")
        + TDBC_CustomerAssociateRecord::GetCustomerAssociateDescription(FFactory, id, true, false)
        + QStringLiteral(" for ") + customer;
}

// Reports one problem at a time: the base's checks, then the person, then the birth date. An empty
// AMessage means that all of them passed.
void TfrmEditCustomerAssociate::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    if (!AMessage.isEmpty())
        return;
    // The group reports its error through the callback, which fills the message together with the
    // action that moves the focus to the control concerned.
    if (!vg_Person->Validate([&](const QString &AError, const std::function<void()> &AFocus) {
            AMessage = AError;
            AFocusHandler = AFocus;
        }))
        return;
    TDateTime birthDate = 0;
    bool noBirthDate = false;
    // Uses the same parser as the birth date's setter, so text accepted here is read the same way
    // when it is stored.
    if (!ParseDateEditText(FDateBirthDate->text(), birthDate, noBirthDate)) {
        AMessage = QStringLiteral("Please enter the birth date.");
        // Stored rather than run, so the caller can show the message before moving the focus.
        AFocusHandler = [this] { FDateBirthDate->setFocus(); };
    }
}

// Returns false before touching the record when the base refuses the save. A failure while writing
// is thrown on to the caller instead, so false and an exception mean different things.
bool TfrmEditCustomerAssociate::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    // Read before the insert gives the record its id, because the choice is needed again after the
    // write.
    const bool isNew = IsNewEntity();
    ShowHourglassCursor();
    // Reload returns at once while saving is in progress, so a reload set off by this write cannot
    // replace the values being saved.
    BeginSaving();
    try {
        WriteToLinkedObjects();
        // The client and the deleted mark have no linked control, so they must be put into the
        // record after the controls and before the write.
        FAssociate->SetCustomerID(FCustomerID);
        FAssociate->SetValueByName(QStringLiteral("ASSOC_DELETED"), Variant(FIsDeleted));
        if (isNew)
            FAssociate->NotifyDBC_Insert(this);
        else
            FAssociate->NotifyDBC_Update(this);
    } catch (...) {
        // Ends the saving state and restores the cursor before passing the error on; otherwise the
        // window would keep refusing reloads under an hourglass.
        EndSaving();
        HideHourglassCursor();
        UpdateAllControls();
        throw;
    }
    // Points the filter at the id just assigned, so the window follows the saved associate from
    // now on. It happens before EndSaving, while Reload is still blocked.
    if (isNew)
        f_AssociateID->SetFilterValue(FAssociate->GetAssociateID(), TBarMenuFilterView::fceNo);
    EndSaving();
    HideHourglassCursor();
    // The text just saved becomes the memo's new unmodified state.
    FEditorFrame1->Editor()->document()->setModified(false);
    setWindowTitle(BuildCaption());
    UpdateAllControls();
    return true;
}

// The texts come as the heading and question, then a button and its explanation for saving,
// discarding and going back. They speak of closing the window; Reload has its own wording.
TSaveDialogMessage TfrmEditCustomerAssociate::GetSaveDialogMessage()
{
    return {QStringLiteral("You have made changes to the associate profile"),
        QStringLiteral("What do you want to do with your changes?"), QStringLiteral("Save the changes"),
        QStringLiteral("Save changes and close this window."), QStringLiteral("Discard the changes"),
        QStringLiteral("Discard changes and close this window."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing.")};
}

// Does nothing before initialization, during a load or save, or for a new associate, which has no
// stored values to read again. Unsaved changes are put to the user first.
void TfrmEditCustomerAssociate::Reload()
{
    if (!IsInitialized() || IsLoading() || IsSaving() || IsNewEntity())
        return;
    if (IsFormModified()) {
        switch (ShowTwoChoiceQuestion(QStringLiteral("You have made changes to the associate profile"),
            QStringLiteral("What do you want to do with your changes?"), QStringLiteral("Save the changes"),
            QStringLiteral("Save changes and reload this window."), QStringLiteral("Discard the changes"),
            QStringLiteral("Discard changes and reload this window."))) {
        case mrYes:
            // Leaves without the base's reload whether or not the save succeeded, so edits kept
            // after a refused save are not overwritten.
            Save();
            return;
        case mrNo:
            break;
        default:
            return;
        }
    }
    // The question above replaces the editor base's own.
    TfrmBarManagerModalBase::Reload();
}

bool TfrmEditCustomerAssociate::UpdateAllControls()
{
    const bool result = TfrmBarManagerInputBase::UpdateAllControls();
    // The status actions are created late in the constructor; a call before that has no Status
    // menu to update.
    if (!FActStatusDelete)
        return result;
    const bool usable = IsInitialized() && IsFormLoaded() && !IsLoading() && !IsFormReadOnly();
    FBarsiStatus->SetEnabled(usable);
    FBarsiStatus->SetCaption(FIsDeleted ? QStringLiteral("Deleted") : QStringLiteral("Active"));
    // Borrows the image of the entry that leads to the current state, so the sub-menu and its
    // entries match.
    FBarsiStatus->SetImageIndex(FIsDeleted ? FActStatusDelete->ImageIndex() : FActStatusUndelete->ImageIndex());
    // While the form is usable, exactly one entry is enabled. With the mark set, the caption reads
    // "Deleted" and just the undelete entry can be chosen.
    FActStatusDelete->setEnabled(usable && !FIsDeleted);
    FActStatusUndelete->setEnabled(usable && FIsDeleted);
    return result;
}

// Changes the form's copy and marks the form modified; the record is not touched until Save.
// Choosing the state already in force does nothing, so it cannot cause a needless question about
// changes.
void TfrmEditCustomerAssociate::SetDeletedMark(bool ADeleted)
{
    if (!IsInitialized() || IsLoading() || FIsDeleted == ADeleted)
        return;
    FIsDeleted = ADeleted;
    SetFormModified(true);
    UpdateAllControls();
}

// Moves the sending rule when the address appears or disappears, not at each keystroke. From
// blank, typing "a" sets pesSend; going on to "ab" leaves the rule alone, so a choice made by the
// user in between survives; clearing the box sets pesDoNotSend.
void TfrmEditCustomerAssociate::EmailAddressChanged(const QString &AText)
{
    // Without this test, loading an associate would overwrite the stored rule and mark the form as
    // modified.
    if (!IsInitialized() || IsLoading())
        return;
    if (Trim(AText).isEmpty()) {
        v_cbxEmailLists->SetPersonEmailSend(pesDoNotSend, false);
        FEmailWasBlank = true;
    } else if (FEmailWasBlank) {
        v_cbxEmailLists->SetPersonEmailSend(pesSend, false);
        FEmailWasBlank = false;
    }
    SetFormModified(true);
}

void TfrmEditCustomerAssociate::URLChanged(const QString &AText)
{
    // The caption opens the address too, but only while there is one.
    const bool hasURL = !Trim(AText).isEmpty();
    FBtnOpenCustomerURL->setEnabled(hasURL);
    // The target "#" is a dummy that just makes the label clickable; OpenCustomerURL takes the
    // address from the box.
    FURLCaption->setText(
        hasURL ? QStringLiteral("<a href=\"#\">") + kURLCaption + QStringLiteral("</a>") : kURLCaption);
    FURLCaption->setCursor(hasURL ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Reads the box and not the record, so an address can be tried before it is saved.
void TfrmEditCustomerAssociate::OpenCustomerURL()
{
    const QString address = Trim(FEditAddressURL->text());
    if (address.isEmpty()) {
        ShowErrorMessage(kURLCaption + QStringLiteral(" URL is not defined."));
        return;
    }
    if (!OpenWebAddress(address))
        ShowErrorMessage(QStringLiteral("Failed to open the web address ") + WebAddressToOpen(address)
            + QStringLiteral(". Check the address and your default web browser."));
}

// Enlarges the memo by hiding the other boxes and lets the layout give it their room. After the
// first click the flag is true, the boxes are hidden and the button reads "Restore"; the next
// click reverses this.
void TfrmEditCustomerAssociate::ToggleMemo()
{
    FMemoMaximized = !FMemoMaximized;
    // Painting is held back until all the boxes have changed, so the window is redrawn once
    // instead of step by step.
    setUpdatesEnabled(false);
    for (QGroupBox *group : {FGroupCorporate, FGroupAssociate, FGroupAddress})
        group->setVisible(!FMemoMaximized);
    FBtnMemo->setText(FMemoMaximized ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
    setUpdatesEnabled(true);
}

// ---- Show routines

namespace {

// Common path of both show routines; an AAssociateID of 0 opens an empty form. It throws before
// creating a window when there is no factory, because the constructor uses the factory straight
// away.
TfrmEditCustomerAssociate *ShowAssociateForm(qint64 AAssociateID, qint64 ACustomerID)
{
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!factory)
        throw Exception(QStringLiteral("Client associates cannot be opened before a database is connected."));
    auto *form = new TfrmEditCustomerAssociate(factory);
    form->LoadAssociate(AAssociateID, ACustomerID);
    if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm())) {
        main->ShowChildWindow(form);
    } else {
        // Outside the main window the form has no parent to delete it, so it must delete itself
        // when closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
    // The ids were set above, so initialization and the load that follows already know which
    // associate and client are meant.
    form->InitializeForm();
    form->Load();
    return form;
}

} // namespace

// Opens a fresh window at each call, so several new associates can be entered side by side.
void ShowFormCreateCustomerAssociate(qint64 ACustomerID)
{
    ShowAssociateForm(0, ACustomerID);
}

// Brings forward an editor already open on this associate, so that two windows do not hold
// competing changes to it. ACustomerID matters just when a new window has to be opened.
void ShowFormEditCustomerAssociate(qint64 AAssociateID, qint64 ACustomerID)
{
    if (FocusOpenEditor<TfrmEditCustomerAssociate>(ValueDescriptorFactory(), AAssociateID))
        return;
    ShowAssociateForm(AAssociateID, ACustomerID);
}

} // namespace bcv
