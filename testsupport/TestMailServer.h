// A scripted line-protocol server (SMTP, POP3, IMAP) on the loopback address for tests of the mail
// clients: each accepted connection runs the test's script on the server's own thread.
#pragma once

#include "testsupport/TestHttpServer.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace bcv::test {

class TestMailServer;

/// One self-signed certificate for "localhost" and 127.0.0.1, made once per test process.
const TestCertificate &LoopbackTestCertificate();

/// One accepted connection as the script sees it. Reads wait at most 5 s.
class TestMailSession
{
public:
    /// One line without CR LF; false when the client closed the connection or went silent.
    bool ReadLine(QByteArray &line);
    void Write(const QByteArray &data);
    /// Writes the text and CR LF.
    void WriteLine(const QByteArray &line) { Write(line + "\r\n"); }
    /// Accepts a TLS handshake on the connection (STARTTLS); false when it failed.
    bool StartTls();
    /// Records a protocol fault the test then sees in Errors().
    void Fail(const QString &message);
    /// Which connection this is, counted from 0.
    int Index() const { return FIndex; }

private:
    friend class TestMailServer;

    /// One self-signed certificate for "localhost" and 127.0.0.1, made once per test process.
    const TestCertificate &LoopbackTestCertificate();
    TestMailSession(TestMailServer &server, int socket, int index) : FServer(server), FSocket(socket), FIndex(index) { }
    qsizetype Read(char *buffer, qsizetype size);

    TestMailServer &FServer;
    int FSocket;
    int FIndex;
    void *FSsl = nullptr;
    QByteArray FBuffer;
};

/// Listens on 127.0.0.1 on a free port from construction to destruction; one connection at a time.
/// Every line read is kept in the transcript. Not copyable.
class TestMailServer
{
public:
    using Script = std::function<void(TestMailSession &)>;

    /// With a certificate, STARTTLS can be served; with implicitTls too, every connection starts
    /// with a TLS handshake.
    explicit TestMailServer(Script script, const TestCertificate *tls = nullptr, bool implicitTls = false);
    ~TestMailServer();
    TestMailServer(const TestMailServer &) = delete;
    TestMailServer &operator=(const TestMailServer &) = delete;

    quint16 Port() const { return FPort; }
    /// Lines the clients sent, oldest first. Any thread.
    QList<QByteArray> Transcript() const;
    QStringList Errors() const;
    int Connections() const { return FConnections; }

private:
    friend class TestMailSession;
    void Run();

    Script FScript;
    void *FTls = nullptr;
    bool FImplicitTls;
    int FListener = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop {false};
    std::atomic<int> FConnections {0};
    mutable std::mutex FMutex;
    QList<QByteArray> FTranscript; // guarded by FMutex
    QStringList FErrors; // guarded by FMutex
    std::thread FThread;
};

} // namespace bcv::test
