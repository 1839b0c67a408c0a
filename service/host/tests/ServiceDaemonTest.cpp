/*
 * Starts the service program as a daemon and follows its life through the messages it sends to the
 * notification socket. It must report READY=1, answer SIGTERM with STOPPING=1, exit with code 0
 * and log both start and stop.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

/// A datagram socket standing in for systemd's notification socket.
class NotifySocket
{
public:
    explicit NotifySocket(const QString &APath) : FPath(APath)
    {
        FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(APath);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ::bind(FFd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        // A daemon that stays silent makes Receive give up after 20 seconds instead of blocking
        // the test for good.
        timeval timeout {20, 0};
        ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~NotifySocket() { ::close(FFd); }
    QByteArray Receive()
    {
        char buffer[512];
        // Each call takes one datagram, so the two messages cannot run together. A timeout or an
        // error gives an empty array, which fails the comparison.
        const ssize_t n = ::recv(FFd, buffer, sizeof buffer, 0);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

private:
    QString FPath;
    int FFd;
};

} // namespace

TEST(ServiceDaemon, NotifiesReadyAndStopsOnSigterm)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("service.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Email]\nRecipients=\n[Connections]\n");
    file.close();
    // Bound before the daemon starts, or its first message would find no receiver.
    NotifySocket notify(dir.filePath(QStringLiteral("notify")));

    QProcess daemon;
    // Starts from the current environment, because setProcessEnvironment replaces all of it and
    // does not add to it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOTIFY_SOCKET"), dir.filePath(QStringLiteral("notify")));
    daemon.setProcessEnvironment(env);
    daemon.start(QStringLiteral(BCV_SERVICE_PROGRAM), {QStringLiteral("--config"), ini});
    ASSERT_TRUE(daemon.waitForStarted());
    // Waiting for this message makes sure that SIGTERM is sent only after the daemon has declared
    // itself ready.
    EXPECT_EQ(notify.Receive(), QByteArray("READY=1"));
    ::kill(pid_t(daemon.processId()), SIGTERM);
    EXPECT_EQ(notify.Receive(), QByteArray("STOPPING=1"));
    ASSERT_TRUE(daemon.waitForFinished(20000));
    // NormalExit shows that the daemon ended by itself and was not killed by the signal.
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(daemon.exitCode(), 0);

    QFile log(dir.filePath(QStringLiteral("service.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains(" >> Service started.\n"));
    EXPECT_TRUE(text.contains(" >> Service stopped.\n"));
}
