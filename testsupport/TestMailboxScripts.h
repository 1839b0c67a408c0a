// Scripted read-only IMAP and POP3 servers over mailboxes a test can change between polls, for tests of
// the receive threads. Both fail the test on any command that would change the mailbox (STORE,
// EXPUNGE, COPY, MOVE, DELE) and on a body fetch without PEEK.
#pragma once

#include "testsupport/TestMailServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv::test {

/// One message as the fakes serve it.
struct TestMailboxMessage {
    quint32 Uid = 0;
    QByteArray Raw; ///< the whole message, CR LF lines
};

/// "Subject: <subject>", "Message-ID: <id>" when the id is not empty, a date and a one-line body.
QByteArray TestMailMessage(const QByteArray &subject, const QByteArray &messageId);

struct TestImapMailboxData {
    QByteArray Name; ///< the name that selects it
    quint32 UidValidity = 1;
    bool SendUidNext = true;
    QList<TestMailboxMessage> Messages;
    QByteArray ListedAs; ///< the name LIST gives when it differs
};

/// What the IMAP fake serves and saw. Change it between polls through Change; read it through Read.
struct TestImapData {
    QByteArray Login = "office";
    QByteArray Password = "secret";
    QList<TestImapMailboxData> Mailboxes;
    /// The envelope listing of this many more commands ends NO after FailListingAfter envelopes.
    int FailListings = 0;
    int FailListingAfter = 0;
    QList<QByteArray> Listings; ///< "mailbox from" of every envelope listing
    QList<QByteArray> BodyFetches; ///< "mailbox uid" of every body fetched (a UID set counts each)
    /// UID -> how many more body fetches of it break off halfway (the connection is closed).
    QHash<quint32, int> CutBodyFetches;
};

/// What the POP3 fake serves and saw.
struct TestPop3Data {
    QByteArray Login = "office";
    QByteArray Password = "secret";
    QList<TestMailboxMessage> Messages; ///< Uid is the UIDL text's number
    int Sessions = 0; ///< sessions that logged in
    QList<int> Retrieved; ///< message numbers fetched whole
    QList<int> BreakingRetr; ///< message numbers whose RETR answer is cut off with the connection
};

/// Shared between the test and the server thread.
template<class T> class TestShared
{
public:
    void Change(const std::function<void(T &)> &change)
    {
        std::lock_guard guard(FLock);
        change(FData);
    }
    T Read() const
    {
        std::lock_guard guard(FLock);
        return FData;
    }

private:
    mutable std::mutex FLock;
    T FData;
};

TestMailServer::Script TestImapScript(std::shared_ptr<TestShared<TestImapData>> data);
TestMailServer::Script TestPop3Script(std::shared_ptr<TestShared<TestPop3Data>> data);

} // namespace bcv::test
