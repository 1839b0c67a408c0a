/*
 * Builds and runs the window that creates, edits or duplicates one office. The window works on a
 * record of its own: a new one made in the constructor, or a copy of the cached one taken in
 * LoadInternal. ReadRecord moves values from that record into the controls and WriteRecord moves
 * them back during SaveData, both walking the same table of edits. An FOfficeID of 0 means the
 * office has no row yet; SaveData sets it after the insert. The free functions at the end build
 * the window, initialise it, load it and only then show it modally.
 */
#include "screens/admin/FormEditOffice.h"

#include "datacache/ClassPersonSalutation.h"
#include "datacache/DBC_Factory.h"
#include "gui/InfoPanel.h"
#include "gui/UnitDataModule.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/orglinks/ClassVDCG_Address.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "records/offices/ClassDBC_Offices.h"
#include "screens/admin/AdminCommandIcons.h"
#include "screens/admin/AdminScreensContext.h"
#include "security/UnitPermissions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace bcv {

namespace {

/// The plain edits: name, caption, group, the record's getter and setter.
struct TOfficeEdit {
    // Serves both as the widget's object name and as its key in FEdits, through which ReadRecord
    // and WriteRecord find the edit. Two entries with one name would leave the first edit out of
    // reach.
    const char *Name;
    const char *Caption;
    // Indexes kGroups and the constructor's forms array, so it has to stay within 0 to 3.
    int Group;
    QString (TDBC_OfficeRecord::*Get)() const;
    // Null marks a value that is shown but not written back; WriteRecord skips such an entry.
    void (TDBC_OfficeRecord::*Set)(const QString &);
};

// The position is the group number used in kEdits. Even groups go to the left column and odd ones
// to the right, so Office and Location stand left, Contact and QuickBooks right.
const QString kGroups[] = {QStringLiteral("Office"), QStringLiteral("Contact"), QStringLiteral("Location"),
    QStringLiteral("QuickBooks sync info")};

// Within a group the rows appear in this order. The constructor inserts the State row at a fixed
// position, so adding or moving an entry of group 0 means checking that number too.
const TOfficeEdit kEdits[] = {
    {"edtDetailOfficeName", "Office name:", 0, &TDBC_OfficeRecord::GetOfficeName, &TDBC_OfficeRecord::SetOfficeName},
    {"edtDetailAddressLine1", "Address line 1:", 0, &TDBC_OfficeRecord::GetAddressLine1,
        &TDBC_OfficeRecord::SetAddressLine1},
    {"edtDetailAddressLine2", "Address line 2:", 0, &TDBC_OfficeRecord::GetAddressLine2,
        &TDBC_OfficeRecord::SetAddressLine2},
    {"edtDetailAddressLine3", "Address line 3:", 0, &TDBC_OfficeRecord::GetAddressLine3,
        &TDBC_OfficeRecord::SetAddressLine3},
    {"edtDetailAddressCity", "City:", 0, &TDBC_OfficeRecord::GetCity, &TDBC_OfficeRecord::SetCity},
    {"edtDetailAddressZIP", "ZIP:", 0, &TDBC_OfficeRecord::GetZip, &TDBC_OfficeRecord::SetZip},
    {"edtContactPosition", "Position:", 1, &TDBC_OfficeRecord::GetContactPersonPosition,
        &TDBC_OfficeRecord::SetContactPersonPosition},
    {"edtContactEmail", "Email:", 1, &TDBC_OfficeRecord::GetEmail, &TDBC_OfficeRecord::SetEmail},
    {"edtContactWebSite", "Web site:", 1, &TDBC_OfficeRecord::GetWebSite, &TDBC_OfficeRecord::SetWebSite},
    {"edtContactPhone1", "Phone 1:", 1, &TDBC_OfficeRecord::GetPhone1, &TDBC_OfficeRecord::SetPhone1},
    {"edtContactPhone2", "Phone 2:", 1, &TDBC_OfficeRecord::GetPhone2, &TDBC_OfficeRecord::SetPhone2},
    {"edtContactFax", "Fax:", 1, &TDBC_OfficeRecord::GetFax, &TDBC_OfficeRecord::SetFax},
    {"edtLocationType", "Location type:", 2, &TDBC_OfficeRecord::GetLocationType, &TDBC_OfficeRecord::SetLocationType},
    {"edtLocationCode", "Location code:", 2, &TDBC_OfficeRecord::GetLocationCode, &TDBC_OfficeRecord::SetLocationCode},
    {"edtLocationLatitude", "Latitude:", 2, &TDBC_OfficeRecord::GetLatitude, &TDBC_OfficeRecord::SetLatitude},
    {"edtLocationLongitude", "Longitude:", 2, &TDBC_OfficeRecord::GetLongitude, &TDBC_OfficeRecord::SetLongitude},
    {"edtQuickBooksSyncingCompanyName", "Company name:", 3, &TDBC_OfficeRecord::GetQBCompanyName, nullptr},
    {"edtQuickBooksSyncingFileName", "File name:", 3, &TDBC_OfficeRecord::GetQBFileName, nullptr},
};

/// The five contact-person name parts, in the record's order.
const char *const kPersonEdits[]
    = {"cbxContactPrefix", "edtContactFirstName", "edtContactMiddleName", "edtContactLastName", "cbxContactSuffix"};
// Runs parallel to kPersonEdits: the constructor pairs the two by index, and ReadRecord and
// WriteRecord rely on the same five positions.
const char *const kPersonCaptions[] = {"Prefix:", "First name:", "Middle name:", "Last name:", "Suffix:"};

QString Trimmed(const QString &AText)
{
    return AText.trimmed();
}

} // namespace

// Creates the controls and commands, but fetches nothing for an existing office; its values arrive
// with LoadInternal. A new office gets its record here, so that LoadInternal has something to
// show.
TfrmEditOffice::TfrmEditOffice(qint64 AOfficeID, std::function<void(TDBC_OfficeRecord &)> ADefaults, QWidget *AParent)
    : TfrmBarManagerModalBase(AParent), FDBC_Factory(AdminScreensFactory()), FOfficeID(AOfficeID)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmEditOffice.BarManager");
    HideReloadButton();
    auto *root = new QVBoxLayout(ContentPanel());
    auto *panel = new QFrame(ContentPanel());
    root->addWidget(panel);
    FInfoPanel = std::make_unique<TInfoPanel>(this, panel);
    auto *columns = new QHBoxLayout();
    root->addLayout(columns, 1);
    QFormLayout *forms[4] = {};
    QVBoxLayout *left = new QVBoxLayout();
    QVBoxLayout *right = new QVBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    for (int group = 0; group < 4; ++group) {
        auto *box = new QGroupBox(kGroups[group], ContentPanel());
        forms[group] = new QFormLayout(box);
        (group % 2 == 0 ? left : right)->addWidget(box);
        // The edits join this box later, when addRow makes them its children, and they then take
        // on its disabled state. Disabling the still empty box is therefore enough.
        if (group == 3)
            box->setEnabled(false); // the QuickBooks link is shown, never edited here
    }
    for (const TOfficeEdit &edit : kEdits) {
        auto *line = new QLineEdit(ContentPanel());
        line->setObjectName(QLatin1String(edit.Name));
        forms[edit.Group]->addRow(QLatin1String(edit.Caption), line);
        FEdits.insert(QLatin1String(edit.Name), line);
        // Setting a text from code fires this signal as well. ReadRecord raises FSettingControls
        // while it fills the controls, so that loading does not count as a user's change; the
        // handlers below use the same guard.
        connect(line, &QLineEdit::textChanged, this, [this] {
            if (!FSettingControls)
                SetFormModified();
        });
    }
    cbxDetailAddressState = new QComboBox(ContentPanel());
    cbxDetailAddressState->setObjectName(QStringLiteral("cbxDetailAddressState"));
    // Editable, so a stored state that is not in the list can still be shown and saved again.
    cbxDetailAddressState->setEditable(true);
    cbxDetailAddressState->addItems(AddressStateCodes());
    cbxDetailAddressCountry = new QComboBox(ContentPanel());
    cbxDetailAddressCountry->setObjectName(QStringLiteral("cbxDetailAddressCountry"));
    cbxDetailAddressCountry->setEditable(true);
    cbxDetailAddressCountry->addItems(AddressCountryNames());
    // Group 0 now holds the name, three address lines, city and ZIP in rows 0 to 5. Inserting at 5
    // puts State before ZIP and moves ZIP to row 6; Country is then appended as row 7.
    forms[0]->insertRow(5, QStringLiteral("State:"), cbxDetailAddressState);
    forms[0]->addRow(QStringLiteral("Country:"), cbxDetailAddressCountry);
    // Goes into rows 0 to 4 and so pushes the Position row of the table down to 5. Prefix and
    // suffix are line edits like the rest, which lets all five parts live in FEdits.
    for (int i = 0; i < 5; ++i) {
        auto *line = new QLineEdit(ContentPanel());
        line->setObjectName(QLatin1String(kPersonEdits[i]));
        forms[1]->insertRow(i, QLatin1String(kPersonCaptions[i]), line);
        FEdits.insert(QLatin1String(kPersonEdits[i]), line);
        connect(line, &QLineEdit::textChanged, this, [this] {
            if (!FSettingControls)
                SetFormModified();
        });
    }
    memAccessDetail = new QPlainTextEdit(ContentPanel());
    memAccessDetail->setObjectName(QStringLiteral("memAccessDetail"));
    forms[2]->addRow(QStringLiteral("Access details:"), memAccessDetail);
    for (QComboBox *combo : {cbxDetailAddressState, cbxDetailAddressCountry})
        connect(combo, &QComboBox::currentTextChanged, this, [this] {
            if (!FSettingControls)
                SetFormModified();
        });
    connect(memAccessDetail, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSettingControls)
            SetFormModified();
    });

    TBarManager *bars = BarManager();
    TBar *bar = bars->AddBar(QStringLiteral("Office Actions"), QStringLiteral("barOfficeActions"));
    bar->SetLargeItems(true);
    // Makes one ribbon command: an action, a large button and the view that links them. It
    // captures the constructor's locals by reference, so it must not outlive the constructor; the
    // handlers passed to the view capture just the form.
    const auto command = [&](const char *AName, const char *ACaption, int AImage, TAdminCommand ACommand) {
        auto *action = new TAction(this);
        action->setObjectName(QLatin1String(AName));
        action->SetCaption(QLatin1String(ACaption));
        auto *button = new TBarLargeButton(bars);
        button->SetCaption(QLatin1String(ACaption));
        SetAdminCommandIcon(button, ACommand);
        bar->ItemLinks().Add(button);
        return &TVdcActionView::Link(&ActionManager(), action, {button})
                    .SetActionInfo(QLatin1String(ACaption))
                    .SetActionSmallImageIndex(AImage)
                    .SetActionLargeImageIndex(AImage);
    };
    // A new office can be saved without any edit, since ADefaults may already have filled its
    // fields.
    command("actOfficeSave", "Save", 7, TAdminCommand::Save)
        ->AddOnEnable([this] { return IsFormModified() || FOfficeID == 0; })
        .SetOnExecute([this] { Save(); });
    command("actOfficeSaveAndClose", "Save And Close", 9, TAdminCommand::Save)->SetOnExecute([this] {
        SaveAndClose();
    });
    TVdcActionView *makeDefault
        = command("actMakeDefaultForInvoicing", "Make Default For Invoicing", 56, TAdminCommand::MakeDefault);
    actMakeDefaultForInvoicing = makeDefault->Action();
    // For an existing office FRecord is null until LoadInternal has run, so the null check has to
    // come before the flag is read.
    makeDefault->AddOnEnable([this] { return FRecord && !FRecord->GetIsDefaultInvoice(); }).SetOnExecute([this] {
        MakeDefaultForInvoicing();
    });
    RibbonTab()->InsertGroup(0, bar);
    // Goes with the enable rule of Save: an untouched new office may still be saved. SaveData
    // drops the flag once the row exists.
    FIgnoreFormModifiedOnSave = AOfficeID == 0;

    if (AOfficeID == 0) {
        std::unique_ptr<TDBC_Record> record = FDBC_Factory.GetDBC<TDBC_Offices>()->CreateDatabaseRecord();
        // Ownership moves from the base-typed pointer to FRecord. The cast relies on the office
        // table creating office records.
        FRecord.reset(static_cast<TDBC_OfficeRecord *>(record.release()));
        // The reset comes before ADefaults; the other way round it would overwrite the values
        // copied for a duplicate.
        FRecord->SetAllValuesToDefault();
        if (ADefaults)
            ADefaults(*FRecord);
    }
    if (!CanEditOffices())
        SetFormReadOnly(true);
    UpdateCaption();
    resize(900, 600);
}

TfrmEditOffice::~TfrmEditOffice()
{
    // Ends the info panel while the form and the frame it was built on still exist; the frame is a
    // child widget and goes later, in the base destructor.
    FInfoPanel.reset();
}

// Runs in the constructor and after each successful save, so the window turns from creating to
// editing as soon as FOfficeID is set. With a new ID of 12 the title changes from "Create Office"
// to "Edit Office #12".
void TfrmEditOffice::UpdateCaption()
{
    const bool isNew = FOfficeID == 0;
    setWindowTitle(
        isNew ? QStringLiteral("Create Office") : QStringLiteral("Edit Office #") + QString::number(FOfficeID));
    if (DM())
        setWindowIcon(DM()->ilToolbarsSmall.GetIcon(isNew ? 150 : 152));
    FInfoPanel->SetTextAndGlyph(isNew ? QStringLiteral("You are creating a new office.")
                                      : QStringLiteral("You are editing ")
                + TDBC_OfficeRecord::GetOfficeDescription(&FDBC_Factory, FOfficeID, true, true) + QLatin1Char('.'),
        TInfoPanel::gtInfo);
}

// Replaces FRecord with a fresh copy of the cached office and shows it. With FOfficeID 0 nothing
// is fetched and the record prepared by the constructor is shown.
void TfrmEditOffice::LoadInternal()
{
    if (FOfficeID != 0) {
        IDBC_CacheRecord<TDBC_OfficeRecord> cached = FDBC_Factory.GetDBC<TDBC_Offices>()->GetRecordIntf(FOfficeID);
        if (!cached) {
            ShowErrorMessage(QStringLiteral("Failed to load office #") + QString::number(FOfficeID));
            // Leaves before ReadRecord, which dereferences FRecord. After a failed first load
            // FRecord is still null, and SaveData then refuses to write.
            return;
        }
        // Working on a copy keeps unsaved input out of the cached record. The reference to the
        // cache is let go as soon as the copy exists.
        std::unique_ptr<TSQL_Record> copy = cached->GetCopy();
        cached = {};
        FRecord.reset(static_cast<TDBC_OfficeRecord *>(copy.release()));
    }
    ReadRecord();
}

// Needs a non-null FRecord. Each assignment can fire a change signal at once, so the flag has to
// stay raised from the first control to the last. The get() in the loop is needed because
// unique_ptr offers no ->* operator.
void TfrmEditOffice::ReadRecord()
{
    FSettingControls = true;
    for (const TOfficeEdit &edit : kEdits)
        FEdits.value(QLatin1String(edit.Name))->setText((FRecord.get()->*edit.Get)());
    QString prefix, first, middle, last, suffix;
    FRecord->GetContactPerson(prefix, first, middle, last, suffix);
    const QString person[] = {prefix, first, middle, last, suffix};
    for (int i = 0; i < 5; ++i)
        FEdits.value(QLatin1String(kPersonEdits[i]))->setText(person[i]);
    cbxDetailAddressState->setCurrentText(FRecord->GetState());
    cbxDetailAddressCountry->setCurrentText(FRecord->GetCountry());
    memAccessDetail->setPlainText(FRecord->GetAccessDetail());
    FSettingControls = false;
}

// Copies the controls into the record without touching the form's own state. Edits and combo texts
// are trimmed, while the access details keep their spaces and line breaks as typed.
void TfrmEditOffice::WriteRecord(TDBC_OfficeRecord &ARecord) const
{
    for (const TOfficeEdit &edit : kEdits)
        if (edit.Set)
            (ARecord.*edit.Set)(Trimmed(FEdits.value(QLatin1String(edit.Name))->text()));
    ARecord.SetContactPerson(Trimmed(FEdits.value(QLatin1String(kPersonEdits[0]))->text()),
        Trimmed(FEdits.value(QLatin1String(kPersonEdits[1]))->text()),
        Trimmed(FEdits.value(QLatin1String(kPersonEdits[2]))->text()),
        Trimmed(FEdits.value(QLatin1String(kPersonEdits[3]))->text()),
        Trimmed(FEdits.value(QLatin1String(kPersonEdits[4]))->text()));
    ARecord.SetState(Trimmed(cbxDetailAddressState->currentText()));
    ARecord.SetCountry(Trimmed(cbxDetailAddressCountry->currentText()));
    ARecord.SetAccessDetail(memAccessDetail->toPlainText());
}

// Stops at the first problem. AFocus points to the name edit from the start and is cleared only on
// success, so both error returns send the user there.
QString TfrmEditOffice::GetFirstInputError(QWidget *&AFocus)
{
    QLineEdit *name = FEdits.value(QStringLiteral("edtDetailOfficeName"));
    AFocus = name;
    const QString trimmed = name->text().trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Empty office name is not allowed. Please enter an office name.");
    bool deleted = false;
    // A match that comes back with the deleted mark is let through, so the name of a deleted
    // office can be used again.
    if (FDBC_Factory.GetDBC<TDBC_Offices>()->HasDuplicateOfficeName(FOfficeID, trimmed, deleted) && !deleted)
        return QStringLiteral("Office with such name already exists. Please enter another office name.");
    AFocus = nullptr;
    return QString();
}

// Validates, fills FRecord from the controls and then inserts or updates. Returning false tells
// the caller that nothing was written; MakeDefaultForInvoicing depends on that.
bool TfrmEditOffice::SaveData()
{
    QWidget *focus = nullptr;
    const QString error = GetFirstInputError(focus);
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        if (focus)
            focus->setFocus();
        return false;
    }
    if (!FRecord)
        return false;
    // Clears earlier change marks before WriteRecord sets the new values; done afterwards, it
    // would discard the marks of this very save.
    if (FOfficeID != 0)
        FRecord->ResetModified();
    WriteRecord(*FRecord);
    if (FOfficeID == 0) {
        FRecord->CreateNewOffice(AdminSessionMutex(), this, nullptr);
        // From here on the form edits an existing office, so the next save takes the update
        // branch. If the insert throws, this line is not reached and a retry inserts again.
        FOfficeID = FRecord->GetOfficeID();
        FIgnoreFormModifiedOnSave = false;
    } else {
        FRecord->UpdateOffice(AdminSessionMutex(), this, nullptr);
    }
    UpdateCaption();
    return true;
}

// Works on a stored office only. Unsaved changes or a missing row lead to a question first, and
// any answer but yes leaves everything as it was.
void TfrmEditOffice::MakeDefaultForInvoicing()
{
    if (IsFormModified() || FOfficeID == 0) {
        if (AskConfirmation(QStringLiteral("The office must be saved first."),
                QStringLiteral("Save the office and make it the default for invoicing."),
                QStringLiteral("Go back to editing."))
            != mrYes)
            return;
        // A failed save, for example because of an empty name, also stops the command.
        if (!Save())
            return;
    }
    FRecord->MakeDefaultForInvoicing(AdminSessionMutex(), this, nullptr);
    // Has the enable conditions checked again, among them this command's own, which looks at the
    // default mark of FRecord.
    FireUpdateAllControls();
}

TSaveDialogMessage TfrmEditOffice::GetSaveDialogMessage()
{
    TSaveDialogMessage message = TfrmBarManagerModalBase::GetSaveDialogMessage();
    message.FormCaption = QStringLiteral("Save office");
    message.FormQuestion = QStringLiteral("You have made changes to the office. Do you want to save them?");
    return message;
}

bool TfrmEditOffice::UpdateAllControls()
{
    return TfrmBarManagerModalBase::UpdateAllControls();
}

bool ShowFormEditOffice(qint64 AOfficeID)
{
    auto form = std::make_unique<TfrmEditOffice>(AOfficeID, nullptr, AdminOwnerWindow());
    // A widget with a parent is embedded in it by default; the flag keeps the form a window of its
    // own while the parent still owns it.
    if (AdminOwnerWindow())
        form->setWindowFlag(Qt::Window);
    form->InitializeForm();
    form->Reload(); // loaded before it shows: a close never meets a running load
    return form->ShowModal() == mrOk;
}

// Opens the editor as a new office (ID 0) and hands it a callback that copies the chosen fields.
// The office name is not among them, so it stays at the record's default until the user enters
// one. Returns false without a window when the source is not cached.
bool ShowFormDuplicateOffice(qint64 AOfficeID)
{
    TDBC_Factory &factory = AdminScreensFactory();
    IDBC_CacheRecord<TDBC_OfficeRecord> cached = factory.GetDBC<TDBC_Offices>()->GetRecordIntf(AOfficeID);
    if (!cached)
        return false;
    // std::function needs a copyable callable, and a captured unique_ptr would make the lambda
    // move-only; hence the shared_ptr. It also keeps the source copy alive for as long as the
    // callback exists.
    std::shared_ptr<TSQL_Record> source(cached->GetCopy().release());
    cached = {};
    auto form = std::make_unique<TfrmEditOffice>(
        0,
        [source](TDBC_OfficeRecord &ARecord) {
            const auto &from = static_cast<const TDBC_OfficeRecord &>(*source);
            QString a1, a2, a3, city, state, zip, country;
            from.GetAddress(a1, a2, a3, city, state, zip, country);
            ARecord.SetAddress(a1, a2, a3, city, state, zip, country);
            QString prefix, first, middle, last, suffix;
            from.GetContactPerson(prefix, first, middle, last, suffix);
            ARecord.SetContactPerson(prefix, first, middle, last, suffix);
            ARecord.SetContactPersonPosition(from.GetContactPersonPosition());
            ARecord.SetPhone1(from.GetPhone1());
            ARecord.SetPhone2(from.GetPhone2());
            ARecord.SetFax(from.GetFax());
            ARecord.SetEmail(from.GetEmail());
            ARecord.SetWebSite(from.GetWebSite());
            ARecord.SetLocationType(from.GetLocationType());
            ARecord.SetLocationCode(from.GetLocationCode());
            ARecord.SetLatitude(from.GetLatitude());
            ARecord.SetLongitude(from.GetLongitude());
            ARecord.SetAccessDetail(from.GetAccessDetail());
            // These marks belong to the source office alone, so they are set to empty values
            // outright and do not depend on the record's defaults.
            ARecord.SetIsDefaultInvoice(false);
            ARecord.SetQBFileName(QString());
            ARecord.SetQBCompanyName(QString());
        },
        AdminOwnerWindow());
    if (AdminOwnerWindow())
        form->setWindowFlag(Qt::Window);
    form->InitializeForm();
    form->Reload(); // loaded before it shows: a close never meets a running load
    return form->ShowModal() == mrOk;
}

} // namespace bcv
