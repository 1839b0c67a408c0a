/*
 * Collects errors in a critical and a regular list and turns them into one HTML mail text.
 * Critical errors are ready to send at once, regular ones at most once in 24 hours unless critical
 * ones take them along. GetErrorList empties what it returns, so an error is handed out once.
 * There is no locking here; the connection manager makes its calls under its logging lock.
 */
#include "service/host/ServiceErrorManager.h"

#include "service/jobs/ScheduledEvent.h"

namespace bcv {

TServiceErrorManager::TServiceErrorManager(TScheduleClock *AClock)
    : FClock(AClock ? AClock : TScheduleClock::System()), FBase(FClock->Now())
{ }

void TServiceErrorManager::AddError(const QString &AText, bool AIsCritical)
{
    const qint64 ms = FBase.msecsTo(FClock->Now());
    // Seconds since FBase, rounded to the nearest with halves away from zero: 1499 ms gives 1,
    // 1500 gives 2. If the clock was set back, -1500 gives -2.
    const TError error {ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000), AText};
    (AIsCritical ? FCriticalErrorList : FRegularErrorList).push_back(error);
}

bool TServiceErrorManager::HasErrors() const
{
    return !FCriticalErrorList.empty() || !FRegularErrorList.empty();
}

bool TServiceErrorManager::IsReadyToNotify() const
{
    if (!FCriticalErrorList.empty())
        return true;
    if (FRegularErrorList.empty())
        return false;
    // Invalid until regular errors have first been handed out, so the first ones do not wait.
    if (FLastRegularErrorNotification.isValid())
        return FClock->Now() > FLastRegularErrorNotification.addSecs(24 * 3600);
    return true;
}

QString TServiceErrorManager::LocalText(const QDateTime &AUtc) const
{
    return AUtc.toTimeZone(FClock->Zone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString TServiceErrorManager::Section(
    const std::vector<TError> &AErrors, const QString &AWord, const QDateTime &ASince) const
{
    const QString heading = ASince.isValid()
        ? QStringLiteral("The following ") + AWord + QStringLiteral(" errors occurred since ") + LocalText(ASince)
            + QStringLiteral(" server time")
        : QStringLiteral("The following ") + AWord + QStringLiteral(" errors occurred during the last batch:");
    QString text = QStringLiteral("<h3>") + heading + QStringLiteral("</h3><BR>\r\n<table>\r\n");
    for (const TError &error : AErrors)
        text += QStringLiteral("<tr><td width=150px>") + LocalText(FBase.addSecs(error.Seconds))
            + QStringLiteral("</td><td>") + error.Text + QStringLiteral("</td></tr>\r\n");
    return text + QStringLiteral("</table>\r\n\r\n");
}

bool TServiceErrorManager::GetErrorList(QString &ASubject, QString &ABody)
{
    ASubject.clear();
    ABody.clear();
    if (!HasErrors())
        return false;
    if (!FCriticalErrorList.empty()) {
        ASubject = QStringLiteral("Critical errors report");
        ABody = Section(FCriticalErrorList, QStringLiteral("critical"), QDateTime());
        FCriticalErrorList.clear();
    }
    if (!FRegularErrorList.empty()) {
        QString word;
        if (!ASubject.isEmpty())
            word = QStringLiteral("other");
        else
            ASubject = QStringLiteral("Errors report");
        // Built before the time is updated, because the heading names the previous notification.
        ABody += Section(FRegularErrorList, word, FLastRegularErrorNotification);
        FLastRegularErrorNotification = FClock->Now();
        FRegularErrorList.clear();
    }
    return true;
}

void TServiceErrorManager::ClearErrorList()
{
    FCriticalErrorList.clear();
    FRegularErrorList.clear();
    // Also ends the 24-hour wait, so the next regular error is ready at once.
    FLastRegularErrorNotification = QDateTime();
}

} // namespace bcv
