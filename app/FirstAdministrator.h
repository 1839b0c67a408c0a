// The first administrator of a new database: a database without users gets its first account on the
// program's first connection, from the person at the keyboard or, for unattended runs, from the
// environment variables BCV_ADMIN_LOGIN and BCV_ADMIN_PASSWORD. There is no built-in account.
#pragma once

#include "gui/DialogHook.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

namespace bcv {

class TSQL_FrameWorkGuiSession;

/// Asks for the login and the password (twice). Checks them before it closes with OK. Main thread.
class TdlgFirstAdministrator : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgFirstAdministrator(QWidget *AParent = nullptr);

    QLineEdit *LoginEdit() const { return FLogin; }
    QLineEdit *PasswordEdit() const { return FPassword; }
    QLineEdit *RepeatEdit() const { return FRepeat; }
    /// The refusal shown under the fields, empty while there is none.
    QLabel *ErrorLabel() const { return FError; }

    /// OK: closes only when the entries pass CheckFirstAdministrator (else shows its refusal).
    void accept() override;
    /// The modal result; the test hook runs instead of exec.
    int Execute();

    using THook = TDialogHook<TdlgFirstAdministrator>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TdlgFirstAdministrator>::Set(std::move(AHook)); }

private:
    QLineEdit *FLogin;
    QLineEdit *FPassword;
    QLineEdit *FRepeat;
    QLabel *FError;
};

/// The refusal of a login and password for the first administrator, empty when they may be used: a
/// blank login, then the password rules (letters and digits, at least kMinimumPasswordLength).
QString CheckFirstAdministrator(const QString &ALogin, const QString &APassword);
inline constexpr int kMinimumPasswordLength = 8;

/// When the connected database has no user: takes the account from BCV_ADMIN_LOGIN and
/// BCV_ADMIN_PASSWORD when both are set, else from the dialog; stores it as an active administrator
/// (audit 101), reloads the controllers and puts the account into the session's profile in memory,
/// so that the log-in that follows takes it (the caller puts the profile's own values back afterwards:
/// nothing of it is saved). True when an account was created. Raises the refusal of
/// the environment's values, "An administrator account is needed to work with the new database." when
/// the dialog was cancelled, and what writing raises. Main thread.
bool EnsureFirstAdministrator(TSQL_FrameWorkGuiSession &ASession);

} // namespace bcv
