/*
 * Runs the service program on a pseudo terminal and plays the user at the keyboard. The test waits
 * for the prompt, sends function keys that must not end the run, then a lone escape that must, and
 * checks for a clean exit code.
 */
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

/// Reads from the terminal until ATail has appeared or 20 s have passed.
bool ReadUntil(int AFd, const char *ATail, std::string &AOut)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The whole output is searched each time, as a text may arrive split over two reads.
    while (AOut.find(ATail) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd p {AFd, POLLIN, 0};
        // Waits in slices of 200 ms, so the deadline is checked even when the program prints
        // nothing.
        if (::poll(&p, 1, 200) > 0) {
            char buffer[512];
            const ssize_t n = ::read(AFd, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            AOut.append(buffer, size_t(n));
        }
    }
    return true;
}

} // namespace

TEST(ServiceConsole, FunctionKeysDoNotEndTheRunEscapeDoes)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("service.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Email]\nRecipients=\n[Connections]\n");
    file.close();
    const QByteArray config = QFile::encodeName(ini);

    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // If the exec fails, the child must leave through _exit; otherwise it would run the rest of
    // the test as a second process.
    if (child == 0) {
        ::execl(BCV_SERVICE_PROGRAM, BCV_SERVICE_PROGRAM, "--config", config.constData(), " /run ", nullptr);
        ::_exit(127);
    }
    std::string out;
    ASSERT_TRUE(ReadUntil(master, "PRESS ESC to quit...", out)) << out;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Each sequence begins with the same byte 0x1b as the escape key, so only the bytes after it
    // tell them apart.
    for (const char *key : {"\x1bOP", "\x1b[15~", "\x1b[A"}) { // F1, F5, cursor up
        ASSERT_GT(::write(master, key, std::strlen(key)), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    int status = 0;
    // With WNOHANG a result of 0 means that the child is still running.
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "a function key ended the run";
    ASSERT_EQ(::write(master, "\x1b", 1), 1);
    EXPECT_TRUE(ReadUntil(master, "Service stopped.", out)) << out;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(master);
}
