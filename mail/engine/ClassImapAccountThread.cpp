/*
 * Runs the receive loop of one IMAP account and supplies the listing helper its mailbox threads
 * call. A pass connects, lists the mailboxes, tries to select each name, disconnects, and hands
 * the names that worked to a thread pool, whose threads fetch the mail over connections of their
 * own. Those threads use this object's throttler and mailbox state, so the loop ends by aborting
 * and joining the pool before anything they refer to goes away.
 */
#include "mail/engine/ClassImapAccountThread.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdClock.h"
#include "mail/engine/ClassImapAccountMailBoxThread.h"
#include "mail/engine/ClassReceiveEmailSystem.h"
#include "mail/engine/ExtEmailMessageUidList.h"
#include "platform/mailnet/ImapClient.h"

#include <QSet>

namespace bcv {

namespace {

constexpr int kStatusRefreshMsec = 60000;
// Upper bound of a single wait, so that the refresh time is checked about once a second.
constexpr int kWaitSliceMsec = 1000;

QString Unquoted(const QByteArray &AText)
{
    QString text = QString::fromUtf8(AText).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

} // namespace

void UIDRetrieveAllIDs(TImapClient &AClient, const QString &AUIDNext, QList<TIdMessageIdPair> &AMessageList,
    QString &AResult, qint64 AEmailAccountRecordID, const QString &AMailboxName)
{
    // An AUIDNext that does not read as a 32-bit number lists from 1, just as an empty one does:
    // "120" starts at 120, "abc" at 1.
    AResult.clear();
    bool ok = false;
    const quint32 from = AUIDNext.isEmpty() ? 1 : AUIDNext.toUInt(&ok);
    const TImapFetchResult fetched = AClient.FetchEnvelopes(AUIDNext.isEmpty() || !ok ? 1 : from);
    // The server's code wins over the error text, because RetrieveNewMessages keeps its connection
    // after a plain "NO" and reconnects after any other failure.
    if (!fetched.Code.isEmpty())
        AResult = QString::fromLatin1(fetched.Code);
    else if (!fetched.Error.isEmpty())
        AResult = QStringLiteral("EMailNetError: ") + fetched.Error;
    for (const TImapFetch &fetch : fetched.Fetches) {
        // IMAP UIDs start at 1, so 0 means the answer carried none and the message could not be
        // fetched later.
        if (fetch.Uid == 0)
            continue;
        TIdMessageIdPair pair;
        pair.UID = QString::number(fetch.Uid);
        pair.MsgID = Unquoted(fetch.MessageId);
        // IsMessageToRetrieve turns down an empty Message-ID, so without a substitute such mail
        // would never be stored.
        if (pair.MsgID.isEmpty())
            pair.MsgID = StableMessageIdForMessageWithoutId(AEmailAccountRecordID, AMailboxName, pair.UID);
        pair.DateStr = Unquoted(fetch.Date);
        AMessageList.append(pair);
    }
}

// Compares lower-cased names but returns the first spelling: "INBOX", "Inbox", "[Gmail]" gives
// just "INBOX".
QStringList RemoveExcludedMailboxes(const QStringList &AMailboxNames)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &name : AMailboxNames) {
        const QString key = name.toLower();
        if (key == QLatin1String("[gmail]") || seen.contains(key))
            continue;
        seen.insert(key);
        result.append(name);
    }
    return result;
}

// ---- the connection

bool TImapConnectedThread::ConnectToServer()
{
    return OpenConnection(FIMAPClient, &TMailReceiveEmailSystem::CreateIMAPClientConnection);
}

void TImapConnectedThread::DisconnectFromServer()
{
    CloseConnection(FIMAPClient);
}

// ---- the account thread

TImapAccountThread::TImapAccountThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool,
    std::unique_ptr<TEmailAccountRecord> AEmailAccountRecord, qint64 AEmailAccountRecordID,
    TMailReceiveEmailSystem *AReceiveEmailSystem)
    : TImapConnectedThread(
        AThreadName, AThreadPool, true, std::move(AEmailAccountRecord), AEmailAccountRecordID, AReceiveEmailSystem)
{ }

TImapAccountThread::~TImapAccountThread() = default;

// The inner try handles a refused name by trying its trimmed form; a refusal of that one is thrown
// from the handler and so reaches the outer catch. Any other exception counts as a broken
// connection: the name is skipped for this pass and the loop goes on over a new connection. An
// abort returns true with a partial list, so the caller must check IsAborted before using it.
bool TImapAccountThread::SelectMailboxes(const QStringList &AListed, QStringList &ASelected)
{
    for (const QString &name : AListed) {
        if (IsAborted())
            break;
        try {
            try {
                FIMAPClient->Select(name);
                ASelected.append(name);
            } catch (const EImapError &) {
                const QString trimmed = name.trimmed();
                if (trimmed == name)
                    continue;
                FIMAPClient->Select(trimmed);
                ASelected.append(trimmed);
            }
        } catch (const EImapError &) {
            // Refused: left out this pass.
        } catch (...) {
            DisconnectFromServer();
            if (!ConnectToServer())
                return false;
        }
    }
    return true;
}

void TImapAccountThread::WaitForNextPass(bool AStarting)
{
    TStdStopwatch waited;
    waited.Start();
    // One full period in the past, so the first round refreshes at once: 0 - (-60000) >= 60000.
    qint64 lastRefresh = -kStatusRefreshMsec;
    const int interval = GetSyncInterval();
    while (!IsAborted()) {
        const qint64 elapsed = waited.ElapsedMsecs();
        if (elapsed >= interval)
            return;
        if (!AStarting && elapsed - lastRefresh >= kStatusRefreshMsec) {
            lastRefresh = elapsed;
            const QString line = FImapMailboxManager.GetEmailCountLog(false);
            UpdateAccountStatus(line, false);
            LogAccountStatus(line);
        }
        // The last slice is cut to what remains: with an interval of 90500, a round at 90000 waits
        // 500.
        const qint64 slice = qMin<qint64>(kWaitSliceMsec, interval - elapsed);
        // An abort and the wake-up signal both end the wait early; Execute tells them apart by
        // IsAborted.
        if (WaitForAbortOrEvent(quint32(slice), &FWakeUpSignal) != ewrTimeOut)
            return;
    }
}

void TImapAccountThread::Execute()
{
    TNamedWinThreadPool mailboxPool(QStringLiteral("ImapAccountThread"));
    QStringList known;
    bool starting = true;
    bool reconnectFailed = false;
    while (!IsAborted() && !reconnectFailed) {
        if (!CheckAccountForPass(
                TEmailReceiveServerPortType::rptIMAP4, QStringLiteral("Account is not IMAP4 - exitting")))
            break;
        if (ConnectToServer()) {
            // Stays true when the listing fails, which leaves the pool's present threads
            // untouched.
            bool skipUpdate = true;
            QStringList selected;
            if (starting)
                UpdateAccountStatus(FImapMailboxManager.GetEmailCountLog(true), false);
            QStringList listed;
            bool listedOk = false;
            try {
                listed = RemoveExcludedMailboxes(FIMAPClient->List());
                listedOk = true;
            } catch (...) {
                // Retried at the next pass.
            }
            if (listedOk) {
                skipUpdate = false;
                if (!SelectMailboxes(listed, selected))
                    reconnectFailed = true;
                // Names were listed but none could be selected: treated as a temporary refusal,
                // not as an account without mailboxes.
                if (selected.isEmpty() && !listed.isEmpty()) {
                    skipUpdate = true;
                } else if (selected.size() == listed.size()) {
                    // A complete result replaces the remembered names, so mailboxes gone from the
                    // server drop out here. In the partial case below names are only added: with A
                    // and B known and only A and C selected out of A, B and C, the result is A, B,
                    // C.
                    known = selected;
                } else {
                    // Some selections were refused (a throttling server): mailboxes that were selectable
                    // before keep their threads.
                    for (const QString &name : RemoveExcludedMailboxes(selected))
                        if (!known.contains(name))
                            known.append(name);
                    selected = known;
                }
            }
            // Closed before the mailbox threads are made, so the account holds no idle connection
            // while they fetch.
            DisconnectFromServer();
            if (IsAborted() || reconnectFailed)
                break;
            if (!skipUpdate) {
                mailboxPool.BeginUpdate();
                for (const QString &name : selected)
                    mailboxPool.CreateThread(name, [this, &mailboxPool](const QString &AName) {
                        // The new thread keeps plain pointers to the pool and to this object.
                        return new TImapAccountMailBoxThread(AName, &mailboxPool, this);
                    });
                mailboxPool.EndUpdate();
                // Cleared only after the pool was filled once; until then the waits write no
                // status line.
                starting = false;
            }
        }
        WaitForNextPass(starting);
        if (IsAborted())
            break;
        // The limit starts at 1, becomes 3 after the first wait and 5 from the second on, so a new
        // account begins gently.
        FThreadThrottler.SetLimit(FThreadThrottler.GetLimit() == 1 ? 3 : 5);
    }
    // Each mailbox thread's own abort cuts its connection; the pool's keeps new ones from starting.
    mailboxPool.AbortThreads(false, true);
    mailboxPool.AbortThreads(true, true);
    // Threads waiting for admission are woken to notice the abort.
    FThreadThrottler.WakeUpAllThreads();
    // Must come last: mailboxPool is a local variable that running threads still point to.
    mailboxPool.WaitForThreads();
}

} // namespace bcv
