// The errors of the service since they were last mailed, when a report is due and its subject and
// HTML body.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace bcv {

class TScheduleClock;

/// Critical errors are reported after every batch that had one, other errors at most once a day.
/// Called only under the connection manager's logging lock; it has no lock of its own.
class TServiceErrorManager
{
public:
    /// AClock is borrowed (the system clock when null); its reading now is the base of the error times.
    explicit TServiceErrorManager(TScheduleClock *AClock = nullptr);

    void AddError(const QString &AText, bool AIsCritical);
    bool HasErrors() const;
    bool IsReadyToNotify() const;
    /// Fills ASubject and ABody with the report of the errors held and empties the lists it reported;
    /// false with both empty when there is nothing to report.
    bool GetErrorList(QString &ASubject, QString &ABody);
    void ClearErrorList();

private:
    struct TError {
        qint64 Seconds; // since FBase
        QString Text;
    };
    QString Section(const std::vector<TError> &AErrors, const QString &AWord, const QDateTime &ASince) const;
    QString LocalText(const QDateTime &AUtc) const;

    TScheduleClock *FClock;
    QDateTime FBase;
    std::vector<TError> FCriticalErrorList;
    std::vector<TError> FRegularErrorList;
    QDateTime FLastRegularErrorNotification; // UTC; invalid before the first report
};

} // namespace bcv
