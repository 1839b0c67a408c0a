/*
 * Gives a database without users its first account and leaves that account in the session's
 * settings for the log-in that follows. EnsureFirstAdministrator makes the users cache load, takes
 * the login and password from the environment or the dialog, writes the user record and reloads
 * the controllers. Both sources go through CheckFirstAdministrator, so the environment cannot
 * bring in a password that the dialog would refuse. A refused pair or a cancelled dialog ends in
 * an exception before a record is created.
 */
#include "app/FirstAdministrator.h"

#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcMainForm.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

// User and administrator roles.
constexpr qint32 kFirstAdministratorRoles = 1 | 4;

} // namespace

QString CheckFirstAdministrator(const QString &ALogin, const QString &APassword)
{
    // Trimming serves only the test here: a login of blanks is refused, while one with blanks
    // around it passes and is trimmed by EnsureFirstAdministrator before it is stored.
    if (Trim(ALogin).isEmpty())
        return QStringLiteral("Please enter the administrator's login.");
    QString message;
    // The password is passed as typed, so blanks at its ends belong to it. The call fills the
    // message that is returned as the refusal.
    if (!CheckPasswordRules(APassword, pcLetters | pcDigits, kMinimumPasswordLength, message))
        return message;
    return QString();
}

TdlgFirstAdministrator::TdlgFirstAdministrator(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("dlgFirstAdministrator"));
    setWindowTitle(QStringLiteral("First administrator"));
    auto *root = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("This database has no users yet. Please create the administrator account "
                                            "that you will log in with."),
        this);
    intro->setWordWrap(true);
    root->addWidget(intro);
    auto *form = new QFormLayout;
    FLogin = new QLineEdit(this);
    FPassword = new QLineEdit(this);
    FRepeat = new QLineEdit(this);
    FPassword->setEchoMode(QLineEdit::Password);
    FRepeat->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Login:"), FLogin);
    form->addRow(QStringLiteral("Password:"), FPassword);
    form->addRow(QStringLiteral("Repeat password:"), FRepeat);
    root->addLayout(form);
    FError = new QLabel(this);
    FError->setWordWrap(true);
    FError->setStyleSheet(QStringLiteral("color: #c0392b"));
    root->addWidget(FError);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK leads to this class's accept, which may keep the dialog open; Cancel goes straight to
    // QDialog::reject without a check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgFirstAdministrator::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
}

void TdlgFirstAdministrator::accept()
{
    QString refusal = CheckFirstAdministrator(FLogin->text(), FPassword->text());
    // The repetition is compared only once the entries pass the rules, so one refusal is shown at
    // a time.
    if (refusal.isEmpty() && FPassword->text() != FRepeat->text())
        refusal = QStringLiteral("The two passwords differ.");
    // Set even when empty, which removes the refusal of an earlier attempt.
    FError->setText(refusal);
    if (refusal.isEmpty())
        QDialog::accept();
}

int TdlgFirstAdministrator::Execute()
{
    if (const THook &hook = TDialogHook<TdlgFirstAdministrator>::Get()) {
        // The hook has to finish the dialog itself through accept or reject. If it does neither,
        // result() is still 0, which equals Rejected.
        hook(*this);
        return result();
    }
    return exec();
}

bool EnsureFirstAdministrator(TSQL_FrameWorkGuiSession &ASession)
{
    TSQL_FrameWork &frameWork = ASession.FrameWork();
    TDBC_Users *users = frameWork.GetDBC<TDBC_Users>();
    // Iterate sees the cache as it is; a look-up by id waits for its load first (id 0 is nobody).
    users->GetRecordIntf(0);
    bool anyUser = false;
    // One record settles the question, so AStop ends the walk at the first.
    users->Iterate([&anyUser](TDBC_UserRecord *, bool &AStop) {
        anyUser = true;
        AStop = true;
    });
    if (anyUser)
        return false;

    QString login = QString::fromLocal8Bit(qgetenv("BCV_ADMIN_LOGIN"));
    QString password = QString::fromLocal8Bit(qgetenv("BCV_ADMIN_PASSWORD"));
    // An unset variable reads as empty. With only one of the two set, the dialog opens and its
    // entries replace that value too.
    if (!login.isEmpty() && !password.isEmpty()) {
        const QString refusal = CheckFirstAdministrator(login, password);
        if (!refusal.isEmpty())
            throw Exception(QStringLiteral("The first administrator of BCV_ADMIN_LOGIN and BCV_ADMIN_PASSWORD is not "
                                           "accepted: ")
                + refusal);
    } else {
        TdlgFirstAdministrator dialog(TVdcMainForm::MainForm());
        // An accepted dialog has already run the checks in its accept, so they are not repeated
        // here.
        if (dialog.Execute() != QDialog::Accepted)
            throw Exception(QStringLiteral("An administrator account is needed to work with the new database."));
        login = dialog.LoginEdit()->text();
        password = dialog.PasswordEdit()->text();
    }
    // Trimmed once for both sources, so the stored account and the login put into the settings
    // below are the same text.
    login = Trim(login);

    std::unique_ptr<TDBC_Record> created = users->CreateDatabaseRecord();
    // The unique_ptr keeps ownership; user is only a typed view of the same record and is valid as
    // long as created is.
    auto *user = static_cast<TDBC_UserRecord *>(created.get());
    user->SetFirstName(login);
    user->SetAccount(login);
    user->SetPassword(EncryptSettingsString(password));
    // The mask is 1 | 4 = 5, so the account holds both roles at once.
    user->SetRoleMask(kFirstAdministratorRoles);
    user->SetIsActive(true);
    user->SetIsHidden(false);
    user->CreateNewUser(ASession.GetSessionMutex(), nullptr, nullptr);
    // The log-in reads the users cache, which learns of the new row only by polling.
    frameWork.ReloadDBCs();

    // Reached only after the user was written and the controllers were reloaded, so a failed
    // creation leaves the profile's login and password as they were.
    frameWork.FrameWorkSettings.UserLogin = EncryptSettingsString(login);
    frameWork.FrameWorkSettings.UserPassword = EncryptSettingsString(password);
    return true;
}

} // namespace bcv
