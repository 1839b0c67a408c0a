/*
 * Holds outgoing mail in an in-memory queue and sends it over SMTP on a pooled thread.
 * ScheduleEmail gives a message the next queue id, enters it as a cache row and wakes the sender;
 * a sender cycle then sends pending mail from copies, moves what was delivered to the synced
 * e-mails, and writes an error into the row of what failed. A message's SentTimeStampLocal carries
 * the state between the steps: 0 means pending, another value means attempted. The account
 * settings are shared between threads as a copy under FSettingsLock. At shutdown Finish has to
 * stop the sender before it empties the queue, which moves the rest to the unsent mail or drops
 * it.
 */
#include "mail/engine/ClassDBC_OutgoingEmails.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "mail/engine/ClassDBC_SendEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ClassDBC_UnsentEmails.h"
#include "mail/engine/ClassSQL_EmailMappingRoutines.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"
#include "mail/engine/ClassSendEmailSystem.h"
#include "mail/engine/ExtEmailMessage.h"
#include "platform/mailnet/SmtpClient.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"
#include "sql/driver/ServingWait.h"

#include <QDateTime>
#include <QSet>

namespace bcv {

namespace {

constexpr int kUnsentTablesVersion = 178; // the first schema with TT_EMAILS_OUTGOING and send accounts

// Local time as a count of days, so the difference of two values is a fraction of a day: 90
// seconds are 90 / 86400, about 0.00104.
TDateTime LocalNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

// Copies the list into a hash set, so that a pass over the queue can test each row without
// searching the list.
QSet<qint64> IdSet(const TStdUniqueIdList &AIDs)
{
    QSet<qint64> ids;
    AIDs.ForEachKey([&](const qint64 &AID) { ids.insert(AID); });
    return ids;
}

} // namespace

// ---- sender thread

class TDBC_OutgoingEmails::TNotifyThread : public TStdPooledThread
{
public:
    // AParent is borrowed. The controller's destructor calls Finish, which waits for the threads,
    // so the pointer has to stay valid for as long as Execute runs.
    TNotifyThread(TStdThreadPool *AThreadPool, TDBC_OutgoingEmails *AParent)
        : TStdPooledThread(AThreadPool), FParent(AParent)
    { }

protected:
    void Execute() override { FParent->RunSender(this); }

private:
    TDBC_OutgoingEmails *FParent;
};

// ---- queue record

TDBC_OutgoingEmailRecord::TDBC_OutgoingEmailRecord(TDBC_OutgoingEmails *AParentDBC)
    : TDBC_CacheRecord(
        AParentDBC, QString(), QStringLiteral("ID"), 0, AParentDBC->IDX_ID, QString(), false, FNoDeletedIndex, 1)
{ }

// Copies the message itself and not the pointer, so a send attempt can change its copy while the
// queued row stays as it is. The cast selects the base constructor that takes a TDBC_Record.
TDBC_OutgoingEmailRecord::TDBC_OutgoingEmailRecord(const TDBC_OutgoingEmailRecord &ARecord)
    : TDBC_CacheRecord(static_cast<const TDBC_Record &>(ARecord)),
      FEmailMessage(ARecord.FEmailMessage ? ARecord.FEmailMessage->GetCopy() : nullptr),
      FPermanentFailure(ARecord.FPermanentFailure)
{ }

// The unchecked cast relies on the constructor, which accepts nothing but a TDBC_OutgoingEmails as
// the parent.
TDBC_OutgoingEmails &TDBC_OutgoingEmailRecord::Controller() const
{
    return static_cast<TDBC_OutgoingEmails &>(*ParentDBC());
}

std::unique_ptr<TSQL_Record> TDBC_OutgoingEmailRecord::GetCopy() const
{
    return std::make_unique<TDBC_OutgoingEmailRecord>(*this);
}

// A source row without a message, such as the id-only row built by DeleteQueued, leaves the
// message already held here in place; the failure flag is taken over in either case.
void TDBC_OutgoingEmailRecord::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    TDBC_CacheRecord::CopyFrom(ADatabaseRecord);
    if (auto *other = dynamic_cast<const TDBC_OutgoingEmailRecord *>(&ADatabaseRecord)) {
        if (other->FEmailMessage)
            FEmailMessage = other->FEmailMessage->GetCopy();
        FPermanentFailure = other->FPermanentFailure;
    }
}

void TDBC_OutgoingEmailRecord::SetAllValuesToDefault()
{
    SetValueByIndex(Controller().IDX_ID, Variant(qint64(0)));
    FEmailMessage.reset();
    FPermanentFailure = false;
}

// Takes ownership of the message and makes its id the row's identity; null gives id 0. The id is
// read from FEmailMessage because the parameter is empty after the move.
void TDBC_OutgoingEmailRecord::ReadFromEmailMessage(std::unique_ptr<TExtEmailMessage> AEmailMessage)
{
    FEmailMessage = std::move(AEmailMessage);
    FPermanentFailure = false;
    SetValueByIndex(Controller().IDX_ID, Variant(FEmailMessage ? FEmailMessage->EmailMessageID() : qint64(0)));
}

// The cast after release() is valid because this controller's CreateDatabaseRecord builds a
// TDBC_OutgoingEmailRecord.
std::unique_ptr<TDBC_OutgoingEmailRecord> TDBC_OutgoingEmailRecord::CreateFromEmailMessage(
    TDBC_OutgoingEmails &AController, std::unique_ptr<TExtEmailMessage> AEmailMessage)
{
    std::unique_ptr<TDBC_Record> row = AController.CreateDatabaseRecord();
    std::unique_ptr<TDBC_OutgoingEmailRecord> record(static_cast<TDBC_OutgoingEmailRecord *>(row.release()));
    record->ReadFromEmailMessage(std::move(AEmailMessage));
    return record;
}

// Turns a failure into a stored error and returns false instead of throwing, so the sender can go
// on with the next mail. A row without a message counts as delivered, which lets the caller take
// it off the queue. An SMTP reply error is the case that tells whether the refusal is permanent.
bool TDBC_OutgoingEmailRecord::Send(TSmtpClient &ASmtp)
{
    if (!FEmailMessage)
        return true;
    try {
        FEmailMessage->Send(ASmtp);
        FPermanentFailure = false;
        return true;
    } catch (const ESmtpReplyError &e) {
        SetErrorMessage(e.Message(), e.IsPermanent());
    } catch (const EMailNetError &e) {
        SetErrorMessage(e.Message());
    } catch (...) {
        SetErrorMessage(ExceptionMessage(std::current_exception()));
    }
    return false;
}

// Stamps the message as attempted along with the error. The non-zero SentTimeStampLocal keeps it
// out of the pending mail, and the error time is what GetErrorAge measures from.
void TDBC_OutgoingEmailRecord::SetErrorMessage(const QString &AErrorMessage, bool APermanent)
{
    FPermanentFailure = APermanent;
    if (!FEmailMessage)
        return;
    const TDateTime now = LocalNow();
    FEmailMessage->SentTimeStampLocal = now;
    FEmailMessage->SetErrorMessage(AErrorMessage, now);
}

// Makes the message pending again; the sender picks rows whose sent time is 0.
void TDBC_OutgoingEmailRecord::ClearSentTimeStamp()
{
    if (FEmailMessage)
        FEmailMessage->SentTimeStampLocal = 0;
}

// Age of the error in days, where 0 is reserved for "no error". If the clock was set back or has
// not moved on since the failure, the result is one millisecond (1 / 86400000 of a day), so an
// existing error never reads as none.
double TDBC_OutgoingEmailRecord::GetErrorAge() const
{
    if (!FEmailMessage || FEmailMessage->GetErrorTimestamp() == 0)
        return 0;
    const double age = LocalNow() - FEmailMessage->GetErrorTimestamp();
    return age > 0 ? age : 1.0 / 86400000.0;
}

// Inserts on the calling thread before it deletes, so if the insert throws, the message is still
// in the queue. Below schema 178 there is no table to take it and the row is just removed.
void TDBC_OutgoingEmailRecord::MoveToUnsent(void *ABroadcaster)
{
    TDBC_OutgoingEmails &c = Controller();
    const qint64 id = GetIdentityValue();
    if (FEmailMessage && c.TablesVersionDB() >= kUnsentTablesVersion)
        c.InsertUnsent(*FEmailMessage, false);
    c.DeleteQueued(ABroadcaster, id);
}

// Stores the delivered message, maps it, then drops the queue row. If the insert throws, the row
// is still queued and the caller has to delete it, as SysSendOutgoingEmails does.
void TDBC_OutgoingEmailRecord::MoveToSynced(void *ABroadcaster)
{
    TDBC_OutgoingEmails &c = Controller();
    // Kept apart because the message is given the id of its stored row further down, while
    // DeleteQueued needs the queue id.
    const qint64 queueID = GetIdentityValue();
    if (FEmailMessage) {
        TDBC_Factory &factory = *c.DBC_Factory();
        std::unique_ptr<TDBC_SyncedEmailRecord> stored
            = TDBC_SyncedEmailRecord::CreateFromEmailMessage(factory, *FEmailMessage, true);
        const TServerTimeManager &clock = *factory.ServerTimeManager();
        stored->SetSendTimeStamps(clock.GetDatabaseServerTimeTz(), clock.GetServerTimeNowUTC());
        stored->NotifyDBC_Insert(ABroadcaster);
        // Follows the insert because it uses the stored row's identity. A mapping error is
        // reported and not passed on, so the queue row is deleted all the same.
        RunReportingErrors(QStringLiteral("Mapping a sent e-mail"), [&] {
            FEmailMessage->SetEmailMessageID(stored->GetIdentityValue(), TEmailTableCode::etcSynced);
            if (auto *frameWork = dynamic_cast<TSQL_FrameWork *>(&factory))
                if (auto *mapping = dynamic_cast<TEmailMappingRoutines *>(&frameWork->EmailMappingRoutines()))
                    mapping->MapEmailMessage(FEmailMessage.get());
        });
    }
    c.DeleteQueued(ABroadcaster, queueID);
}

// Without a message the result is an otherwise unfilled row that carries the queue id as its
// identity.
std::unique_ptr<TDBC_SyncedEmailRecord> TDBC_OutgoingEmailRecord::CreateSyncedEmailRecord() const
{
    TDBC_Factory &factory = *Controller().DBC_Factory();
    if (FEmailMessage)
        return TDBC_SyncedEmailRecord::CreateFromEmailMessage(factory, *FEmailMessage, false);
    auto *emails = factory.GetDBC<TDBC_SyncedEmails>();
    std::unique_ptr<TDBC_Record> row = emails->CreateDatabaseRecord();
    std::unique_ptr<TDBC_SyncedEmailRecord> record(static_cast<TDBC_SyncedEmailRecord *>(row.release()));
    record->SetValueByIndex(emails->IDX_EE_ID, Variant(GetIdentityValue()));
    return record;
}

// Like the getters after it, answers with an empty or zero value when the row holds no message.
QString TDBC_OutgoingEmailRecord::GetErrorMessage() const
{
    return FEmailMessage ? FEmailMessage->GetErrorMessage() : QString();
}

QString TDBC_OutgoingEmailRecord::GetSendEmailAccountIniText() const
{
    return FEmailMessage ? FEmailMessage->SendEmailAccountIniText : QString();
}

// 0 stands for a pending message and also for a row without one, so a caller that must tell them
// apart has to check EmailMessage as well.
TDateTime TDBC_OutgoingEmailRecord::GetSentTimeStampLocal() const
{
    return FEmailMessage ? FEmailMessage->SentTimeStampLocal : 0;
}

qint64 TDBC_OutgoingEmailRecord::GetEmailTemplateID() const
{
    return FEmailMessage ? FEmailMessage->EmailTemplateID : 0;
}

qint64 TDBC_OutgoingEmailRecord::GetSendEmailAccountID() const
{
    return FEmailMessage ? FEmailMessage->SendEmailAccountID : 0;
}

qint64 TDBC_OutgoingEmailRecord::GetSenderUserID() const
{
    return FEmailMessage ? FEmailMessage->OwnerUserID() : 0;
}

// ---- controller

TDBC_OutgoingEmails::TDBC_OutgoingEmails(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etOutgoingEmail, QString(), QStringLiteral("ID"), QString()),
      FSenderPool(std::make_unique<TStdThreadPool>(ADBC_Factory->Synchronizer()))
{
    // No table stands behind the queue, so it sets no lower limit on the schema version.
    FMinimumTablesVersionDB = 0;
}

TDBC_OutgoingEmails::~TDBC_OutgoingEmails()
{
    // The framework finishes the queue before it disconnects; what is left without a connection is dropped.
    RunReportingErrors(
        QStringLiteral("Outgoing e-mails"), [this] { Finish(DBC_Factory()->IsConnectionEstablished()); });
    // Released here by hand, while the events and locks used by the sender still exist.
    FSenderPool.reset();
}

void TDBC_OutgoingEmails::Clear()
{
    // The queued mail stays: it exists nowhere else, and a reload of the controllers must not lose it
    // (Finish empties the queue). IDX_ID stays too: the sender may be using it, and it never changes.
    TDBC_Base::Clear();
}

// Rows are created on the threads that schedule mail and on the sender thread, hence the lock
// around the construction, which reads the column layout.
std::unique_ptr<TDBC_Record> TDBC_OutgoingEmails::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    return std::make_unique<TDBC_OutgoingEmailRecord>(this);
}

void TDBC_OutgoingEmails::Load()
{
    // No table: clears the listeners and builds the layout only.
    TDBC_Base::Load();
    // The settings are copied under the lock because the sender may read them during a reload. A
    // factory that is not a TSQL_FrameWork leaves no default account.
    std::lock_guard guard(FSettingsLock);
    if (auto *frameWork = dynamic_cast<TSQL_FrameWork *>(DBC_Factory()))
        FDefaultSettings = frameWork->FrameWorkSettings.EmailAccountSettings;
    else
        FDefaultSettings.Clear();
}

// Returns a copy, so callers can go on using the settings without holding the lock while
// RefreshSmtp replaces them.
TSQL_FrameWorkEmailAccountSettings TDBC_OutgoingEmails::DefaultSettings() const
{
    std::lock_guard guard(FSettingsLock);
    return FDefaultSettings;
}

bool TDBC_OutgoingEmails::IsDefaultSendEmailAccountAvailable() const
{
    return DefaultSettings().IsEmailAccountAvailable();
}

// Writes the message to the unsent mail with the current server times. With ARunThreaded the row
// is handed over to the static insert; without it the insert runs on this row before the method
// returns, which MoveToUnsent needs before it deletes the queued one.
void TDBC_OutgoingEmails::InsertUnsent(TExtEmailMessage &AEmailMessage, bool ARunThreaded)
{
    const TServerTimeManager &clock = *DBC_Factory()->ServerTimeManager();
    const TDateTime nowTz = clock.GetDatabaseServerTimeTz();
    const TDateTime nowUtc = clock.GetServerTimeNowUTC();
    std::unique_ptr<TDBC_UnsentEmailRecord> row
        = TDBC_UnsentEmailRecord::CreateFromEmailMessage(*DBC_Factory(), AEmailMessage, nowTz, nowTz, nowUtc, nowUtc);
    if (ARunThreaded)
        TDBC_Record::NotifyDBC_Insert(std::move(row), this);
    else
        row->NotifyDBC_Insert(this);
}

// Takes ownership of the message and returns its queue id. The result is 0 when there is no
// message, or when no account can send it and it went to the unsent mail instead.
qint64 TDBC_OutgoingEmails::ScheduleEmail(qint64 ASenderUserID, std::unique_ptr<TExtEmailMessage> AEmailMessage)
{
    if (!AEmailMessage)
        return 0;
    AEmailMessage->SetOwnerUserID(ASenderUserID);
    // A message that brings its own account text can be sent without a default account, so both
    // have to be missing before it is diverted.
    if (!IsDefaultSendEmailAccountAvailable() && AEmailMessage->SendEmailAccountIniText.trimmed().isEmpty()) {
        InsertUnsent(*AEmailMessage, true);
        return 0;
    }
    Start();
    // Pending: a message read back from the unsent-mail table carries that row's sent time.
    AEmailMessage->SentTimeStampLocal = 0;
    // Ids rise with each scheduled message, which lets the sender find the oldest one by taking
    // the smallest id.
    const qint64 id = ++FOutgoingEmailID;
    AEmailMessage->SetEmailMessageID(id, TEmailTableCode::etcOutgoing);
    std::unique_ptr<TDBC_OutgoingEmailRecord> record
        = TDBC_OutgoingEmailRecord::CreateFromEmailMessage(*this, std::move(AEmailMessage));
    // In memory only: entered at once, so that the cycle this wakes up already sees it.
    record->NotifyDBC_Insert(this);
    WakeUpSender();
    return id;
}

// Does nothing while the pool has a thread, so ScheduleEmail can call it for each message and
// reuse the running sender.
void TDBC_OutgoingEmails::Start()
{
    if (IsRunning())
        return;
    (new TNotifyThread(FSenderPool.get(), this))->Resume();
}

bool TDBC_OutgoingEmails::IsRunning() const
{
    return FSenderPool->GetChildThreadCount() > 0;
}

void TDBC_OutgoingEmails::WakeUpSender()
{
    // The idle event is reset before the wake-up is set. In the other order the sender could
    // finish a short cycle in between, its idle signal would be wiped out, and Finish would wait
    // longer than needed.
    FIdleEvent.ResetEvent();
    FWakeUpEvent.SetEvent();
}

void TDBC_OutgoingEmails::RefreshSmtp()
{
    if (auto *frameWork = dynamic_cast<TSQL_FrameWork *>(DBC_Factory())) {
        std::lock_guard guard(FSettingsLock);
        FDefaultSettings = frameWork->FrameWorkSettings.EmailAccountSettings;
    }
    // Set after the new settings are in place, so the cycle that takes the flag reads those and
    // not the old ones.
    FRefreshSmtp = true;
    WakeUpSender();
}

// Gives a running sender one more cycle, waiting at most kFinishWaitMsecs for it, then stops the
// thread and clears what is left. The rest is saved as unsent mail when asked for and the schema
// is 178 or above; otherwise it is dropped.
void TDBC_OutgoingEmails::Finish(bool ASaveUnsentEmails)
{
    if (IsRunning()) {
        WakeUpSender();
        WaitForEventServing(FIdleEvent, kFinishWaitMsecs);
    }
    // Must come before the queue is emptied, or the sender could be sending a message that is
    // being moved to the unsent mail.
    FSenderPool->AbortAndWaitForThreads();
    FIdleEvent.SetEvent();
    RemoveAllFromQueue(this, ASaveUnsentEmails && TablesVersionDB() >= kUnsentTablesVersion);
}

IDBC_CacheRecord<TDBC_OutgoingEmailRecord> TDBC_OutgoingEmails::GetRecordIntf(qint64 AOutgoingEmailID) const
{
    return GetRecordHolder<TDBC_OutgoingEmailRecord>(AOutgoingEmailID);
}

bool TDBC_OutgoingEmails::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&](TSQL_Record *ARecord, bool &AStop) {
        if (auto *record = dynamic_cast<TDBC_OutgoingEmailRecord *>(ARecord))
            AIterateHandler(record, AStop);
    });
}

// An id that is no longer queued is ignored, so the paths that end a message can call this without
// checking first.
void TDBC_OutgoingEmails::DeleteQueued(void *ABroadcaster, qint64 AOutgoingEmailID)
{
    if (!GetRecordIntf(AOutgoingEmailID))
        return;
    // A row that holds only the id: the cached one leaves the cache and is freed there.
    std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
    row->SetValueByIndex(IDX_ID, Variant(AOutgoingEmailID));
    row->NotifyDBC_Delete(ABroadcaster);
}

// Applies AChange to the cached row itself and then announces the update. Returns false without
// calling AChange when the row has left the queue in the meantime, for example while its copy was
// being sent.
bool TDBC_OutgoingEmails::UpdateQueued(
    void *ABroadcaster, qint64 AOutgoingEmailID, const std::function<void(TDBC_OutgoingEmailRecord &ARecord)> &AChange)
{
    IDBC_CacheRecord<TDBC_OutgoingEmailRecord> holder = GetRecordIntf(AOutgoingEmailID);
    if (!holder)
        return false;
    AChange(*holder.GetRecord());
    holder->NotifyDBC_Update(ABroadcaster);
    return true;
}

// Returns whether the message was still queued. A send already under way works on its own copy and
// is not stopped by this.
bool TDBC_OutgoingEmails::RemoveFromQueue(void *ABroadcaster, qint64 AOutgoingEmailID)
{
    if (AOutgoingEmailID == 0 || !GetRecordIntf(AOutgoingEmailID))
        return false;
    DeleteQueued(ABroadcaster, AOutgoingEmailID);
    return true;
}

void TDBC_OutgoingEmails::RemoveFromQueue(void *ABroadcaster, const TStdUniqueIdList &AOutgoingEmailIDs)
{
    const QSet<qint64> ids = IdSet(AOutgoingEmailIDs);
    // The ids are gathered in a read-only pass and deleted after it, so the cache does not change
    // under the iteration. Ids from the list that are not queued drop out here.
    QList<qint64> queued;
    Iterate(true, [&](TDBC_OutgoingEmailRecord *ARecord, bool &) {
        if (ids.contains(ARecord->GetIdentityValue()))
            queued.append(ARecord->GetIdentityValue());
    });
    for (qint64 id : std::as_const(queued))
        DeleteQueued(ABroadcaster, id);
}

void TDBC_OutgoingEmails::RemoveAllFromQueue(void *ABroadcaster, bool ASaveToScheduled)
{
    // Opened as a writing iteration because the handler takes the visited rows out of the cache.
    Iterate(false, [&](TDBC_OutgoingEmailRecord *ARecord, bool &) {
        if (ASaveToScheduled)
            ARecord->MoveToUnsent(ABroadcaster);
        else
            DeleteQueued(ABroadcaster, ARecord->GetIdentityValue());
    });
}

// Runs SetSender on a temporary message and hands back its fields. The account text is both input
// and output: when neither the account nor the default settings can be used, the caller's text
// comes back unchanged.
void TDBC_OutgoingEmails::SetSenderText(qint64 ASendEmailAccountID, qint64 ASenderUserID, QString &ASenderName,
    QString &AFromEmailAddress, QString &ASendEmailAccountIniText)
{
    TExtEmailMessage message;
    message.SendEmailAccountIniText = ASendEmailAccountIniText;
    SetSender(ASendEmailAccountID, ASenderUserID, message);
    ASenderName = message.GetSenderName();
    AFromEmailAddress = message.GetSenderEmailAddress();
    ASendEmailAccountIniText = message.SendEmailAccountIniText;
}

// Prefers the given account if it can send, else falls back to the default settings and the user.
// The account text is replaced just when one of the two is usable; otherwise the message keeps the
// text it had.
void TDBC_OutgoingEmails::SetSender(qint64 ASendEmailAccountID, qint64 ASenderUserID, TExtEmailMessage &AEmailMessage)
{
    TDBC_Factory &factory = *DBC_Factory();
    if (ASendEmailAccountID != 0 && TablesVersionDB() >= kUnsentTablesVersion) {
        TDBC_SendEmailAccounts *accounts = nullptr;
        try {
            accounts = factory.GetDBC<TDBC_SendEmailAccounts>();
        } catch (const Exception &) { }
        if (accounts) {
            IDBC_CacheRecord<TDBC_SendEmailAccountRecord> account = accounts->GetRecordIntf(ASendEmailAccountID);
            if (account && account->CanSend()) {
                AEmailMessage.SetSender(ASenderUserID, account->GetFromName(), account->GetEmailAddress());
                TSendEmailAccountRecord record;
                account->RecordBody().GetSendEmailAccountRecord(record);
                AEmailMessage.SendEmailAccountIniText = SendEmailAccountRecordToIniText(record);
                return;
            }
        }
    }
    const TSQL_FrameWorkEmailAccountSettings defaults = DefaultSettings();
    const bool usable = defaults.IsEmailAccountAvailable();
    QString name;
    // The address of a usable default account comes first; the user's own address fills in when
    // that is empty. The name comes from the user in both cases, and stays empty for user 0.
    QString address = usable ? defaults.FromAddress : QString();
    if (ASenderUserID != 0) {
        try {
            auto *users = factory.GetDBC<TDBC_Users>();
            name = users->GetNameOrEmptyByID(ASenderUserID);
            if (address.isEmpty())
                if (IDBC_CacheRecord<TDBC_UserRecord> user = users->GetRecordIntf(ASenderUserID))
                    address = user->GetEmail().trimmed();
        } catch (const Exception &) {
            // An unknown user or no users cache: the sender stays as far as it was found.
        }
    }
    AEmailMessage.SetSender(ASenderUserID, name, address);
    if (usable)
        AEmailMessage.SendEmailAccountIniText = SendEmailAccountRecordToIniText(defaults.GetSendEmailAccountRecord());
}

// A usable default account with an address wins and yields no name. User 0 gets the default
// address as it stands, even an empty one. Otherwise name and address come from the user, and both
// stay empty if the user is not found.
void TDBC_OutgoingEmails::GetDefaultSenderNameAndAddress(
    qint64 ASenderUserID, QString &AFromName, QString &AFromAddress)
{
    const TSQL_FrameWorkEmailAccountSettings defaults = DefaultSettings();
    if ((!defaults.FromAddress.isEmpty() && defaults.IsEmailAccountAvailable()) || ASenderUserID == 0) {
        AFromAddress = defaults.FromAddress;
        AFromName.clear();
        return;
    }
    AFromName.clear();
    AFromAddress.clear();
    try {
        auto *users = DBC_Factory()->GetDBC<TDBC_Users>();
        if (IDBC_CacheRecord<TDBC_UserRecord> user = users->GetRecordIntf(ASenderUserID)) {
            AFromAddress = user->GetEmail();
            AFromName = users->GetNameOrEmptyByID(ASenderUserID);
        }
    } catch (const std::exception &) {
        throw Exception(QStringLiteral(
            "Failed to obtain the default sender email name and address for currently logged in UserID=%1")
                            .arg(ASenderUserID));
    }
}

// Runs a cycle on each wake-up and also when kCycleMsecs pass without one; the timed cycles are
// what bring failed mail back for another try.
void TDBC_OutgoingEmails::RunSender(TStdPooledThread *AThread)
{
    for (;;) {
        if (AThread->WaitForAbortOrEvent(kCycleMsecs, &FWakeUpEvent) == ewrAbort)
            break;
        // Reads and clears the flag in one step, so a refresh requested during the cycle is kept
        // for the next one.
        const bool refresh = FRefreshSmtp.exchange(false);
        // A failed cycle is reported and the next one tries again: the sender never dies quietly.
        RunReportingErrors(QStringLiteral("Sending queued e-mails"), [&] { SysSendOutgoingEmails(AThread, refresh); });
    }
    // An abort can arrive after WakeUpSender has reset the event; setting it here releases a
    // waiting Finish.
    FIdleEvent.SetEvent();
}

// One cycle: first makes failed mail pending again where it is due, then sends pending mail until
// none is left or the thread is aborted. A connection is kept while consecutive messages have the
// same account text: texts A, A, B need two connections, A, B, A need three.
void TDBC_OutgoingEmails::SysSendOutgoingEmails(TStdPooledThread *AThread, bool ARefreshSmtp)
{
    FIdleEvent.ResetEvent();
    std::unique_ptr<TSmtpClient> smtp;
    QString openText;
    bool hasOpenText = false;
    // An error while closing must not affect the mail already handled, so the client is then just
    // discarded. The loop takes a null smtp as the sign to connect anew.
    auto closeConnection = [&] {
        try {
            TMailSendEmailSystem::DestroySmtpConnection(smtp);
        } catch (...) {
            smtp.reset();
        }
        hasOpenText = false;
    };
    try {
        // Failed mail becomes pending again once its failure is a minute old, or at once after a settings
        // refresh; a permanent refusal waits for a refresh.
        Iterate(false, [&](TDBC_OutgoingEmailRecord *ARecord, bool &AStop) {
            if (AThread->IsAborted()) {
                AStop = true;
                return;
            }
            TExtEmailMessage *message = ARecord->EmailMessage();
            if (!message || message->SentTimeStampLocal == 0)
                return;
            // With the one-minute limit, about 0.00069 days, an error 90 seconds old (0.00104) is
            // due and one 30 seconds old (0.00035) is not. An attempted row without an error has
            // age 0 and waits for a refresh.
            if (ARefreshSmtp || (!ARecord->IsPermanentFailure() && ARecord->GetErrorAge() > kRetryAfterDays)) {
                // Looks the sender up again, so the retry uses the account as it is now and not as
                // it was when the mail was scheduled.
                SetSender(message->SendEmailAccountID, message->OwnerUserID(), *message);
                ARecord->ClearSentTimeStamp();
            }
        });

        // Comes to an end because each message picked is either taken off the queue or stamped as
        // attempted, and so is not found again in this cycle.
        while (!AThread->IsAborted()) {
            qint64 id = 0;
            QString text;
            // The oldest pending mail first: the cache's own order changes as rows leave it.
            Iterate(true, [&](TDBC_OutgoingEmailRecord *ARecord, bool &) {
                // With 4 already attempted and 9 and 7 pending, 9 is noted first, then replaced by
                // 7.
                const qint64 candidate = ARecord->GetIdentityValue();
                if (ARecord->EmailMessage() && ARecord->EmailMessage()->SentTimeStampLocal == 0
                    && (id == 0 || candidate < id)) {
                    id = candidate;
                    text = ARecord->EmailMessage()->SendEmailAccountIniText;
                }
            });
            if (id == 0)
                break;
            // The open connection belongs to another account text, so it cannot carry this
            // message.
            if (smtp && (!hasOpenText || text != openText))
                closeConnection();
            QString connectError;
            if (!smtp) {
                if (!text.isEmpty()) {
                    smtp = TMailSendEmailSystem::CreateSmtpConnection(text, connectError);
                } else {
                    const TSQL_FrameWorkEmailAccountSettings defaults = DefaultSettings();
                    if (!defaults.IsEmailAccountAvailable()) {
                        // There is no account to send with, so the message goes to the unsent mail
                        // and the loop turns to the next one.
                        if (IDBC_CacheRecord<TDBC_OutgoingEmailRecord> record = GetRecordIntf(id))
                            record->MoveToUnsent(this);
                        continue;
                    }
                    smtp = TMailSendEmailSystem::CreateSmtpConnection(
                        defaults.GetSendEmailAccountRecord(), connectError);
                }
                openText = text;
                hasOpenText = true;
            }
            // The message is sent from a copy, so that the queue is not locked while the server answers.
            std::unique_ptr<TDBC_OutgoingEmailRecord> attempt;
            {
                IDBC_CacheRecord<TDBC_OutgoingEmailRecord> record = GetRecordIntf(id);
                // The row may have been removed by another thread since it was picked.
                if (!record)
                    continue;
                // Copied before the row is stamped, so the attempt has sent time 0 until a failure
                // sets it.
                attempt = std::make_unique<TDBC_OutgoingEmailRecord>(*record.GetRecord());
                // Marked as attempted at once: the same cycle never picks it again.
                if (record->EmailMessage())
                    record->EmailMessage()->SentTimeStampLocal = LocalNow();
            }
            if (smtp) {
                if (attempt->Send(*smtp)) {
                    // Delivered: it leaves the queue even when it cannot be stored, so that it is never sent
                    // twice; a failure to store it is reported.
                    try {
                        attempt->MoveToSynced(this);
                    } catch (...) {
                        ReportThreadError(QStringLiteral("Storing a sent e-mail"), std::current_exception());
                        DeleteQueued(this, id);
                    }
                    continue;
                }
                // After a failed send the state of the SMTP session is uncertain, so the next
                // message starts on a new connection.
                closeConnection();
            } else {
                hasOpenText = false;
                attempt->SetErrorMessage(
                    connectError.isEmpty() ? QStringLiteral("Failed to create an SMTP connection") : connectError);
            }
            // Carries the outcome from the copy back to the queued row; if that was removed
            // meanwhile, nothing happens. The attempt is sure to hold a message here, since rows
            // without one are not picked. The error time is passed along so that the retry delay
            // counts from the failure itself.
            UpdateQueued(this, id, [&](TDBC_OutgoingEmailRecord &ARecord) {
                if (TExtEmailMessage *message = ARecord.EmailMessage()) {
                    message->SentTimeStampLocal = attempt->GetSentTimeStampLocal();
                    message->SetErrorMessage(attempt->GetErrorMessage(), attempt->EmailMessage()->GetErrorTimestamp());
                }
                ARecord.FPermanentFailure = attempt->IsPermanentFailure();
            });
        }
    } catch (...) {
        // Leaves the same state as a normal end, so Finish is not kept waiting; RunSender then
        // reports the error and goes on with the next cycle.
        closeConnection();
        FIdleEvent.SetEvent();
        throw;
    }
    // No connection is held between cycles, so an idle queue does not occupy the mail server.
    closeConnection();
    FIdleEvent.SetEvent();
}

} // namespace bcv
