// A fake SMTP server's script for TestMailServer: greeting, EHLO with the offered extensions, STARTTLS,
// AUTH PLAIN and LOGIN against one login and password, and message reception with dot-unstuffing.
#pragma once

#include "testsupport/TestMailServer.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>
#include <mutex>

namespace bcv::test {

struct TestSmtpMail {
    QByteArray From;
    QList<QByteArray> Recipients;
    QByteArray Data; ///< as received, dot-unstuffed, CR LF line ends
};

struct TestSmtpOptions {
    QByteArray AuthMechanisms = "PLAIN LOGIN"; ///< empty: no AUTH offered
    bool OfferStartTls = false;
    QByteArray Login = "office";
    QByteArray Password = "secret";
    bool RequireAuth = true;
    QByteArray DataReply = "250 queued"; ///< what the end of DATA is answered with
};

/// Received mail; shared between the script (server thread) and the test.
class TestSmtpMailbox
{
public:
    void Add(const TestSmtpMail &mail)
    {
        std::lock_guard lock(FMutex);
        FMails.append(mail);
    }
    QList<TestSmtpMail> Mails() const
    {
        std::lock_guard lock(FMutex);
        return FMails;
    }

private:
    mutable std::mutex FMutex;
    QList<TestSmtpMail> FMails;
};

TestMailServer::Script TestSmtpScript(TestSmtpOptions options, std::shared_ptr<TestSmtpMailbox> mailbox);

} // namespace bcv::test
