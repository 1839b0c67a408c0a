/*
 * Receives mail through one loop thread that keeps a pool of account threads going. Start checks
 * the database version and launches the loop, which loads the ids of stored messages, requests a
 * thread for each enabled account, sleeps until the interval ends or an account change wakes it,
 * and then adds the ids stored meanwhile. The threads share the system object: a message id is
 * claimed before an attempt, put on the synced or bad list, and released last. FSyncedListComplete
 * gates the claims, so no id passes for new while the list is missing or partial.
 */
#include "mail/engine/ClassReceiveEmailSystem.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdClock.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassEmailAccountThread.h"
#include "mail/engine/ClassImapAccountThread.h"
#include "mail/engine/ClassSQL_EmailMappingRoutines.h"
#include "platform/mailnet/ImapClient.h"
#include "platform/mailnet/Pop3Client.h"

namespace bcv {

namespace {

constexpr int kSyncIntervalMsec = 600000;
// Exclusive bound: Start refuses version 100 and accepts 101.
constexpr int kMinimumTablesVersion = 100;
std::atomic<int> GSyncIntervalForTesting {0};

T128BitMask AccountEntityMask()
{
    T128BitMask mask;
    mask.Init({etSyncedEmailAccount});
    return mask;
}

} // namespace

QString FormatElapsedTime(qint64 AMilliseconds)
{
    // Negative durations count as zero. Hours are padded to two digits but not wrapped: 3723004 ms
    // gives "01:02:03.004" and one hundred hours give "100:00:00.000".
    const qint64 ms = qMax<qint64>(0, AMilliseconds);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// ---- the system

TMailReceiveEmailSystem::TMailReceiveEmailSystem(TSQL_FrameWork *AOwner)
    : TReceiveEmailSystem(AOwner), FDBC_Factory(AOwner), FMapping(nullptr)
{
    FThreadPool = std::make_unique<TStdThreadPool>(QStringLiteral("ReceiveEmailSystem"));
}

TMailReceiveEmailSystem::TMailReceiveEmailSystem(TDBC_Factory *ADBC_Factory, TEmailMappingRoutines *AMapping)
    : TReceiveEmailSystem(nullptr), FDBC_Factory(ADBC_Factory), FMapping(AMapping)
{
    FThreadPool = std::make_unique<TStdThreadPool>(QStringLiteral("ReceiveEmailSystem"));
}

TMailReceiveEmailSystem::~TMailReceiveEmailSystem()
{
    // The threads work on this object's lists and claims, so they must have ended before the pool
    // and the other members go.
    Finish();
    FThreadPool.reset();
}

void TMailReceiveEmailSystem::Start()
{
    if (FStarted)
        return;
    // Set before the version test, so a refused start also counts as started: another Start does
    // nothing until Finish has run.
    FStarted = true;
    const int version = FDBC_Factory->TablesVersionDB();
    if (version > kMinimumTablesVersion) {
        // A pool that was aborted before must have its abort state cleared before a new loop
        // thread joins it.
        FThreadPool->ClearAbort();
        (new TReceiveEmailSystemThread(this))->Resume();
        LogStatus(QStringLiteral("Started."));
    } else {
        LogStatus(QStringLiteral("Failed to run - database version too old: %1").arg(version));
    }
}

void TMailReceiveEmailSystem::AbortThreads()
{
    if (!FStarted)
        return;
    // Repeated calls pass the abort on again but report it once. FStarted stays set, so Finish can
    // still wait for the threads.
    if (!FThreadPool->IsAborted())
        LogStatus(QStringLiteral("Aborting threads..."));
    FThreadPool->AbortThreads(true, true);
}

void TMailReceiveEmailSystem::Finish()
{
    if (!FStarted)
        return;
    FStarted = false;
    FThreadPool->AbortThreads(true, true);
    // The abort state may be cleared only after this wait. Cleared earlier, a thread that had not
    // yet looked at it could miss the request and keep running.
    FThreadPool->WaitForThreads();
    FThreadPool->ClearAbort();
    LogStatus(QStringLiteral("Finished."));
}

void TMailReceiveEmailSystem::LogStatus(const QString &AMessage) const
{
    if (FOnStatusEvent)
        FOnStatusEvent(AMessage);
}

void TMailReceiveEmailSystem::LogError(const QString &AMessage) const
{
    if (FOnErrorEvent)
        FOnErrorEvent(AMessage);
}

bool TMailReceiveEmailSystem::IsBadOrSyncedEmailMsgId(const QString &AMsgID) const
{
    // A failed id counts like a stored one here, so a message that could not be processed is not
    // taken up again while its id is on the bad list.
    return FSyncedMsgIdList.Has(AMsgID) || FBadMsgIdList.Has(AMsgID);
}

void TMailReceiveEmailSystem::AddToSyncedMsgIdList(const QString &AMsgID, qint64 AEmailID)
{
    FSyncedMsgIdList.Add(AMsgID, AEmailID);
}

void TMailReceiveEmailSystem::AddToBadMsgIdList(const QString &AMsgID)
{
    // The e-mail id is 0 because a failed message has no row. Reloading the stored ids does not
    // touch this list.
    FBadMsgIdList.Add(AMsgID, 0);
}

void TMailReceiveEmailSystem::LoadSyncedMsgIdList(bool AIncremental)
{
    // The list stays locked from the clearing to the last row, so the reload appears to users of
    // that lock as one step.
    FSyncedMsgIdList.Lock();
    try {
        if (!AIncremental)
            FSyncedMsgIdList.Clear();
        QString sql
            = QStringLiteral("SELECT [EE_MESSAGE_SEND_TIMESTAMP_UTC], [EE_MESSAGE_MSGID], [EE_ID] FROM [EE_EMAILS]");
        const qint64 maxId = FSyncedMsgIdList.MaxEmailID();
        // The highest known row is read again along with the newer ones: with 500 as the highest
        // id the condition is [EE_ID]>=500. With nothing known yet, an incremental load reads the
        // whole table.
        if (AIncremental && maxId != 0)
            sql += QStringLiteral("\r\nWHERE [EE_ID]>=%1").arg(maxId);
        TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
        FDBC_Factory->sqlIterate(*query, sql, [&](TSQL_Query &ARow) {
            const Variant msgId = ARow.FieldByName(QStringLiteral("EE_MESSAGE_MSGID")).Value();
            // A null message id is added as an empty string, so the row's EE_ID still goes into
            // the list with it.
            FSyncedMsgIdList.Add(msgId.IsNull() ? QString() : msgId.ToString(),
                ARow.FieldByName(QStringLiteral("EE_ID")).Value().ToInt64());
        });
        FSyncedListComplete = true;
    } catch (...) {
        // The flag drops before the list is emptied, so ClaimMsgId refuses before the ids vanish.
        // The loop also sees the flag and does a full load on its next pass.
        FSyncedListComplete = false;
        FSyncedMsgIdList.Clear();
        FSyncedMsgIdList.Unlock();
        throw;
    }
    FSyncedMsgIdList.Unlock();
}

bool TMailReceiveEmailSystem::ClaimMsgId(const QString &AMsgID)
{
    // These tests need no claim lock and turn away known ids early. An empty id is refused because
    // it cannot tell one message from another.
    if (AMsgID.isEmpty() || !FSyncedListComplete || IsBadOrSyncedEmailMsgId(AMsgID))
        return false;
    std::lock_guard guard(FClaimLock);
    if (FClaimedMsgIds.contains(AMsgID))
        return false;
    // Tested again under the claim lock: a thread that stored the id released its claim only after
    // adding it to the synced list.
    if (IsBadOrSyncedEmailMsgId(AMsgID))
        return false;
    FClaimedMsgIds.insert(AMsgID);
    return true;
}

void TMailReceiveEmailSystem::ReleaseMsgId(const QString &AMsgID)
{
    // Call this after the id has gone onto the synced or bad list. In the other order a second
    // thread could claim the id between the two steps and process the message twice.
    std::lock_guard guard(FClaimLock);
    FClaimedMsgIds.remove(AMsgID);
}

void TMailReceiveEmailSystem::MapEmailMessage(const TExtEmailMessage &AEmailMessage)
{
    // A mapping object given to the constructor wins. Otherwise the owner's routines are used if
    // they have the right type, and with neither the message is left unmapped.
    TEmailMappingRoutines *mapping = FMapping;
    if (!mapping && Owner())
        mapping = dynamic_cast<TEmailMappingRoutines *>(&Owner()->EmailMappingRoutines());
    if (mapping)
        mapping->MapEmailMessage(&AEmailMessage);
}

TMailServerSettings TMailReceiveEmailSystem::ReceiveSettingsFor(const TEmailAccountRecord &AEmailAccountRecord)
{
    TMailServerSettings settings;
    // The address and port are checked before the login and password are deciphered, so an
    // incomplete account fails early with a clear message.
    settings.Host = AEmailAccountRecord.ReceiveServerAddress().trimmed();
    if (settings.Host.isEmpty())
        throw Exception(QStringLiteral("The receive server address is not set."));
    const qint32 port = AEmailAccountRecord.ReceiveServerPort();
    if (port <= 0 || port > 65535)
        throw Exception(QStringLiteral("Invalid receive server port: %1").arg(port));
    // The range test above makes this narrowing exact; without it 65536 would turn into 0.
    settings.Port = quint16(port);
    settings.Login = AEmailAccountRecord.GetAuthLoginDecrypted();
    settings.Password = AEmailAccountRecord.GetAuthPasswordDecrypted();
    settings.ConnectTimeout = 15000;
    settings.ReadTimeout = 300000;
    switch (AEmailAccountRecord.ConnSecurity()) {
    case csSSL_ITLS:
        settings.Tls = TMailTls::Implicit;
        break;
    case csSSL_ETLS:
        settings.Tls = TMailTls::StartTls;
        break;
    default:
        settings.Tls = TMailTls::None;
        break;
    }
    return settings;
}

std::unique_ptr<TImapClient> TMailReceiveEmailSystem::CreateIMAPClientConnection(
    const TEmailAccountRecord &AEmailAccountRecord)
{
    return std::make_unique<TImapClient>(ReceiveSettingsFor(AEmailAccountRecord));
}

std::unique_ptr<TPop3Client> TMailReceiveEmailSystem::CreatePOP3ClientConnection(
    const TEmailAccountRecord &AEmailAccountRecord)
{
    return std::make_unique<TPop3Client>(ReceiveSettingsFor(AEmailAccountRecord));
}

bool TMailReceiveEmailSystem::TestConnection(
    const TDBC_SyncedEmailAccountRecord &AEmailAccountRecord, QString &AMessage)
{
    const TEmailAccountRecord &settings = AEmailAccountRecord.RecordBody();
    // Building the client is inside the try as well, so an empty address or a bad port comes back
    // as text in AMessage, just like a failed connection, and does not raise.
    try {
        switch (settings.ReceiveServerPortType()) {
        case TEmailReceiveServerPortType::rptPOP3: {
            std::unique_ptr<TPop3Client> client = CreatePOP3ClientConnection(settings);
            client->Connect();
            client->Disconnect();
            break;
        }
        case TEmailReceiveServerPortType::rptIMAP4: {
            std::unique_ptr<TImapClient> client = CreateIMAPClientConnection(settings);
            client->Connect();
            client->Disconnect();
            break;
        }
        default:
            AMessage = QStringLiteral("Invalid receive server port type: %1")
                           .arg(EmailReceiveServerPortTypeToInt(settings.ReceiveServerPortType()));
            return false;
        }
    } catch (...) {
        AMessage = ExceptionMessage(std::current_exception());
        return false;
    }
    AMessage = QStringLiteral("Your email account settings are correct.");
    return true;
}

// ---- the account loop

TReceiveEmailSystemThread::TReceiveEmailSystemThread(TMailReceiveEmailSystem *AReceiveEmailSystem)
    : TStdPooledThread(AReceiveEmailSystem->FThreadPool.get()), FReceiveEmailSystem(AReceiveEmailSystem)
{
    // The subscription is made before the caller resumes the thread, so an account added before
    // the loop first waits still sets the wake-up signal.
    FReceiveEmailSystem->DBC_Factory()->Subscribe(
        TDBC_MonitorListener(this, &TReceiveEmailSystemThread::HandleAccountChange), AccountEntityMask());
}

TReceiveEmailSystemThread::~TReceiveEmailSystemThread() = default;

void TReceiveEmailSystemThread::BeforeDestruction()
{
    // The listener points at this object, so it is removed before the base class starts to take
    // the thread down.
    FReceiveEmailSystem->DBC_Factory()->Unsubscribe(this);
    TStdPooledThread::BeforeDestruction();
}

int TReceiveEmailSystemThread::GetSyncInterval()
{
    // Read again for each wait, so a changed test value takes effect from the next one. Zero and
    // negative values give the normal interval.
    const int forTesting = GSyncIntervalForTesting.load();
    return forTesting > 0 ? forTesting : kSyncIntervalMsec;
}

void TReceiveEmailSystemThread::SetSyncIntervalForTesting(int AMilliseconds)
{
    GSyncIntervalForTesting = AMilliseconds;
}

void TReceiveEmailSystemThread::HandleAccountChange(const TDBC_MonitorTransaction &ATransaction)
{
    // An update of an existing account does not wake the loop; it waits for the next pass. The
    // handler just sets the signal and leaves all database work to the loop thread.
    if (ATransaction.EntityType == etSyncedEmailAccount && ATransaction.DatabaseRecord
        && (ATransaction.TransactionType == ttInsert || ATransaction.TransactionType == ttDelete))
        FWakeUpSignal.SetEvent();
}

void TReceiveEmailSystemThread::Execute()
{
    TMailReceiveEmailSystem &system = *FReceiveEmailSystem;
    TNamedWinThreadPool accountPool(QStringLiteral("ReceiveEmailSystemThread"));
    // Runs from the start of the loop, so the time reported for the first load includes earlier
    // failed loads and the waits between them.
    TStdStopwatch stopwatch;
    stopwatch.Start();

    // Every pass makes sure the stored-id list is whole before any account thread runs: after a failed
    // load the account threads are stopped (their mailbox states with them) and made again only once a
    // load has succeeded, so that no message is taken for new because the list was empty.
    bool initialLoadReported = false;
    bool aborted = false;
    while (!(aborted = IsAborted())) {
        if (!system.IsSyncedMsgIdListComplete()) {
            try {
                system.LoadSyncedMsgIdList(false);
            } catch (...) {
                system.LogError(TextToSingleLine(ExceptionMessage(std::current_exception())));
                // Each account thread's own abort cuts its connection.
                accountPool.AbortThreads(false, true);
                accountPool.AbortAndWaitForThreads();
                // A failed load is tried again after a full interval, or sooner when an account is
                // added or deleted. The continue leads back to the abort test.
                WaitForAbortOrEvent(quint32(GetSyncInterval()), &FWakeUpSignal);
                continue;
            }
            if (!initialLoadReported) {
                initialLoadReported = true;
                system.LogStatus(QStringLiteral("Loaded %1 messages in %2")
                                     .arg(system.SyncedMsgIdList().Count())
                                     .arg(FormatElapsedTime(stopwatch.ElapsedMsecs())));
            }
        }
        try {
            std::unique_ptr<TSQL_Table> accounts
                = system.DBC_Factory()->GetDBC<TDBC_SyncedEmailAccounts>()->GetSyncedEmailAccountList(
                    TEmailAccountUsage::auReceive);
            accountPool.BeginUpdate();
            accounts->ForEach(TSQL_Table::fNonDeleted, [&](TSQL_Record *ARecord) {
                auto *account = dynamic_cast<TDBC_SyncedEmailAccountRecord *>(ARecord);
                // Records of another type and disabled accounts are passed over, so no thread is
                // requested for them in this round of the update.
                if (!account || !account->GetIsEnabled())
                    return;
                const qint64 id = account->GetEmailAccountID();
                const TEmailReceiveServerPortType portType = account->RecordBody().ReceiveServerPortType();
                // The thread maker gets its own copy of the settings and not the record, which
                // belongs to the list released below. The shared pointer keeps the lambda
                // copyable, and each thread made receives a further copy of its own.
                std::shared_ptr<TEmailAccountRecord> settings(account->RecordBody().GetCopy());
                TMailReceiveEmailSystem *systemPtr = &system;
                accountPool.CreateThread(EmailAccountThreadName(id),
                    [&accountPool, systemPtr, settings, id, portType](const QString &AName) -> TNamedWinPooledThread * {
                        switch (portType) {
                        case TEmailReceiveServerPortType::rptIMAP4:
                            return new TImapAccountThread(AName, &accountPool, settings->GetCopy(), id, systemPtr);
                        case TEmailReceiveServerPortType::rptPOP3:
                            return new TPop3AccountThread(AName, &accountPool, settings->GetCopy(), id, systemPtr);
                        default:
                            systemPtr->LogError(QStringLiteral("Invalid receive server port type: %1")
                                                    .arg(EmailReceiveServerPortTypeToInt(portType)));
                            // An unknown port type is reported and yields no thread; the other
                            // accounts carry on.
                            return nullptr;
                        }
                    });
            });
            accountPool.EndUpdate();
            accounts.reset();
            if (WaitForAbortOrEvent(quint32(GetSyncInterval()), &FWakeUpSignal) == ewrAbort)
                continue;
            // Picks up rows added to the table during the wait. If it fails, the list is emptied
            // and marked incomplete, so the next pass begins with a full load.
            system.LoadSyncedMsgIdList(true);
        } catch (...) {
            system.LogError(TextToSingleLine(ExceptionMessage(std::current_exception())));
        }
    }

    // The account threads are ended before the list is emptied. A thread still running would
    // otherwise find stored messages missing from it and could take them for new.
    accountPool.AbortThreads(false, true);
    accountPool.AbortAndWaitForThreads();
    system.SyncedMsgIdList().Clear();
    system.FSyncedListComplete = false;
    system.LogStatus(
        aborted ? QStringLiteral("Email syncing thread aborted.") : QStringLiteral("Email syncing thread terminated."));
}

} // namespace bcv
