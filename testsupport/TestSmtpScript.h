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
    /// The replies the next DATA ends get, one each, before the options' DataReply applies again.
    void QueueDataReplies(const QList<QByteArray> &replies)
    {
        std::lock_guard lock(FMutex);
        FDataReplies += replies;
    }
    /// Takes the next queued reply, or the fallback; counts the DATA attempt.
    QByteArray NextDataReply(const QByteArray &fallback)
    {
        std::lock_guard lock(FMutex);
        ++FDataAttempts;
        return FDataReplies.isEmpty() ? fallback : FDataReplies.takeFirst();
    }
    /// How many messages were offered with DATA, accepted or not.
    int DataAttempts() const
    {
        std::lock_guard lock(FMutex);
        return FDataAttempts;
    }

private:
    mutable std::mutex FMutex;
    QList<TestSmtpMail> FMails;
    QList<QByteArray> FDataReplies;
    int FDataAttempts = 0;
};

TestMailServer::Script TestSmtpScript(TestSmtpOptions options, std::shared_ptr<TestSmtpMailbox> mailbox);

} // namespace bcv::test
