/*
 * Asks for an account and a password and checks them against the users cache before the window
 * closes with mrOk. The Accept command and Enter in the password field take the same path:
 * CheckCredentials answers a refusal text, which is shown while the window stays open, or an empty
 * text, which ends the dialog. ShowEnterLoginPasswordDialog wraps this for callers: it fills in
 * the login and prompt, runs the window, and hands back the login and the enciphered password only
 * on success.
 */
#include "gui/FormEnterLoginPassword.h"

#include "foundation/crypto/SettingsCipher.h"
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"

#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Indexes of the window's own image list.
constexpr int ImageAccept = 0;
constexpr int ImageHelp = 1;
constexpr int ImageCancel = 2;

TAction *CreateAction(QObject *AOwner, const QString &AName, const QString &ACaption, TImageList &AImages, int AIndex)
{
    auto *action = new TAction(AOwner);
    action->setObjectName(AName);
    action->SetCaption(ACaption);
    action->SetImages(&AImages);
    action->SetImageIndex(AIndex);
    return action;
}

TBarLargeButton *AddLargeButton(TBarManager *ABarManager, TBar *ABar, TAction *AAction, const QString &AName)
{
    auto *button = new TBarLargeButton(ABarManager);
    button->setObjectName(AName);
    button->SetAction(AAction);
    // The bar manager's large images and the action's images are the same list, so one index
    // serves both.
    button->SetLargeImageIndex(AAction->ImageIndex());
    ABar->ItemLinks().Add(button);
    return button;
}

} // namespace

TfrmEnterLoginPassword::TfrmEnterLoginPassword(TSQL_FrameWork &ASQL_FrameWork, QWidget *AOwner)
    : QDialog(AOwner), FSQL_FrameWork(ASQL_FrameWork)
{
    setObjectName(QStringLiteral("frmEnterLoginPassword"));
    setWindowTitle(QStringLiteral("Authentication"));
    // A fixed frame with the system menu only: no minimise, maximise or help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // The design size; the registered behaviour scales it when the window is polished.
    resize(490, 350);

    // In the order of ImageAccept, ImageHelp and ImageCancel.
    for (const auto &[list, index] : {std::pair {TProgramImageList::MessageButtons, 10},
             std::pair {TProgramImageList::SystemBarButtons, 1}, std::pair {TProgramImageList::MessageButtons, 2}})
        FImages.Add(ProgramIcon(list, index).pixmap(FImages.Width(), FImages.Height()));
    bmBase = new TBarManager(this);
    bmBase->SetLargeImages(&FImages);
    barControl = bmBase->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    barControl->SetLargeItems(true);
    barSystem = bmBase->AddBar(QStringLiteral("System"), QStringLiteral("barSystem"));
    barSystem->SetLargeItems(true);
    actAccept = CreateAction(this, QStringLiteral("actAccept"), QStringLiteral("Accept"), FImages, ImageAccept);
    actHelp = CreateAction(this, QStringLiteral("actHelp"), QStringLiteral("Help"), FImages, ImageHelp);
    actCancel = CreateAction(this, QStringLiteral("actCancel"), QStringLiteral("Cancel"), FImages, ImageCancel);
    AddLargeButton(bmBase, barControl, actAccept, QStringLiteral("lbAccept"));
    AddLargeButton(bmBase, barSystem, actHelp, QStringLiteral("lbHelp"));
    AddLargeButton(bmBase, barSystem, actCancel, QStringLiteral("lbCancel"));
    actAccept->SetOnExecute([this] { actAcceptExecute(); }, this);
    actHelp->SetOnExecute([this] { emit HelpRequested(kHelpContext); }, this);
    actCancel->SetOnExecute([this] { done(mrCancel); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ribBase = new TRibbon(bmBase, this);
    TRibbonTab *tab = ribBase->AddTab(QStringLiteral("Home"));
    tab->AddGroup(barControl);
    tab->AddGroup(barSystem);
    layout->addWidget(ribBase);

    auto *lcMain = new QWidget(this);
    lcMain->setObjectName(QStringLiteral("lcMain"));
    auto *lgRoot = new QFormLayout(lcMain);
    FLoginEdit = new QLineEdit(lcMain);
    FLoginEdit->setObjectName(QStringLiteral("LoginEdit"));
    FPasswordEdit = new QLineEdit(lcMain);
    FPasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    FPasswordEdit->setEchoMode(QLineEdit::Password);
    lgRoot->addRow(QStringLiteral("Login:"), FLoginEdit);
    lgRoot->addRow(QStringLiteral("Password:"), FPasswordEdit);
    lgDescription = new QFrame(lcMain);
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    lgRoot->addRow(lgDescription);
    layout->addWidget(lcMain, 1);
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);
    // Puts the default request into the panel, so the window has a text even if no prompt is set
    // later. It needs FInfoPanel, created just above.
    SetPrompt(QString());

    connect(FLoginEdit, &QLineEdit::returnPressed, this, [this] { FPasswordEdit->setFocus(); });
    // Enter goes through the action rather than calling the handler directly, so the keyboard and
    // the ribbon button share one route.
    connect(FPasswordEdit, &QLineEdit::returnPressed, this, [this] { actAccept->Execute(); });
}

TfrmEnterLoginPassword::~TfrmEnterLoginPassword()
{
    // Frees the panel while lgDescription, the child frame it was built on, still exists.
    FInfoPanel.reset();
}

QString TfrmEnterLoginPassword::PromptText(const QString &APrompt)
{
    QString prompt = APrompt.trimmed();
    if (prompt.isEmpty())
        return QStringLiteral("Please enter your login and password.");
    // For example, " Session expired " becomes "Session expired.", while "Try again?" stays as it
    // is.
    if (!prompt.endsWith(QLatin1Char('.')) && !prompt.endsWith(QLatin1Char('?')) && !prompt.endsWith(QLatin1Char('!')))
        prompt += QLatin1Char('.');
    return prompt;
}

void TfrmEnterLoginPassword::SetPrompt(const QString &APrompt)
{
    FInfoPanel->BeginUpdate();
    // Clearing first makes a second prompt replace the one the constructor set instead of adding a
    // label below it.
    FInfoPanel->Clear(false);
    FInfoPanel->SetGlyphType(TInfoPanel::gtLogo);
    FInfoPanel->AddLabel(PromptText(APrompt));
    FInfoPanel->EndUpdate();
}

TModalResult TfrmEnterLoginPassword::Execute()
{
    if (const THook &hook = TDialogHook<TfrmEnterLoginPassword>::Get()) {
        // On this path the window is not shown by exec(), so the layout is activated by hand to
        // give the hook arranged controls.
        layout()->activate();
        hook(*this);
        // Any result other than mrOk counts as a cancel, including that of a hook which returns
        // without closing the window.
        return result() == mrOk ? mrOk : mrCancel;
    }
    return exec() == mrOk ? mrOk : mrCancel;
}

void TfrmEnterLoginPassword::reject()
{
    // Escape and the close box cancel, as the Cancel command does.
    done(mrCancel);
}

void TfrmEnterLoginPassword::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    TVdcMainForm::BringWindowToForeground(this);
    // With a login already filled in, the user only has to type the password, so the cursor starts
    // there.
    if (FLoginEdit->text().isEmpty())
        FLoginEdit->setFocus();
    else
        FPasswordEdit->setFocus();
}

// Runs the checks in order and answers the first refusal. AFocus is set only for an empty login or
// a forbidden empty password; for the other refusals it keeps the caller's value, so the focus is
// not moved.
QString TfrmEnterLoginPassword::CheckCredentials(QWidget *&AFocus) const
{
    // The login is trimmed but the password is not: " anna " looks up "anna", while blanks around
    // a password count as part of it.
    const QString login = FLoginEdit->text().trimmed();
    if (login.isEmpty()) {
        AFocus = FLoginEdit;
        return QStringLiteral("Please enter your login.");
    }
    const QString password = FPasswordEdit->text();
    // The conditions are tested left to right, so the empty-password setting is read only when the
    // password is empty and domain authentication is off. An empty password let through here must
    // still match the stored one below.
    if (password.isEmpty() && !FSQL_FrameWork.FrameWorkSettings.DomainAuthentication
        && !FSQL_FrameWork.DatabaseSettings().GetAllowEmptyUserPassword()) {
        AFocus = FPasswordEdit;
        return QStringLiteral("Empty passwords are not allowed.");
    }
    const IDBC_CacheRecord<TDBC_UserRecord> user
        = FSQL_FrameWork.GetDBC<TDBC_Users>()->GetRecordIntfByAccount(login, 0);
    if (!user)
        return QStringLiteral("User account \"") + login + QStringLiteral("\" not found.");
    bool matches = false;
    try {
        // The typed password is enciphered and compared with the stored form, so the stored one is
        // never deciphered here. This relies on the cipher giving the same output for the same
        // input.
        matches = EncryptSettingsString(password) == user->GetPassword();
    } catch (...) {
        // An exception while enciphering or reading the stored password counts as a mismatch, so
        // the user gets the ordinary refusal and nothing escapes from the command.
        matches = false;
    }
    if (!matches)
        return QStringLiteral("Login or password you entered is incorrect.");
    // Tested after the password, so the inactive message appears only to someone who entered the
    // matching password.
    if (!user->GetIsActive())
        return QStringLiteral("User account \"") + login + QStringLiteral("\" is inactive.");
    return QString();
}

void TfrmEnterLoginPassword::actAcceptExecute()
{
    // Stays null unless CheckCredentials names a field to return to.
    QWidget *focus = nullptr;
    const QString refusal = CheckCredentials(focus);
    if (refusal.isEmpty()) {
        done(mrOk);
        return;
    }
    // The window is not closed here, so the typed text remains for correction.
    ShowErrorMessage(refusal);
    if (focus)
        focus->setFocus();
}

bool ShowEnterLoginPasswordDialog(
    TSQL_FrameWork &ASQL_FrameWork, QString &ALogin, QString &APassword, const QString &APrompt)
{
    QWidget *owner = TVdcMainForm::GetDialogOwner();
    if (owner && !owner->isVisible())
        owner = nullptr;
    // Without an owner the window is a top-level window of its own: centred on the screen and listed in
    // the task bar, so that it can be found before the main window is shown.
    TfrmEnterLoginPassword form(ASQL_FrameWork, owner);
    // Set before Execute because showEvent looks at this field to choose where the cursor starts.
    form.LoginEdit()->setText(ALogin);
    form.SetPrompt(APrompt);
    if (form.Execute() != mrOk)
        return false;
    // Trimmed in the same way as in CheckCredentials, so the caller receives the name that was
    // looked up.
    ALogin = form.LoginEdit()->text().trimmed();
    // Enciphered as in CheckCredentials, so the caller can compare it directly with a stored
    // password.
    APassword = EncryptSettingsString(form.PasswordEdit()->text());
    return true;
}

void RegisterEnterLoginPasswordBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEnterLoginPassword>([](QWidget *AForm) {
        // The same size as in the constructor; a change to one belongs in the other too.
        TVdcMainForm::SetFormSize(AForm, 490, 350);
        TVdcMainForm::SetStandardFormBehavior(AForm);
    });
}

} // namespace bcv
