/*
 * Fetches the mail of one account on a pool thread and stores each accepted message as a database
 * row. The base class keeps the account settings current, by rereading them before a pass and by
 * listening for changes, and offers abort, logging and storing; the POP3 class adds the loop of
 * check, connect, list, fetch, store, disconnect and wait. Settings are shared with the notifying
 * thread under FEmailAccountRecordLock, the function that breaks a connection under FTcpLock.
 * Message IDs are claimed from the receive system before a body is fetched and released once the
 * result is recorded. BeforeDestruction must detach the thread from that system before the object
 * is taken apart.
 */
#include "mail/engine/ClassEmailAccountThread.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ClassReceiveEmailSystem.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/ExtEmailMessageUidList.h"
#include "mail/engine/ExtIndyRoutines.h"
#include "platform/mailnet/Pop3Client.h"

#include <QSet>

namespace bcv {

QString EmailAccountThreadName(qint64 AEmailAccountRecordID)
{
    return QStringLiteral("EmailAccountID=%1").arg(AEmailAccountRecordID);
}

// ---- the account thread

TEmailAccountThread::TEmailAccountThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool, bool AUseDBCMT,
    std::unique_ptr<TEmailAccountRecord> AEmailAccountRecord, qint64 AEmailAccountRecordID,
    TMailReceiveEmailSystem *AReceiveEmailSystem)
    : TNamedWinPooledThread(AThreadName, AThreadPool),
      FReceiveEmailSystem(AReceiveEmailSystem),
      FEmailAccountRecordID(AEmailAccountRecordID),
      FEmailAccountRecord(std::move(AEmailAccountRecord)),
      FUseDBCMT(AUseDBCMT)
{
    // Balanced by one decrement, in BeforeDestruction or else in the destructor; FCounted tells
    // whether it is still due.
    ++FReceiveEmailSystem->FReceiveThreadCount;
    // Subscribing comes after the member initializers, because HandleAccountChange may be called
    // from then on and uses the account record and its ID.
    if (FUseDBCMT) {
        T128BitMask mask;
        mask.Init({etSyncedEmailAccount});
        FReceiveEmailSystem->DBC_Factory()->Subscribe(
            TDBC_MonitorListener(this, &TEmailAccountThread::HandleAccountChange), mask);
    }
}

TEmailAccountThread::~TEmailAccountThread()
{
    // Only a thread that never ran gets here with these left: a thread that ran let go of the system in
    // BeforeDestruction, before its pool counted it gone (the system may be freed by now).
    if (FUseDBCMT)
        FReceiveEmailSystem->DBC_Factory()->Unsubscribe(this);
    if (FCounted)
        --FReceiveEmailSystem->FReceiveThreadCount;
}

void TEmailAccountThread::BeforeDestruction()
{
    // Before any subclass part goes: the listener may call AbortThread until it is unsubscribed.
    if (FUseDBCMT) {
        FReceiveEmailSystem->DBC_Factory()->Unsubscribe(this);
        // With the flag cleared, the destructor does not go back to a system that may no longer
        // exist.
        FUseDBCMT = false;
    }
    // Drops the abort function while the connection it acts on still exists. If AbortThread is
    // calling it just now, this waits for the lock until the call is over.
    SetConnectionAbort({});
    if (FCounted) {
        --FReceiveEmailSystem->FReceiveThreadCount;
        FCounted = false;
    }
    TNamedWinPooledThread::BeforeDestruction();
}

// The abort state is set before the connection is broken, so when a blocked network call fails,
// the loops already see IsAborted and do not reconnect. The function runs under FTcpLock, which
// keeps SetConnectionAbort from replacing it during the call.
void TEmailAccountThread::AbortThread()
{
    TNamedWinPooledThread::AbortThread();
    std::lock_guard guard(FTcpLock);
    if (FConnectionAbort)
        FConnectionAbort();
}

// An empty function means that there is no connection to break. The swap under the lock gives
// AbortThread either the old function or the new one.
void TEmailAccountThread::SetConnectionAbort(std::function<void()> AAbort)
{
    std::function<void()> previous;
    {
        std::lock_guard guard(FTcpLock);
        previous = std::exchange(FConnectionAbort, std::move(AAbort));
    }
    // What the previous function kept alive goes here, outside the lock.
}

// The caller gets its own copy and can read it without the lock, but does not see later changes to
// the account.
std::unique_ptr<TEmailAccountRecord> TEmailAccountThread::GetEmailAccountRecord() const
{
    std::lock_guard guard(FEmailAccountRecordLock);
    return FEmailAccountRecord->GetCopy();
}

int TEmailAccountThread::GetSyncInterval()
{
    return TReceiveEmailSystemThread::GetSyncInterval();
}

// Reads the settings text straight from the table. A failed query or a NULL body is logged and
// answered with false, and the settings held before stay in place.
bool TEmailAccountThread::RefreshEmailAccount()
{
    try {
        TDBC_Factory &factory = *FReceiveEmailSystem->DBC_Factory();
        TSQL_QueryPtr query = factory.CreateQuery();
        const Variant text = factory.sqlGetValue(*query,
            QStringLiteral("SELECT [EA_ACCOUNT_RECORD] AS [RESULT] FROM [EE_SYNC_EMAIL_ACCOUNTS] WHERE [EA_ID]=%1")
                .arg(FEmailAccountRecordID));
        if (text.IsNull())
            throw Exception(QStringLiteral("Email account body is NULL"));
        // Taken only after the query, so nobody waits for the database while the settings are
        // locked.
        std::lock_guard guard(FEmailAccountRecordLock);
        FEmailAccountRecord->SetText(text.ToString());
        FEmailAccountRecord->CopyRecordBodyToProperties();
        return true;
    } catch (...) {
        // The guard in the try block is already released here, which matters because logging takes
        // the same lock for its prefix.
        LogAccountError(QStringLiteral("Failed to refresh email account information. Error = ")
            + ExceptionMessage(std::current_exception()));
        return false;
    }
}

// Runs on the notifying thread, so it only signals: it aborts, or swaps the settings and wakes the
// thread. Changes to other accounts are ignored.
void TEmailAccountThread::HandleAccountChange(const TDBC_MonitorTransaction &ATransaction)
{
    if (ATransaction.EntityType != etSyncedEmailAccount)
        return;
    auto *account = dynamic_cast<TDBC_SyncedEmailAccountRecord *>(ATransaction.DatabaseRecord);
    if (!account || account->GetEmailAccountID() != FEmailAccountRecordID)
        return;
    if (ATransaction.TransactionType == ttDelete) {
        AbortThread();
    } else if (ATransaction.TransactionType == ttUpdate) {
        // A row marked deleted or disabled arrives as an update, not as a delete, and has to stop
        // the thread just the same.
        if (account->GetIsDeleted() || !account->GetIsEnabled()) {
            AbortThread();
            return;
        }
        const QString text = account->RecordBody().GetText();
        std::lock_guard guard(FEmailAccountRecordLock);
        // Updates that leave the settings text alone, for instance a change to another column,
        // must not cut the wait short and start an extra pass.
        if (text != FEmailAccountRecord->GetText()) {
            FEmailAccountRecord->SetText(text);
            FEmailAccountRecord->CopyRecordBodyToProperties();
            FWakeUpSignal.SetEvent();
        }
    }
}

// Takes FEmailAccountRecordLock, so the two log methods below must be called without holding it.
// The methods here that need both copy what they want in an inner block and log after it.
QString TEmailAccountThread::AccountPrefix() const
{
    std::lock_guard guard(FEmailAccountRecordLock);
    return FEmailAccountRecord->EmailAddress().trimmed().toLower() + QStringLiteral(" >> ") + GetThreadName()
        + QStringLiteral(" >> ");
}

void TEmailAccountThread::LogAccountStatus(const QString &AMessage) const
{
    FReceiveEmailSystem->LogStatus(AccountPrefix() + AMessage);
}

void TEmailAccountThread::LogAccountError(const QString &AMessage) const
{
    FReceiveEmailSystem->LogError(AccountPrefix() + AMessage);
}

void TEmailAccountThread::UpdateAccountStatus(const QString &AMessage, bool AIsError)
{
    // A status that cannot be written must not end the fetching of mail, so errors stop here.
    try {
        FReceiveEmailSystem->DBC_Factory()->GetDBC<TDBC_SyncedEmailAccounts>()->UpdateAccountStatus(
            AMessage, AIsError, FEmailAccountRecordID);
    } catch (...) {
        // The next pass writes a new status.
    }
}

void TEmailAccountThread::ReportConnectError(const std::exception_ptr &AError)
{
    const QString message = ExceptionMessage(AError);
    QString typeCaption;
    QString address;
    {
        std::lock_guard guard(FEmailAccountRecordLock);
        typeCaption = EmailReceiveServerPortTypeToText(FEmailAccountRecord->ReceiveServerPortType());
        address = FEmailAccountRecord->EmailAddress().toLower();
    }
    // The three texts are filled in by one arg call, so a "%1" inside a server's error text is not
    // taken for a placeholder, as it could be with chained calls.
    const QString line = QStringLiteral("Error connecting to %1 server for account \"%2\": %3")
                             .arg(typeCaption, address, TextToSingleLine(message));
    UpdateAccountStatus(line, true);
    LogAccountStatus(line);
}

// False makes Execute return, which ends the thread instead of waiting for a later pass. Because
// the settings are reread first, an account switched to sending only (auSend) or to another
// protocol stops at its next pass.
bool TEmailAccountThread::CheckAccountForPass(TEmailReceiveServerPortType APortType, const QString &AWrongTypeMessage)
{
    if (!RefreshEmailAccount())
        return false;
    TEmailAccountUsage usage;
    TEmailReceiveServerPortType portType;
    {
        std::lock_guard guard(FEmailAccountRecordLock);
        usage = FEmailAccountRecord->AccountUsage();
        portType = FEmailAccountRecord->ReceiveServerPortType();
    }
    if (usage != TEmailAccountUsage::auReceive && usage != TEmailAccountUsage::auBoth) {
        LogAccountStatus(QStringLiteral("Account is set to not receive email - exitting"));
        return false;
    }
    if (portType != APortType) {
        LogAccountStatus(AWrongTypeMessage);
        return false;
    }
    return true;
}

// True means abort only. A time-out and a wake-up both give false and start the next pass; the
// extra IsAborted catches an abort that came while the wait ended for another reason.
bool TEmailAccountThread::WaitForAbortOrWakeUp(int AMilliseconds)
{
    return WaitForAbortOrEvent(quint32(AMilliseconds), &FWakeUpSignal) == ewrAbort || IsAborted();
}

// Builds the row, inserts it, records the message ID as synced and then maps the message, in that
// order. AIdMessage is used up: its content moves into the stored message and the caller is left
// with an empty one. False means the failure has been logged and the ID put on the bad list.
bool TEmailAccountThread::StoreReceivedEmail(
    TMimeMessage &AIdMessage, const QString &AMailboxName, const TIdMessageIdPair &AMessageIdPair)
{
    const QString msgId = AMessageIdPair.MsgID.trimmed();
    // Tells the error report whether the row was already inserted, since reading the new ID or
    // recording it can still fail afterwards.
    bool saved = false;
    try {
        // Must be read before the message is moved away below. A pair date of 0 means unknown, and
        // the Date header is then tried.
        const Variant sendTime = AMessageIdPair.Date != 0
            ? Variant::FromDateTime(AMessageIdPair.Date)
            : InternetDateTextToUtc(AIdMessage.HeaderValue(QStringLiteral("Date")));
        TExtEmailMessage message(std::move(AIdMessage));
        AIdMessage = TMimeMessage();
        TDBC_Factory &factory = *FReceiveEmailSystem->DBC_Factory();
        TDBC_SyncedEmails &emails = *factory.GetDBC<TDBC_SyncedEmails>();
        std::unique_ptr<TDBC_SyncedEmailRecord> row
            = TDBC_SyncedEmailRecord::CreateFromEmailMessage(factory, message, true);
        {
            // Needed for the account address; the block ends before the insert, so settings are
            // not locked during database work.
            std::lock_guard guard(FEmailAccountRecordLock);
            const auto textOrNull
                = [](const QString &AText) { return AText.isEmpty() ? Variant::Null() : Variant(AText); };
            TServerTimeManager &time = *factory.ServerTimeManager();
            row->SetValueByIndex(
                emails.IDX_EE_TIMESTAMP, Variant::FromDateTime(time.GetNowDateTime(TServerTimeManager::dtvServerTZ)));
            row->SetValueByIndex(emails.IDX_EE_MESSAGE_SEND_TIMESTAMP_UTC, sendTime);
            row->SetValueByIndex(emails.IDX_EE_MAILBOX_NAME, textOrNull(AMailboxName.trimmed()));
            row->SetValueByIndex(
                emails.IDX_EE_MESSAGE_SYNC_TIMESTAMP_UTC, Variant::FromDateTime(time.GetServerTimeNowUTC()));
            row->SetValueByIndex(
                emails.IDX_EE_SYNC_EMAIL_ACCOUNT_ADDRESS, textOrNull(FEmailAccountRecord->EmailAddress().trimmed()));
            row->SetValueByIndex(emails.IDX_EE_SYNC_EMAIL_ACCOUNT_ID, Variant(FEmailAccountRecordID));
            row->SetValueByIndex(emails.IDX_EE_MESSAGE_MSGID, textOrNull(msgId));
        }
        row->SetCreatedUpdatedUtcTimeStamps();
        row->NotifyDBC_Insert(FReceiveEmailSystem);
        saved = true;
        const qint64 emailId = row->GetIdentityValue();
        // The message counts as synced before it is mapped, so a failed mapping does not cause it
        // to be stored a second time.
        FReceiveEmailSystem->AddToSyncedMsgIdList(msgId, emailId);
        try {
            // Mapping needs the row's ID, which exists only after the insert.
            message.SetEmailMessageID(emailId, TEmailTableCode::etcSynced);
            FReceiveEmailSystem->MapEmailMessage(message);
        } catch (...) {
            // Stored but not mapped: the mapping links only, and a later mapping may add them.
        }
        return true;
    } catch (...) {
        ReportStoreError(msgId, std::current_exception(), saved);
        return false;
    }
}

// Bytes that cannot be parsed are reported as not saved; otherwise the message takes the same path
// as a parsed one.
bool TEmailAccountThread::StoreReceivedEmail(
    const QByteArray &AMessageBytes, const QString &AMailboxName, const TIdMessageIdPair &AMessageIdPair)
{
    TMimeMessage message;
    try {
        message = TMimeMessage::Parse(AMessageBytes);
    } catch (...) {
        ReportStoreError(AMessageIdPair.MsgID.trimmed(), std::current_exception(), false);
        return false;
    }
    return StoreReceivedEmail(message, AMailboxName, AMessageIdPair);
}

void TEmailAccountThread::ReportStoreError(const QString &AMsgID, const std::exception_ptr &AError, bool ASaved)
{
    FReceiveEmailSystem->AddToBadMsgIdList(AMsgID);
    // Saved is written as -1 for true. Mapped is fixed at 0 because mapping errors are caught
    // before they could lead here.
    FReceiveEmailSystem->LogError(JoinSentences(QStringLiteral("Error processing the email message with MsgID=%1: %2")
                                                    .arg(AMsgID, TextToSingleLine(ExceptionMessage(AError))),
        QStringLiteral("Saved=%1, Mapped=0").arg(ASaved ? QStringLiteral("-1") : QStringLiteral("0")),
        QStringLiteral(" ")));
}

// ---- POP3

TPop3AccountThread::TPop3AccountThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool,
    std::unique_ptr<TEmailAccountRecord> AEmailAccountRecord, qint64 AEmailAccountRecordID,
    TMailReceiveEmailSystem *AReceiveEmailSystem)
    : TEmailAccountThread(
        AThreadName, AThreadPool, true, std::move(AEmailAccountRecord), AEmailAccountRecordID, AReceiveEmailSystem)
{ }

TPop3AccountThread::~TPop3AccountThread() = default;

bool TPop3AccountThread::ConnectToServer()
{
    return OpenConnection(FPOP3Client, &TMailReceiveEmailSystem::CreatePOP3ClientConnection);
}

void TPop3AccountThread::DisconnectFromServer()
{
    CloseConnection(FPOP3Client);
}

void TPop3AccountThread::Execute()
{
    while (!IsAborted()) {
        if (!CheckAccountForPass(
                TEmailReceiveServerPortType::rptPOP3, QStringLiteral("Account is not POP3 - exitting")))
            return;
        // A failed connection ends the thread, unlike a failed listing, after which
        // RetrieveMessages returns normally and the loop waits for the next pass.
        if (!ConnectToServer())
            return;
        try {
            RetrieveMessages();
        } catch (...) {
            DisconnectFromServer();
            LogAccountError(TextToSingleLine(ExceptionMessage(std::current_exception())));
            return;
        }
        // Disconnecting before the wait matters because a POP3 server may keep the mailbox locked
        // for other programs as long as a session is open.
        DisconnectFromServer();
        if (WaitForAbortOrWakeUp(GetSyncInterval()))
            return;
    }
}

// State of one pass. Count and Uids are replaced after a reconnect, while the set and the counters
// carry on; failures that must be remembered across passes are in FFailedPasses.
struct TPop3AccountThread::TPass {
    int Count = 0; // STAT of the current connection
    QHash<int, QString> Uids; // UIDL of the current connection
    QSet<QString> Handled; // UIDs this pass dealt with, over every connection
    int NewCount = 0;
    int Failed = 0;
    int Skipped = 0;
};

namespace {

/// Whether a failed command left the session unusable: anything but a refusal ("-ERR") of a mail
/// network call (a time-out, a closed connection, a cut multi-line answer).
bool BrokeConnection(const std::exception_ptr &AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const EPop3Error &) {
        // A refusal concerns one command and the session goes on. It is caught ahead of the
        // general network error so that it is not taken for a broken connection.
        return false;
    } catch (const EMailNetError &) {
        return true;
    } catch (...) {
        // Other errors, such as a header that cannot be parsed, say nothing about the connection,
        // so it stays in use.
        return false;
    }
}

} // namespace

void TPop3AccountThread::RetrieveMessages()
{
    const auto errorText = [] { return TextToSingleLine(ExceptionMessage(std::current_exception())); };
    TPass pass;
    // One round for each connection. If the limit were 2, breaks in rounds 0, 1 and 2 would be met
    // by two reconnects and then the end of the pass, logged as "broke 3 times".
    for (int reconnects = 0;; ++reconnects) {
        try {
            pass.Count = FPOP3Client->Stat().first;
        } catch (...) {
            LogAccountStatus(QStringLiteral("Failed to check messages in POP3 account. Error: ") + errorText());
            return;
        }
        QList<QPair<int, QString>> uidList;
        try {
            uidList = FPOP3Client->Uidl();
        } catch (...) {
            LogAccountStatus(QStringLiteral("Failed to retrieve an UID list. Error: ") + errorText());
            return;
        }
        // An empty mailbox also leaves here, without a new account status.
        if (uidList.isEmpty()) {
            LogAccountStatus(QStringLiteral("POP3 server returned an empty UID list."));
            return;
        }
        pass.Uids.clear();
        // The first entry for a number wins. UIDs are trimmed because they are compared as text
        // across connections and passes.
        for (const auto &[number, uid] : uidList)
            if (!pass.Uids.contains(number))
                pass.Uids.insert(number, uid.trimmed());
        // An abort breaks the connection too and looks like a failure, so IsAborted is asked
        // before any reconnect.
        if (RetrieveListed(pass) || IsAborted())
            break;
        if (reconnects == kMaxReconnectsPerPass) {
            LogAccountError(QStringLiteral("The POP3 connection broke %1 times in one pass; the pass ends here")
                                .arg(reconnects + 1));
            break;
        }
        // Numbers may change in a new session: the next listing is matched by UID.
        DisconnectFromServer();
        if (!ConnectToServer())
            return;
    }
    if (IsAborted())
        return;
    // The total comes from the last connection, the new messages from the whole pass. A full line
    // reads "Synced 5 new messages from 40 total emails; 1 failed, 2 skipped (see the log)".
    QString line = QStringLiteral("Synced %1 new messages from %2 total emails").arg(pass.NewCount).arg(pass.Count);
    // A pass that gave up on reconnecting ends as an error too, since each break was counted by
    // NoteFailure.
    const bool error = pass.Failed > 0 || pass.Skipped > 0;
    if (error) {
        QStringList parts;
        if (pass.Failed > 0)
            parts << QStringLiteral("%1 failed").arg(pass.Failed);
        if (pass.Skipped > 0)
            parts << QStringLiteral("%1 skipped").arg(pass.Skipped);
        line += QStringLiteral("; %1 (see the log)").arg(parts.join(QStringLiteral(", ")));
        LogAccountError(line);
    } else {
        LogAccountStatus(line);
    }
    UpdateAccountStatus(line, error);
}

// True means the list was worked through or the thread is aborting; false means the connection
// broke and the caller should reconnect and list again. POP3 message numbers start at 1.
bool TPop3AccountThread::RetrieveListed(TPass &APass)
{
    const auto errorText = [] { return TextToSingleLine(ExceptionMessage(std::current_exception())); };
    for (int number = 1; number <= APass.Count; ++number) {
        if (IsAborted())
            return true;
        // Mail without a UIDL entry cannot be told apart between sessions and is not fetched.
        const QString uid = APass.Uids.value(number);
        if (uid.isEmpty() || APass.Handled.contains(uid))
            continue;
        // Marked before it is fetched, so a message that breaks the connection is passed over
        // after the reconnect and the pass moves on to the rest.
        APass.Handled.insert(uid);
        // An unknown UID reads as 0 failures. At the limit the message is skipped without any
        // request to the server.
        if (FFailedPasses.value(uid) >= kMaxFailedPasses) {
            ++APass.Skipped;
            continue;
        }
        TIdMessageIdPair pair;
        pair.UID = uid;
        try {
            // TOP with 0 lines brings the header only, enough to find the message ID without
            // downloading the body of mail that turns out not to be needed.
            const TMimeMessage header = TMimeMessage::Parse(FPOP3Client->Top(number, 0));
            QString date = header.HeaderValue(QStringLiteral("Date"));
            if (date.trimmed().isEmpty())
                date = header.HeaderValue(QStringLiteral("Delivery-date"));
            pair.DateStr = date;
            const Variant utc = InternetDateTextToUtc(date);
            pair.Date = utc.IsNull() ? 0 : utc.ToDateTime();
            const QString messageId = header.MessageId.trimmed();
            // The brackets are put back around the parsed ID, so abc becomes <abc>. Mail without
            // an ID gets one made from the account ID and the UID, which stay the same from pass
            // to pass, so it can be recognised again.
            pair.MsgID = !messageId.isEmpty()
                ? QLatin1Char('<') + messageId + QLatin1Char('>')
                : StableMessageIdForMessageWithoutId(EmailAccountRecordID(), QString(), pair.UID);
        } catch (...) {
            const bool broken = BrokeConnection(std::current_exception());
            NoteFailure(APass, uid, QStringLiteral("UID=") + uid,
                QStringLiteral("Error retrieving email message header: ") + errorText());
            if (broken)
                return false;
            continue;
        }
        // A refused claim passes over the message without counting it. After a granted claim, both
        // ways out below have to release it.
        if (!ReceiveEmailSystem()->ClaimMsgId(pair.MsgID))
            continue;
        QByteArray bytes;
        try {
            bytes = FPOP3Client->Retr(number);
        } catch (...) {
            const bool broken = BrokeConnection(std::current_exception());
            ReceiveEmailSystem()->ReleaseMsgId(pair.MsgID);
            NoteFailure(APass, uid, pair.MsgID, QStringLiteral("Error retrieving email message body: ") + errorText());
            if (broken)
                return false;
            continue;
        }
        // Only failed passes in a row count towards the limit; one complete download clears them,
        // even if storing fails afterwards.
        FFailedPasses.remove(uid);
        // A message that cannot be stored is logged and bad-listed by StoreReceivedEmail.
        if (StoreReceivedEmail(bytes, QString(), pair))
            ++APass.NewCount;
        else
            ++APass.Failed;
        // Released after storing, when the ID is already on the synced or the bad list, so there
        // is no gap in which it is neither claimed nor listed.
        ReceiveEmailSystem()->ReleaseMsgId(pair.MsgID);
    }
    return true;
}

void TPop3AccountThread::NoteFailure(
    TPass &APass, const QString &AUid, const QString &AMessageName, const QString &AReason)
{
    ++APass.Failed;
    // The index operator creates a missing entry as 0, so a first failure reports "failed pass 1".
    // Since Handled lets a UID through once in a pass, this counts passes, not attempts.
    const int passes = ++FFailedPasses[AUid];
    LogAccountError(QStringLiteral("%1 (message %2, failed pass %3 of %4)")
                        .arg(AReason, AMessageName)
                        .arg(passes)
                        .arg(kMaxFailedPasses));
    // Logged when the limit is reached; later passes skip the UID before they could come here
    // again.
    if (passes >= kMaxFailedPasses)
        LogAccountError(QStringLiteral("The email message %1 failed %2 passes and is skipped from now on; remove it "
                                       "from the server or fetch it with another program")
                            .arg(AMessageName)
                            .arg(passes));
}

} // namespace bcv
