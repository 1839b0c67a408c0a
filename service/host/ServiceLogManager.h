// The service's text log and error log: one time-stamped line per report, and an echo to the console
// in a console run.
#pragma once

#include <QString>

namespace bcv {

class TScheduleClock;

/// Writes log lines "YYYY-MM-DD hh:nn:ss >> text" (local time of the clock's zone). Called only under
/// the connection manager's logging lock; it has no lock of its own. Never throws for a file that
/// cannot be written: that line is lost. New files are created with mode 0640 (less the umask).
class TServiceLogManager
{
public:
    /// AClock is borrowed (the system clock when null) and must outlive the manager.
    explicit TServiceLogManager(TScheduleClock *AClock = nullptr);

    void Init(bool AWriteLogsToConsole, const QString &ALogFilePath, const QString &AErrorFilePath);
    /// Echoes AText to the console when asked, appends the line to the log file and, when AIsError,
    /// to the error log as well. Empty paths write no file.
    void LogOut(const QString &AText, bool AIsError);

    /// The log file paths of a global settings file: its extension replaced by ".log" and ".error.log".
    static QString LogPathOf(const QString &ASettingsPath);
    static QString ErrorPathOf(const QString &ASettingsPath);

private:
    TScheduleClock *FClock;
    QString FLogFilePath;
    QString FErrorFilePath;
    bool FWriteLogsToConsole = false;
};

} // namespace bcv
