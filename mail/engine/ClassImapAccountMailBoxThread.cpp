#include "mail/engine/ClassImapAccountMailBoxThread.h"

#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "mail/engine/ClassReceiveEmailSystem.h"
#include "mail/engine/ExtIndyRoutines.h"
#include "platform/mailnet/ImapClient.h"

namespace bcv {

namespace {

constexpr int kThrottleTryMsec = 250;
// Passes in which one message's download failed before the account's status shows it.
constexpr int kFailedPassesReported = 3;
// New messages fetched in one round trip.
constexpr qsizetype kFetchBatch = 32;

QString UidText(const std::optional<quint32> &AValue)
{
    return AValue ? QString::number(*AValue) : QString();
}

} // namespace

TImapAccountMailBoxThread::TImapAccountMailBoxThread(
    const QString &AThreadName, TNamedWinThreadPool *AThreadPool, TImapAccountThread *AImapAccountThread)
    : TImapConnectedThread(AThreadName, AThreadPool, true, AImapAccountThread->GetEmailAccountRecord(),
        AImapAccountThread->EmailAccountRecordID(), AImapAccountThread->ReceiveEmailSystem()),
      FImapAccountThread(AImapAccountThread),
      FImapMailbox(AImapAccountThread->ImapMailboxManager().GetImapMailboxRecord(AThreadName))
{ }

TImapAccountMailBoxThread::~TImapAccountMailBoxThread() = default;

bool TImapAccountMailBoxThread::IsMessageToRetrieve(TIdMessageIdPair &AMessageIdPair)
{
    if (AMessageIdPair.UID.isEmpty() || AMessageIdPair.MsgID.isEmpty())
        return false;
    const Variant utc = InternetDateTextToUtc(AMessageIdPair.DateStr);
    AMessageIdPair.Date = utc.IsNull() ? 0 : utc.ToDateTime();
    return !ReceiveEmailSystem()->IsBadOrSyncedEmailMsgId(AMessageIdPair.MsgID);
}

bool TImapAccountMailBoxThread::ConnectAndSelect()
{
    if (!ConnectToServer())
        return false;
    try {
        FIMAPClient->Select(GetThreadName());
        return true;
    } catch (...) {
        DisconnectFromServer();
        return false;
    }
}

bool TImapAccountMailBoxThread::RunPass()
{
    const QString name = GetThreadName();
    if (IsAborted() || !ConnectToServer())
        return false;
    if (IsAborted()) {
        DisconnectFromServer();
        return false;
    }
    FFailedThisPass.clear();
    TImapMailboxStatus status;
    try {
        status = FIMAPClient->Select(name);
    } catch (...) {
        DisconnectFromServer();
        return false;
    }
    const QString uidValidity = UidText(status.UidValidity);
    const QString stored = FImapMailbox.GetUIDValidity();
    if (!stored.isEmpty() && stored != uidValidity)
        FImapMailbox.BeginFullRetrieval();
    FImapMailbox.SetUIDValidity(uidValidity);
    FServerUIDNext = UidText(status.UidNext);
    if (!FImapMailbox.GetUIDNext().isEmpty()) {
        if (RetrieveQueuedMessages())
            RetrieveNewMessages();
    } else {
        RetrieveNewMessages();
    }
    DisconnectFromServer();
    return !IsAborted();
}

void TImapAccountMailBoxThread::Execute()
{
    TStdFairThreadThrottler &throttler = FImapAccountThread->ThreadThrottler();
    const QString name = GetThreadName();
    while (!IsAborted()) {
        bool admitted = false;
        while (!(admitted = throttler.AcquireThrottle(name, kThrottleTryMsec)))
            if (IsAborted())
                return;
        // Admitted from before connecting until after disconnecting.
        const bool goOn = RunPass();
        throttler.ReleaseThrottle(name);
        if (!goOn || IsAborted(GetSyncInterval()))
            return;
    }
}

void TImapAccountMailBoxThread::RetrieveNewMessages()
{
    QList<TIdMessageIdPair> listed;
    QString result;
    UIDRetrieveAllIDs(*FIMAPClient, FImapMailbox.GetUIDNext(), listed, result, EmailAccountRecordID(), GetThreadName());
    FImapMailbox.AddMessageUIDs(listed);
    if (!result.isEmpty()) {
        // The listing failed or broke off: what was listed is queued, and the next listing goes on from
        // the last UID listed.
        QString uidNext = FImapMailbox.GetUIDNext();
        if (!listed.isEmpty()) {
            FImapMailbox.AddMessagesToRetrieve(listed, 0);
            if (!IsAborted()) {
                uidNext = listed.last().UID;
                if (result != QLatin1String("NO")) {
                    DisconnectFromServer();
                    if (ConnectAndSelect())
                        RetrieveQueuedMessages();
                }
            }
        }
        FImapMailbox.SetUIDNext(uidNext);
        return;
    }
    if (!FImapMailbox.GetFullRetrievalCompleted())
        FImapMailbox.EndFullRetrieval();
    FImapMailbox.SetUIDNext(FServerUIDNext);
    for (qsizetype index = 0; index < listed.size();) {
        if (IsAborted()) {
            FImapMailbox.AddMessagesToRetrieve(listed, index);
            return;
        }
        QList<qsizetype> batch;
        qsizetype next = index;
        for (; next < listed.size() && batch.size() < kFetchBatch; ++next) {
            if (IsMessageToRetrieve(listed[next]))
                batch.append(next);
        }
        const qsizetype done = FetchAndStoreBatch(listed, batch);
        if (done < batch.size()) {
            FImapMailbox.AddMessagesToRetrieve(listed, batch[done]);
            return;
        }
        index = next;
    }
}

qsizetype TImapAccountMailBoxThread::FetchAndStoreBatch(
    const QList<TIdMessageIdPair> &AListed, const QList<qsizetype> &ABatch)
{
    TMailReceiveEmailSystem &system = *ReceiveEmailSystem();
    QHash<quint32, qsizetype> positions; // UID -> position in ABatch, for the messages claimed
    QList<quint32> uids;
    qsizetype end = 0;
    for (; end < ABatch.size(); ++end) {
        const TIdMessageIdPair &pair = AListed[ABatch[end]];
        bool ok = false;
        const quint32 uid = pair.UID.toUInt(&ok);
        if (!ok)
            break;
        // Another thread may be storing the same message (the same mail in two mailboxes or accounts).
        if (system.ClaimMsgId(pair.MsgID)) {
            positions.insert(uid, end);
            uids.append(uid);
        } else if (!system.IsSyncedMsgIdListComplete()) {
            break;
        }
    }
    QSet<qsizetype> stored;
    bool broken = false;
    if (!uids.isEmpty() && FIMAPClient) {
        try {
            FIMAPClient->FetchBodies(uids, [&](quint32 AUid, const TMailData &AData) {
                const qsizetype position = positions.value(AUid, -1);
                if (position < 0 || stored.contains(position))
                    return;
                QByteArray bytes;
                try {
                    // Held on disk while it arrived; the message parser reads it whole.
                    bytes = AData.ToByteArray();
                } catch (...) {
                    broken = true; // fetched again alone below
                    return;
                }
                const TIdMessageIdPair &pair = AListed[ABatch[position]];
                FFailedPasses.remove(pair.UID);
                if (!bytes.isEmpty() && StoreReceivedEmail(bytes, GetThreadName(), pair))
                    FImapMailbox.IncreaseNewEmailCount();
                stored.insert(position);
            });
        } catch (...) {
            broken = true;
        }
    }
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        system.ReleaseMsgId(AListed[ABatch[it.value()]].MsgID);
    // A message without an answer is gone from the mailbox.
    if (!broken)
        return end;
    qsizetype first = 0;
    while (first < end && stored.contains(first))
        ++first;
    // One message broke the round trip: the rest of the batch is fetched one by one, each with its own
    // outcome (refused, broken off, gone).
    if (IsAborted())
        return first;
    DisconnectFromServer();
    if (!ConnectAndSelect())
        return first;
    for (qsizetype position = first; position < end; ++position) {
        if (stored.contains(position))
            continue;
        if (IsAborted() || !FetchAndStore(AListed[ABatch[position]], TSource::Listing))
            return position;
    }
    return end;
}

bool TImapAccountMailBoxThread::RetrieveQueuedMessages()
{
    if (!FIMAPClient)
        return false;
    // Counted first: what fails now goes back onto the retry queue and waits for the next pass.
    const qsizetype toRetry = FImapMailbox.GetMessagesToRetryCount();
    return DrainQueue(&TImapMailbox::PopMessageToRetrieve, &TImapMailbox::AddMessageToRetrieve, TSource::Queue,
               FImapMailbox.GetMessagesToRetrieveCount())
        && DrainQueue(&TImapMailbox::PopMessageToRetry, &TImapMailbox::AddMessageToRetry, TSource::Retry, toRetry);
}

bool TImapAccountMailBoxThread::DrainQueue(bool (TImapMailbox::*APop)(TIdMessageIdPair &),
    void (TImapMailbox::*APutBack)(const TIdMessageIdPair &), TSource ASource, qsizetype ACount)
{
    TIdMessageIdPair pair;
    for (qsizetype taken = 0; taken < ACount && (FImapMailbox.*APop)(pair); ++taken) {
        if (IsAborted() || (IsMessageToRetrieve(pair) && !FetchAndStore(pair, ASource))) {
            (FImapMailbox.*APutBack)(pair);
            return false;
        }
    }
    return true;
}

bool TImapAccountMailBoxThread::FetchAndStore(const TIdMessageIdPair &AMessageIdPair, TSource ASource)
{
    bool ok = false;
    const quint32 uid = AMessageIdPair.UID.toUInt(&ok);
    if (!ok || !FIMAPClient)
        return ok;
    TMailReceiveEmailSystem &system = *ReceiveEmailSystem();
    // Another thread may be storing the same message (the same mail in two mailboxes or accounts).
    if (!system.ClaimMsgId(AMessageIdPair.MsgID))
        return system.IsSyncedMsgIdListComplete();
    struct TClaim {
        TMailReceiveEmailSystem &System;
        const QString &MsgID;
        ~TClaim() { System.ReleaseMsgId(MsgID); }
    } claim {system, AMessageIdPair.MsgID};

    QByteArray bytes;
    bool fetched = false;
    bool refused = false;
    QString failure;
    try {
        const TMailData data = FIMAPClient->FetchBody(uid);
        // Held on disk while it arrived; the message parser reads it whole.
        bytes = data.ToByteArray();
        fetched = true;
    } catch (const EImapError &e) {
        refused = !e.Code().isEmpty();
        failure = e.Message();
    } catch (...) {
        failure = ExceptionMessage(std::current_exception());
    }
    if (fetched) {
        FFailedPasses.remove(AMessageIdPair.UID);
        // An empty answer: the message is gone from the mailbox.
        if (!bytes.isEmpty() && StoreReceivedEmail(bytes, GetThreadName(), AMessageIdPair))
            FImapMailbox.IncreaseNewEmailCount();
        return true;
    }
    if (IsAborted())
        return false;
    DisconnectFromServer();
    if (!ConnectAndSelect())
        return false;
    if (refused) {
        // The server refused this message: once more from the retry queue, then given up.
        if (ASource != TSource::Retry)
            FImapMailbox.AddMessageToRetry(AMessageIdPair);
        return true;
    }
    // A download that broke off (connection, time limit, response bound, temporary file) is no
    // refusal: the message waits on the retry queue for the next pass, however often it fails.
    ReportFailedDownload(AMessageIdPair, failure);
    FImapMailbox.AddMessageToRetry(AMessageIdPair);
    return true;
}

void TImapAccountMailBoxThread::ReportFailedDownload(const TIdMessageIdPair &AMessageIdPair, const QString &AReason)
{
    int &passes = FFailedPasses[AMessageIdPair.UID];
    if (!FFailedThisPass.contains(AMessageIdPair.UID)) {
        FFailedThisPass.insert(AMessageIdPair.UID);
        ++passes;
    }
    const QString message
        = QStringLiteral("The download of message UID %1 (%2) of mailbox \"%3\" broke off in %4: %5. It is fetched "
                         "again at the next pass; the other messages go on.")
              .arg(AMessageIdPair.UID, AMessageIdPair.MsgID, GetThreadName(),
                  passes == 1 ? QStringLiteral("1 pass") : QStringLiteral("%1 passes").arg(passes),
                  TextToSingleLine(AReason));
    LogAccountError(message);
    if (passes >= kFailedPassesReported)
        UpdateAccountStatus(message, true);
}

} // namespace bcv
