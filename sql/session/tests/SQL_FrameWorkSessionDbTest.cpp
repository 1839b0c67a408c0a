// Sessions on a real connection to the throwaway MariaDB: log-off with operations in flight, the
// connection an origin keeps or closes, and the QR text from the database's own settings.
#include "sql/session/tests/SessionTestSupport.h"

#include "testsupport/TestDatabase.h"

#include <QStringList>
#include <zlib.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class SessionDbTest : public TestDatabase
{
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FHarness.Start();
        Exec(QStringLiteral("CREATE TABLE Settings (Name varchar(100) NULL, VALUE varchar(1024) NULL)"));
        Exec(QStringLiteral("INSERT INTO Settings VALUES ('Tables', '205'), ('DatabaseGUID', '{DB-GUID}')"));
        Exec(QStringLiteral("CREATE TABLE TestActions (Code int, EntityID bigint, ObjectText varchar(200))"));
        TSQL_DatabaseConnectionSettings &db = FrameWork().FSettings.DatabaseConnectionSettings;
        db.DBLogin = EncryptSettingsString(Server().User);
        db.DBPassword = EncryptSettingsString(Server().Password);
        db.DBDataSource = EncryptSettingsString(Server().Host + QLatin1Char(':') + QString::number(Server().Port));
        db.DBCatalogue = EncryptSettingsString(DatabaseName());
        db.DBDriver = sdtMySql;
        FrameWork().SetCurrentConnectionName(QStringLiteral("Main Office"));
        FrameWork().Connect();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            FrameWork().Disconnect();
            FHarness.Stop();
        }
        TestDatabase::TearDown();
    }

    TestFrameWork &FrameWork() { return FHarness.FFrameWork; }
    /// The audit rows written so far, as "code entity".
    QStringList ActionRows() const
    {
        return QueryColumn(QStringLiteral("SELECT CONCAT(Code, ' ', EntityID) FROM TestActions ORDER BY Code"));
    }

    SessionHarness FHarness;
};

TEST_F(SessionDbTest, ALogoffWaitsForEveryOperationInFlightAndServesTheMainThreadMeanwhile)
{
    TSQL_FrameWorkSession session(FrameWork(), uioGUI);
    session.LoginUser(7);
    FrameWork().FPostDelayMsecs = 150; // the log-off record is still being written when the wait begins

    // Two write operations hold guards on workers, and one an atomic mutex of the factory. Each asks the
    // main thread for a call before it finishes: a wait that did not serve the queue would never return.
    std::atomic<int> served {0};
    std::atomic<int> finished {0};
    const auto operation = [&](ISQL_FrameWorkSessionMutexPtr AGuard, std::shared_ptr<IAtomicMutex> AMutex) {
        FrameWork().FPool.Fork([&, guard = std::move(AGuard), mutex = std::move(AMutex)](TStdPooledThread *) mutable {
            SleepMsecs(50);
            TStdEvent done;
            TSynchronizedCallRecord call;
            call.Handler2 = [&served] { ++served; };
            call.WaitEvent = &done;
            FrameWork().FSynchronizer->Sync(call);
            if (!done.WaitFor(10000))
                ADD_FAILURE() << "the main thread did not serve its queue during the log-off";
            ++finished;
            guard.reset();
            mutex.reset();
        });
    };
    operation(session.GetSessionMutex(), nullptr);
    operation(session.GetSessionMutex(), nullptr);
    operation(nullptr, FrameWork().FAtomicMutexes.GetAtomicMutex(5));

    session.Logoff();
    EXPECT_EQ(finished.load(), 3);
    EXPECT_EQ(served.load(), 3);
    EXPECT_EQ(session.GetSessionMutexCount(), 0);
    EXPECT_EQ(session.GetCurrentUserID(), 0);
    EXPECT_FALSE(FrameWork().IsConnectionEstablished());
    // The log-off record was written before the connection closed: its post held a guard.
    EXPECT_EQ(ActionRows(), (QStringList {QStringLiteral("212 7"), QStringLiteral("213 7")}));
}

TEST_F(SessionDbTest, TheServiceKeepsTheSharedConnectionOpenAndInteractiveSessionsCloseIt)
{
    const struct {
        TUserInputOrigin Origin;
        bool Customer;
        bool StaysConnected;
        const char *Row;
    } cases[] = {
        {uioAPI, true, true, "244 42"},
        {uioService, false, true, "213 7"},
        {uioGUI, false, false, "213 7"},
        {uioPDF, true, false, "244 42"},
        {uioUnknown, false, false, "213 7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Origin));
        FrameWork().Connect();
        Exec(QStringLiteral("DELETE FROM TestActions"));
        TSQL_FrameWorkSession session(FrameWork(), c.Origin);
        if (c.Customer)
            session.SetCurrentCustomer(42);
        else
            session.SetCurrentUser(7);
        session.Logoff();
        EXPECT_EQ(FrameWork().IsConnectionEstablished(), c.StaysConnected);
        EXPECT_EQ(ActionRows(), QStringList {QString::fromLatin1(c.Row)});
        EXPECT_EQ(session.GetCurrentUserID(), 0);
        EXPECT_EQ(session.GetCurrentCustomerID(), 0);
        FrameWork().Connect();
        Exec(QStringLiteral("DELETE FROM TestActions"));
    } // destroying logs off again: another record, from a connected framework object
    EXPECT_EQ(ActionRows().size(), 1);
}

TEST_F(SessionDbTest, ALogoffWhoseRecordCannotBePostedStillEndsTheSessionAndThenReportsIt)
{
    TSQL_FrameWorkSession session(FrameWork(), uioGUI);
    session.SetCurrentUser(7);
    FrameWork().FPostFailure = QStringLiteral("The audit table is locked.");
    try {
        session.Logoff();
        ADD_FAILURE() << "the failure to post was not reported";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The audit table is locked."));
    }
    EXPECT_EQ(session.GetCurrentUserID(), 0);
    EXPECT_FALSE(FrameWork().IsConnectionEstablished());
    EXPECT_EQ(session.GetSessionMutexCount(), 0);
    FrameWork().FPostFailure.clear();
}

/// The QR text as its reader gets it: Base64 of a zlib stream of UTF-8 text.
QString UnpackQrText(const QString &AQrText, QByteArray *AStream = nullptr)
{
    const QByteArray stream = QByteArray::fromBase64(AQrText.toLatin1());
    if (AStream)
        *AStream = stream;
    QByteArray text(64 * 1024, Qt::Uninitialized);
    uLongf size = uLongf(text.size());
    if (uncompress(reinterpret_cast<Bytef *>(text.data()), &size, reinterpret_cast<const Bytef *>(stream.constData()),
            uLong(stream.size()))
        != Z_OK)
        return QStringLiteral("(does not inflate)");
    text.resize(qsizetype(size));
    return QString::fromUtf8(text);
}

TEST_F(SessionDbTest, TheQrTextOfAUserHasTheSixLinesBeforeCompression)
{
    const QString dataSource = Server().Host + QLatin1Char(':') + QString::number(Server().Port);
    {
        TSQL_FrameWorkAppSession session(FrameWork(), uioGUI);
        const QString qr = session.CreateQrStringForUser(7);
        EXPECT_FALSE(qr.contains(QLatin1Char('\n')));
        EXPECT_FALSE(qr.contains(QLatin1Char('\r')));
        QByteArray stream;
        // Without the API settings: the connection's server and port 4433.
        EXPECT_EQ(UnpackQrText(qr, &stream),
            QStringLiteral("[Main Office]\r\nLogin=Jane\r\nPassword=pa55|word\r\nApiServerAddress=") + dataSource
                + QStringLiteral("\r\nApiServerPort=4433\r\nDBGUID={DB-GUID}\r\n"));
        ASSERT_GE(stream.size(), 2);
        EXPECT_EQ(quint8(stream[0]), 0x78);
        EXPECT_EQ(quint8(stream[1]), 0xDA); // the highest compression level
    }

    FrameWork().Disconnect();
    Exec(QStringLiteral(
        "INSERT INTO Settings VALUES ('ApiServerAddress', 'api.example.test'), ('ApiServerPort', '8443')"));
    FrameWork().FUsers[7].Account = QStringLiteral("J\u00fcrgen");
    FrameWork().Connect();
    TSQL_FrameWorkAppSession session(FrameWork(), uioAPI);
    EXPECT_EQ(UnpackQrText(session.CreateQrStringForUser(7)),
        QStringLiteral(
            "[Main Office]\r\nLogin=J\u00fcrgen\r\nPassword=pa55|word\r\nApiServerAddress=api.example.test\r\n"
            "ApiServerPort=8443\r\nDBGUID={DB-GUID}\r\n"));
}

} // namespace
