/*
 * Finds the database server the benchmarks use, or starts one. The first call to Instance looks in
 * the environment under two prefixes; if neither names a server, it runs a script on a temporary
 * folder and reads back the connection variables the script wrote. The destructor stops only a
 * server started here.
 */
#include "bench/support/BenchServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace bcv::bench {

namespace {

std::optional<test::TestServer> ServerFromEnvironment(const char *APrefix)
{
    const auto env = [&](const char *AName) { return qEnvironmentVariable((QByteArray(APrefix) + AName).constData()); };
    test::TestServer server;
    server.Socket = env("SOCKET");
    server.Host = env("HOST").isEmpty() ? QStringLiteral("127.0.0.1") : env("HOST");
    server.Port = env("PORT").toInt();
    server.User = env("USER");
    server.Password = env("PASSWORD");
    // A socket or a port is required; a missing or non-numeric PORT becomes 0 and does not count.
    if (server.Socket.isEmpty() && server.Port == 0)
        return std::nullopt;
    return server;
}

QString MariadbScript()
{
    return QStringLiteral(BCV_SOURCE_DIR "/scripts/mariadb.sh");
}

} // namespace

TBenchServer &TBenchServer::Instance()
{
    static TBenchServer server;
    return server;
}

TBenchServer::TBenchServer()
{
    FServer = ServerFromEnvironment("BCV_TEST_DB_");
    if (!FServer)
        FServer = ServerFromEnvironment("BCV_DB_");
    if (FServer)
        return;
    FOwnFolder = std::make_unique<QTemporaryDir>();
    const QString dir = FOwnFolder->path() + QStringLiteral("/db");
    if (QProcess::execute(MariadbScript(), {QStringLiteral("start"), dir}) != 0) {
        FError = QStringLiteral("the throwaway MariaDB did not start");
        // Without the folder the destructor has nothing to stop.
        FOwnFolder.reset();
        return;
    }
    QFile envFile(dir + QStringLiteral("/env"));
    if (!envFile.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("the throwaway MariaDB wrote no connection file");
        return;
    }
    static const QRegularExpression line(
        QStringLiteral("^export (\\w+)='([^']*)'$"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(envFile.readAll())); it.hasNext();) {
        const auto m = it.next();
        // Exported to this process so that the same reader can pick them up below:
        // BCV_DB_PORT='3307' becomes port 3307.
        qputenv(m.captured(1).toUtf8().constData(), m.captured(2).toUtf8());
    }
    FServer = ServerFromEnvironment("BCV_DB_");
}

TBenchServer::~TBenchServer()
{
    // The folder is deleted after this body, once the stop command has returned.
    if (FOwnFolder)
        QProcess::execute(MariadbScript(), {QStringLiteral("stop"), FOwnFolder->path() + QStringLiteral("/db")});
}

} // namespace bcv::bench
