/*
 * Backs audit-record tests with a real database but in-memory users and a recording e-mail sender.
 * SetUp registers the controllers and descriptors, empties the shared user map and connects two
 * workstations; the framework object and its sessions run on the first. A test then fills
 * TestUsers, opens a session, prepares and posts a record, and reads the result back through Rows
 * or the recorded messages. The user lookups work on copies of the map, so its lock is held just
 * while copying.
 */
#include "security/tests/UserActionTestSupport.h"

namespace bcv::test {

namespace {

std::mutex GUsersLock;
std::map<qint64, TestUser> GUsers; // guarded by GUsersLock

struct TDescribed {
    TDBC_EntityType EntityType;
    const char *Name;
};
// The position in this table is the template argument of Describe, so a new row is registered
// without further code. Names must not be empty, because Describe capitalises the first character.
constexpr TDescribed kDescribed[] = {{etCustomer, "client"}, {etTask, "task"}, {etProject, "project"},
    {etInvoice, "invoice"}, {etDocument, "document"}, {etPayment, "payment"}, {etDeposit, "deposit"},
    {etWorkTime, "work time"}, {etProblem, "problem"}};

template<std::size_t I> QString Describe(TDBC_Factory *, qint64 AEntityID, bool APartOfSentence, bool)
{
    QString name = QLatin1String(kDescribed[I].Name);
    if (!APartOfSentence)
        name[0] = name[0].toUpper();
    return name + QStringLiteral(" #") + QString::number(AEntityID);
}

template<std::size_t... I> void RegisterDescriptors(std::index_sequence<I...>)
{
    (TDBC_Factory::RegisterDescriptor(kDescribed[I].EntityType, &Describe<I>), ...);
}

} // namespace

void TestUsers::Set(std::map<qint64, TestUser> AUsers)
{
    std::lock_guard guard(GUsersLock);
    GUsers = std::move(AUsers);
}

// The copy is complete before the guard releases the lock, so callers can search it while another
// thread calls Set.
std::map<qint64, TestUser> TestUsers::Get()
{
    std::lock_guard guard(GUsersLock);
    return GUsers;
}

std::unique_ptr<TDBC_Record> TDBC_TestUsers::CreateDatabaseRecord()
{
    return std::make_unique<TDBC_Record>(this, QStringLiteral("TT_USERS"), QStringLiteral("USER_ID"), 0, FIdentityIndex,
        QString(), false, FDeletedIndex, 1);
}

QString TDBC_TestUsers::GetUserDescription(qint64 AUserID, bool APartOfSentence, bool)
{
    if (AUserID == 0)
        return APartOfSentence ? QStringLiteral("system user") : QStringLiteral("System user");
    // Kept in a local because find and end must refer to the same map; two Get calls would give
    // iterators of different copies.
    const std::map<qint64, TestUser> users = TestUsers::Get();
    const auto it = users.find(AUserID);
    if (it == users.end())
        return APartOfSentence ? QStringLiteral("unknown user") : QStringLiteral("Unknown user");
    return (APartOfSentence ? QStringLiteral("user #%1: \"%2\"") : QStringLiteral("User #%1: \"%2\""))
        .arg(AUserID)
        .arg(it->second.Name);
}

qint64 TDBC_TestUsers::GetOfficeIDByID(qint64 AUserID)
{
    const std::map<qint64, TestUser> users = TestUsers::Get();
    const auto it = users.find(AUserID);
    return it == users.end() ? 0 : it->second.OfficeID;
}

void TDBC_TestUsers::VisitNotificationCandidates(const std::function<void(const TUserNotificationCandidate &)> &AVisit)
{
    // Inactive and unsubscribed users are visited too, in ascending ID order, with their flags
    // passed on. The lock is already free here, so AVisit may itself use TestUsers.
    for (const auto &[id, user] : TestUsers::Get())
        AVisit({id, user.Name, user.Email, user.Active, user.Subscribes});
}

void TRecordingSendEmailSystem::ScheduleSystemEmailList(TSystemEmailMessageList AEmailList, bool, TStdPooledThread *)
{
    // The list owns its messages and dies with this call, hence the copies.
    std::lock_guard guard(FLock);
    for (const std::unique_ptr<TSystemEmailMessage> &message : AEmailList)
        FScheduled.push_back(*message);
}

std::vector<TSystemEmailMessage> TRecordingSendEmailSystem::Scheduled() const
{
    std::lock_guard guard(FLock);
    return FScheduled;
}

std::optional<TSessionUserRecord> TestFrameWork::GetUserRecord(qint64 AUserID)
{
    const std::map<qint64, TestUser> users = TestUsers::Get();
    const auto it = users.find(AUserID);
    if (it == users.end())
        return std::nullopt;
    return TSessionUserRecord {AUserID, it->second.Name, QString(), 1, it->second.Active};
}

void UserActionDatabase::SetUp()
{
    TDBC_Factory::RegisterClass<TDBC_UserActions>();
    TDBC_Factory::RegisterClass<TDBC_TestUsers>();
    RegisterDescriptors(std::make_index_sequence<std::size(kDescribed)>());
    TestUsers::Set({});
    DataCacheDatabase::SetUp();
    // A skip or fatal assertion in the base SetUp only returns from that function, so it must be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateTrackedTables({QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES")}, TablesVersion());
    FA = &NewWorkstation();
    FB = &NewWorkstation();
    FA->Connect();
    FB->Connect();
    FFrameWork = std::make_unique<TestFrameWork>(*FA);
}

void UserActionDatabase::TearDown()
{
    // Sessions go first because they were built on *FFrameWork, which in turn refers to
    // workstation A.
    FSessions.clear();
    FFrameWork.reset();
    DataCacheDatabase::TearDown();
}

// A non-zero ACustomerID wins and AUserID is then ignored. The returned reference survives later
// calls, since the vector holds pointers and its growth does not move the sessions.
TSQL_FrameWorkSession &UserActionDatabase::NewSession(qint64 AUserID, TUserInputOrigin AOrigin, qint64 ACustomerID)
{
    FSessions.push_back(std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, AOrigin));
    TSQL_FrameWorkSession &session = *FSessions.back();
    if (ACustomerID != 0)
        session.SetCurrentCustomer(ACustomerID);
    else if (AUserID != 0)
        session.SetCurrentUser(AUserID);
    return session;
}

std::unique_ptr<TDBC_UserActionRecord> UserActionDatabase::Prepare(TUserActionType ACode, TUserActionEntityType AKind,
    qint64 AEntityID, TSQL_FrameWorkSession &ASession, const TUserEmailNotificationReasonGetter &AGetter)
{
    return TDBC_UserActionRecord::Prepare(FA, ACode, AKind, AEntityID, ASession.GetSessionMutex(), AGetter);
}

void UserActionDatabase::PostAndWait(std::unique_ptr<TDBC_UserActionRecord> ARecord)
{
    TDBC_UserActionRecord::Post(std::move(ARecord), this, nullptr);
    // Without this wait, a following Rows could run before the row is written.
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
}

QStringList UserActionDatabase::Rows(const QStringList &AColumns) const
{
    QStringList parts;
    // For a column C the part is CONCAT('C=', COALESCE(C, '')). Where CONCAT yields NULL for a
    // NULL argument, as in MySQL, CONCAT_WS would otherwise drop the column from the row.
    for (const QString &column : AColumns)
        parts << QStringLiteral("CONCAT('%1=', COALESCE(%1, ''))").arg(column);
    return QueryColumn(
        QStringLiteral("SELECT CONCAT_WS('|', %1) FROM TT_ACTIONS ORDER BY ACTION_ID").arg(parts.join(',')));
}

void UserActionDatabase::StoreSystemMessageTemplate(const QString &ABody)
{
    Exec(QStringLiteral("INSERT INTO TT_EMAIL_TEMPLATES (EMT_NAME, EMT_SUBJECT, EMT_BODY, EMT_SYSTEM) VALUES "
                        "('SystemMessageEmailTemplate', 'template subject', '%1', 1)")
             .arg(ABody));
}

} // namespace bcv::test
