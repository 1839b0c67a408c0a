/*
 * Asks for a new password and hands it back enciphered. The constructor builds the command bar,
 * the two edits and the status line, then fills in a generated password shown in plain text.
 * Typing, generating and toggling visibility all end in CheckPasswords, which sets the status text
 * and enables Apply only for an acceptable entry. FShowPasswords decides whether a confirmation is
 * needed, and FSettingPassword silences the edits' change handler while code fills them. Closing
 * goes through done(), and EnterNewPassword wraps the whole exchange for callers.
 */
#include "app/FormEnterNewPassword.h"

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/GuiLayoutManager.h"
#include "gui/InfoPanel.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Passed to the rule check as the shortest accepted length; the info text in the constructor
// states the same 8 in words, so change both together.
constexpr int kMinimumPasswordLength = 8;
constexpr int kGeneratedPasswordLength = 12;

// The button's object name replaces the three-letter prefix of the action's name, so "actOK" gives
// "lbOK". AName therefore needs a prefix of exactly three characters.
TAction *AddCommand(TBarManager *ABars, TBar *ABar, QObject *AOwner, const QString &AName, const QString &ACaption,
    TImageList &AImages, int AImageIndex, bool ABeginGroup = false)
{
    auto *action = new TAction(AOwner);
    action->setObjectName(AName);
    action->SetCaption(ACaption);
    action->SetImages(&AImages);
    action->SetImageIndex(AImageIndex);
    auto *button = new TBarLargeButton(ABars);
    button->setObjectName(QStringLiteral("lb") + AName.mid(3));
    button->SetAction(action);
    button->SetLargeImageIndex(AImageIndex);
    ABar->ItemLinks().Add(button, ABeginGroup);
    return action;
}

} // namespace

TfrmEnterNewPassword::TfrmEnterNewPassword(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEnterNewPassword"));
    setWindowTitle(QStringLiteral("Enter New Password"));
    setModal(true);
    resize(506, 280);

    // The order here fixes the image indexes passed to AddCommand below: icon 10 becomes 0
    // (Apply), 40 becomes 1, 41 becomes 2 and 2 becomes 3 (Cancel).
    for (const int index : {10, 40, 41, 2})
        FImages.Add(ProgramIcon(TProgramImageList::MessageButtons, index).pixmap(FImages.Width(), FImages.Height()));
    bmBase = new TBarManager(this);
    bmBase->setObjectName(QStringLiteral("TfrmEnterNewPassword.BarManager"));
    bmBase->SetLargeImages(&FImages);
    TBar *barControl = bmBase->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    barControl->SetLargeItems(true);
    actOK = AddCommand(bmBase, barControl, this, QStringLiteral("actOK"), QStringLiteral("Apply"), FImages, 0);
    actChangePasswordVisibility = AddCommand(bmBase, barControl, this, QStringLiteral("actChangePasswordVisibility"),
        QStringLiteral("Show Passwords"), FImages, 1);
    actAutoGenerate = AddCommand(
        bmBase, barControl, this, QStringLiteral("actAutoGenerate"), QStringLiteral("Auto Generate"), FImages, 2);
    actCancel = AddCommand(bmBase, barControl, this, QStringLiteral("actCancel"), QStringLiteral("Cancel"), FImages, 3,
        /*ABeginGroup*/ true);
    actOK->SetOnExecute([this] { done(mrOk); }, this);
    actCancel->SetOnExecute([this] { done(mrCancel); }, this);
    actAutoGenerate->SetOnExecute([this] { AutoGenerate(); }, this);
    actChangePasswordVisibility->SetOnExecute([this] { ChangePasswordVisibility(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ribBase = new TRibbon(bmBase, this);
    ribBase->AddTab(QStringLiteral("Home"))->AddGroup(barControl);
    layout->addWidget(ribBase);

    auto *body = new QWidget(this);
    auto *form = new QFormLayout(body);
    lgInfo = new QFrame(body);
    lgInfo->setObjectName(QStringLiteral("lgInfo"));
    form->addRow(lgInfo);
    FNewPasswordEdit = new QLineEdit(body);
    FNewPasswordEdit->setObjectName(QStringLiteral("NewPasswordEdit"));
    FConfPasswordEdit = new QLineEdit(body);
    FConfPasswordEdit->setObjectName(QStringLiteral("ConfPasswordEdit"));
    form->addRow(QStringLiteral("Enter New Password:"), FNewPasswordEdit);
    liEditConfirmPassword = new QWidget(body);
    auto *confirmRow = new QFormLayout(liEditConfirmPassword);
    confirmRow->setContentsMargins(0, 0, 0, 0);
    confirmRow->addRow(QStringLiteral("Confirm Password:"), FConfPasswordEdit);
    form->addRow(liEditConfirmPassword);
    layout->addWidget(body, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("barStatus"));
    status->setSizeGripEnabled(false);
    FStatusLabel = new QLabel(status);
    FStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    status->addWidget(FStatusLabel, 1);
    layout->addWidget(status);

    FInfoPanel = std::make_unique<TInfoPanel>(this, lgInfo);
    FInfoPanel->BeginUpdate();
    FInfoPanel->SetGlyphType(TInfoPanel::gtInfo);
    FInfoPanel->AddLabel(QStringLiteral("You are entering a new password. Password security: at least 8 upper/lower "
                                        "case characters, one digit, one special symbol (i.e. !, %, etc.)."));
    FInfoPanel->EndUpdate();

    // Both edits share one handler, since a change in either can make or break the match.
    for (QLineEdit *edit : {FNewPasswordEdit, FConfPasswordEdit}) {
        edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!FSettingPassword)
                CheckPasswords();
        });
        connect(edit, &QLineEdit::returnPressed, this, [this] { actOK->Execute(); });
    }
    // Loaded only once the bar and its buttons exist, under the same key that done() saves to.
    if (TGuiLayoutManager *layouts = GuiLayoutManager())
        layouts->LoadMenuLayout(*bmBase, QStringLiteral("TfrmEnterNewPassword.BarManager"));
    // Comes last because it writes to the edits, the toggle action and the status label created
    // above.
    AutoGenerate();
}

TfrmEnterNewPassword::~TfrmEnterNewPassword()
{
    // Releases the panel while lgInfo still exists; child widgets are deleted later, by the base
    // class destructor.
    FInfoPanel.reset();
}

// Returns the reason for refusal, or an empty string when the password is acceptable.
QString TfrmEnterNewPassword::CheckPassword(const QString &APassword)
{
    QString message;
    CheckPasswordRules(APassword, pcAll, kMinimumPasswordLength, message);
    return message;
}

void TfrmEnterNewPassword::AutoGenerate()
{
    const QString password = GeneratePassword(kGeneratedPasswordLength, pcAll);
    // Without the flag the first setText would trigger a check while the two edits still differ.
    FSettingPassword = true;
    FNewPasswordEdit->setText(password);
    FConfPasswordEdit->setText(password);
    FSettingPassword = false;
    // Either branch runs CheckPasswords once, and the password always ends up visible so the user
    // can read and note it.
    if (!FShowPasswords)
        ChangePasswordVisibility();
    else
        CheckPasswords();
}

void TfrmEnterNewPassword::ChangePasswordVisibility()
{
    FShowPasswords = !FShowPasswords;
    const QLineEdit::EchoMode mode = FShowPasswords ? QLineEdit::Normal : QLineEdit::Password;
    FNewPasswordEdit->setEchoMode(mode);
    FConfPasswordEdit->setEchoMode(mode);
    actChangePasswordVisibility->SetCaption(
        FShowPasswords ? QStringLiteral("Hide Passwords") : QStringLiteral("Show Passwords"));
    // With the text readable, a confirmation adds nothing, so its row is hidden and CheckPasswords
    // skips the comparison.
    liEditConfirmPassword->setVisible(!FShowPasswords);
    // Going back to hidden empties the confirmation, so a non-empty password must be retyped
    // before Apply is enabled again.
    if (!FShowPasswords) {
        FSettingPassword = true;
        FConfPasswordEdit->clear();
        FSettingPassword = false;
    }
    actChangePasswordVisibility->SetHint(QString());
    CheckPasswords();
}

void TfrmEnterNewPassword::CheckPasswords()
{
    // Mismatch is reported before the rules are tried: hidden "Abcdef1!" with an empty
    // confirmation stops here.
    if (!FShowPasswords && FNewPasswordEdit->text() != FConfPasswordEdit->text()) {
        FStatusLabel->setText(QStringLiteral("Passwords do not match"));
        actOK->setEnabled(false);
        return;
    }
    const QString refusal = CheckPassword(FNewPasswordEdit->text());
    if (refusal.isEmpty())
        FStatusLabel->setText(FShowPasswords ? QStringLiteral("Password is valid") : QStringLiteral("Passwords match"));
    else
        FStatusLabel->setText(refusal);
    actOK->setEnabled(refusal.isEmpty());
}

// Any result other than mrOk is returned as mrCancel, with or without a hook.
TModalResult TfrmEnterNewPassword::Execute()
{
    if (const THook &hook = TDialogHook<TfrmEnterNewPassword>::Get()) {
        // The hook runs without exec() showing the window, so the layout is applied by hand first.
        layout()->activate();
        hook(*this);
        return result() == mrOk ? mrOk : mrCancel;
    }
    return exec() == mrOk ? mrOk : mrCancel;
}

// Saves the bar layout on Cancel as well as on Apply, provided automatic saving is on.
void TfrmEnterNewPassword::done(int AResult)
{
    if (TGuiLayoutManager *layouts = GuiLayoutManager(); layouts && layouts->CanAutoSaveLayout())
        layouts->SaveMenuLayout(*bmBase, QStringLiteral("TfrmEnterNewPassword.BarManager"));
    QDialog::done(AResult);
}

// Qt calls this for Esc and the window's close button; it makes them end with mrCancel, like the
// Cancel command.
void TfrmEnterNewPassword::reject()
{
    done(mrCancel);
}

void TfrmEnterNewPassword::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    FNewPasswordEdit->setFocus();
}

// Returns false and leaves AEncryptedPassword untouched when the user cancels; otherwise it
// receives the enciphered text, never the plain one.
bool EnterNewPassword(QString &AEncryptedPassword)
{
    TfrmEnterNewPassword form(TVdcMainForm::GetDialogOwner());
    if (form.Execute() != mrOk)
        return false;
    AEncryptedPassword = EncryptSettingsString(form.NewPasswordEdit()->text());
    return true;
}

} // namespace bcv
