/*
 * Plays the server side of IMAP and POP3 from mailbox data shared with the test. Each script
 * greets the client, then loops over its lines: FailOnChange inspects the line first, a snapshot
 * of the data is taken, and the matching branch answers. Counters and logs are written back
 * through Change, so the test can see what was asked and can arrange failures. Returning from a
 * script ends the conversation, and the server then closes the connection; deliberate breaks use
 * the same route.
 */
#include "testsupport/TestMailboxScripts.h"

#include <QString>

namespace bcv::test {

namespace {

// Expects the command in upper case and, for IMAP, without its tag, because the forbidden words
// are matched at the start only. That is why the UID forms are listed separately. A match is only
// recorded; the script still answers the line.
void FailOnChange(TestMailSession &session, const QByteArray &command, const QByteArray &line)
{
    for (const char *forbidden :
        {"STORE", "EXPUNGE", "COPY", "MOVE", "UID STORE", "UID COPY", "UID MOVE", "UID EXPUNGE", "DELE"})
        if (command.startsWith(forbidden))
            session.Fail(QStringLiteral("mailbox changed: ") + QString::fromLatin1(line));
    // "BODY.PEEK[" does not contain "BODY[", so a peeking fetch passes while "UID FETCH 7
    // (BODY[])" is recorded.
    if (command.contains("BODY[") && !command.contains("BODY.PEEK["))
        session.Fail(QStringLiteral("body fetched without PEEK: ") + QString::fromLatin1(line));
}

// An IMAP literal announces its byte count first, so the text may hold quotes and line breaks:
// "abc" becomes "{3}", CR LF, "abc".
QByteArray Literal(const QByteArray &text)
{
    return "{" + QByteArray::number(text.size()) + "}\r\n" + text;
}

// Searches only the lines before the blank line and returns the first match, ignoring the case of
// the name. Trimming also removes the CR that splitting at LF leaves behind. Folded continuation
// lines are not joined.
QByteArray HeaderValue(const QByteArray &raw, const QByteArray &name)
{
    for (const QByteArray &line : raw.left(raw.indexOf("\r\n\r\n")).split('\n'))
        if (line.toLower().startsWith(name.toLower() + ":"))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

QByteArray QuotedOrNil(const QByteArray &text)
{
    return text.isEmpty() ? QByteArray("NIL") : "\"" + text + "\"";
}

// Prepares a message for a multi-line POP3 answer, where a lone dot marks the end. A line ".x"
// goes out as "..x", so message text cannot end the answer early.
QByteArray Stuffed(const QByteArray &message)
{
    QByteArray out;
    for (const QByteArray &line : message.split('\n')) {
        // Skips the empty piece after the final LF. Blank lines within a CR LF message still hold
        // their CR, so they are kept.
        if (line.isEmpty())
            continue;
        out += (line.startsWith('.') ? "." + line : line) + "\n";
    }
    return out + ".\r\n";
}

} // namespace

// The date is constant, so equal arguments give identical bytes. The id is inserted as given,
// including any angle brackets.
QByteArray TestMailMessage(const QByteArray &subject, const QByteArray &messageId)
{
    QByteArray raw = "From: Sender <sender@example.org>\r\nTo: office@example.org\r\nSubject: " + subject + "\r\n";
    if (!messageId.isEmpty())
        raw += "Message-ID: " + messageId + "\r\n";
    raw += "Date: Tue, 3 Mar 2026 10:15:00 +0100\r\n\r\nBody of " + subject + "\r\n";
    return raw;
}

// The script holds a share of the data, which therefore lives as long as the script does.
TestMailServer::Script TestImapScript(std::shared_ptr<TestShared<TestImapData>> data)
{
    return [data](TestMailSession &session) {
        session.WriteLine("* OK fake IMAP ready");
        QByteArray selected;
        QByteArray line;
        while (session.ReadLine(line)) {
            // For "a1 EXAMINE Box" the tag is "a1". The upper-case copy chooses the branch, while
            // rest keeps the case needed to compare passwords and mailbox names.
            const qsizetype space = line.indexOf(' ');
            const QByteArray tag = line.left(space);
            const QByteArray rest = line.mid(space + 1);
            const QByteArray command = rest.toUpper();
            FailOnChange(session, command, line);
            // One copy serves the whole command, so a change by the test meanwhile cannot mix two
            // states in one answer. Pointers returned by mailbox point into this copy and must not
            // outlive the command.
            const TestImapData now = data->Read();
            const auto mailbox = [&](const QByteArray &name) -> const TestImapMailboxData * {
                for (const TestImapMailboxData &box : now.Mailboxes)
                    if (box.Name == name)
                        return &box;
                return nullptr;
            };
            if (command.startsWith("LOGIN ")) {
                // The whole command is compared, so both arguments must arrive quoted.
                const QByteArray expected = "LOGIN \"" + now.Login + "\" \"" + now.Password + "\"";
                session.WriteLine(
                    rest == expected ? tag + " OK logged in" : tag + " NO [AUTHENTICATIONFAILED] invalid");
            } else if (command.startsWith("LIST ")) {
                for (const TestImapMailboxData &box : now.Mailboxes)
                    session.WriteLine("* LIST () \"/\" \"" + (box.ListedAs.isEmpty() ? box.Name : box.ListedAs) + "\"");
                session.WriteLine(tag + " OK done");
            } else if (command.startsWith("EXAMINE ") || command.startsWith("SELECT ")) {
                QByteArray name = rest.mid(rest.indexOf(' ') + 1);
                if (name.startsWith('"'))
                    name = name.mid(1, name.size() - 2);
                const TestImapMailboxData *box = mailbox(name);
                // An unknown name leaves the earlier selection in place.
                if (!box) {
                    session.WriteLine(tag + " NO no such mailbox");
                    continue;
                }
                selected = name;
                // One above the highest UID: messages 3 and 7 give 8, an empty mailbox gives 1.
                quint32 next = 1;
                for (const TestMailboxMessage &message : box->Messages)
                    next = std::max(next, message.Uid + 1);
                session.WriteLine("* " + QByteArray::number(box->Messages.size()) + " EXISTS");
                session.WriteLine("* OK [UIDVALIDITY " + QByteArray::number(box->UidValidity) + "] ok");
                if (box->SendUidNext)
                    session.WriteLine("* OK [UIDNEXT " + QByteArray::number(next) + "] ok");
                session.WriteLine(tag + " OK [READ-ONLY] done");
            } else if (command.startsWith("UID FETCH ") && command.contains("ENVELOPE")) {
                // The UID set starts after the 10 characters of "UID FETCH ". From "5:*" only the
                // lower bound 5 is used, and a bound above the highest UID lists nothing.
                const QByteArray range = command.mid(10, command.indexOf(' ', 10) - 10);
                const quint32 from = range.left(range.indexOf(':')).toUInt();
                bool fail = false;
                int failAfter = 0;
                // The counters are updated in the shared data, not the snapshot, so each listing
                // uses up one planned failure.
                data->Change([&](TestImapData &d) {
                    d.Listings.append(selected + " " + QByteArray::number(from));
                    if (d.FailListings > 0) {
                        --d.FailListings;
                        fail = true;
                        failAfter = d.FailListingAfter;
                    }
                });
                const TestImapMailboxData *box = mailbox(selected);
                int sent = 0;
                int sequence = 0;
                for (const TestMailboxMessage &message : box ? box->Messages : QList<TestMailboxMessage>()) {
                    // Counts skipped messages too, since a sequence number is a position in the
                    // mailbox: with UIDs 3 and 7, a listing from 5 reports UID 7 as number 2.
                    ++sequence;
                    if (message.Uid < from)
                        continue;
                    // With failAfter 1 the client gets one envelope and then NO. If fewer messages
                    // match, all are sent and the answer is still NO.
                    if (fail && sent == failAfter)
                        break;
                    const QByteArray subject = HeaderValue(message.Raw, "Subject");
                    // An envelope has ten fields in fixed order: date, subject, seven address and
                    // reply fields left NIL, and the message id.
                    session.Write("* " + QByteArray::number(sequence) + " FETCH (UID " + QByteArray::number(message.Uid)
                        + " FLAGS () ENVELOPE (" + QuotedOrNil(HeaderValue(message.Raw, "Date")) + " "
                        + Literal(subject) + " NIL NIL NIL NIL NIL NIL NIL "
                        + QuotedOrNil(HeaderValue(message.Raw, "Message-ID")) + "))\r\n");
                    ++sent;
                }
                session.WriteLine(fail ? tag + " NO listing failed" : tag + " OK done");
            } else if (command.startsWith("UID FETCH ")) {
                const QList<QByteArray> uids = command.mid(10, command.indexOf(' ', 10) - 10).split(',');
                const TestImapMailboxData *box = mailbox(selected);
                for (const QByteArray &uid : uids) {
                    bool cut = false;
                    data->Change([&](TestImapData &d) {
                        d.BodyFetches.append(selected + " " + uid);
                        // A UID without an entry starts at 0 and is not cut. An entry of 2 breaks
                        // two fetches, and the third succeeds.
                        int &cuts = d.CutBodyFetches[uid.toUInt()];
                        cut = cuts > 0;
                        cuts = std::max(cuts - 1, 0);
                    });
                    int sequence = 0;
                    for (const TestMailboxMessage &message : box ? box->Messages : QList<TestMailboxMessage>()) {
                        ++sequence;
                        // Compared as text, so a set such as "4,9" works but a range "4:9" matches
                        // nothing. An unknown UID adds no response, and the command still ends OK.
                        if (QByteArray::number(message.Uid) != uid)
                            continue;
                        const QByteArray response = "* " + QByteArray::number(sequence) + " FETCH (UID " + uid
                            + " BODY[] " + Literal(message.Raw) + ")\r\n";
                        // The literal has announced its full size, so the client is left waiting
                        // for bytes when the connection closes.
                        if (cut) {
                            session.Write(response.left(response.size() / 2));
                            return;
                        }
                        session.Write(response);
                    }
                }
                session.WriteLine(tag + " OK done");
            } else if (command.startsWith("LOGOUT")) {
                session.WriteLine("* BYE bye");
                session.WriteLine(tag + " OK done");
                return;
            } else {
                session.WriteLine(tag + " BAD unknown");
            }
        }
    };
}

// Keeps no login state between commands; each line is answered by itself from the current data.
TestMailServer::Script TestPop3Script(std::shared_ptr<TestShared<TestPop3Data>> data)
{
    return [data](TestMailSession &session) {
        session.WriteLine("+OK ready");
        QByteArray line;
        while (session.ReadLine(line)) {
            FailOnChange(session, line.toUpper(), line);
            const TestPop3Data now = data->Read();
            // "RETR 2" picks index 1. A missing, malformed or too large number yields an empty
            // message, which the TOP and RETR branches leave to the error answer.
            const int number = line.split(' ').value(1).toInt();
            const QByteArray message = now.Messages.value(number - 1).Raw;
            if (line == "USER " + now.Login) {
                session.WriteLine("+OK");
            } else if (line.startsWith("PASS ")) {
                const bool ok = line == "PASS " + now.Password;
                if (ok)
                    data->Change([](TestPop3Data &d) { ++d.Sessions; });
                session.WriteLine(ok ? "+OK logged in" : "-ERR [AUTH] invalid login");
            } else if (line == "STAT") {
                qint64 size = 0;
                for (const TestMailboxMessage &m : now.Messages)
                    size += m.Raw.size();
                session.WriteLine("+OK " + QByteArray::number(now.Messages.size()) + " " + QByteArray::number(size));
            } else if (line == "UIDL") {
                QByteArray list = "+OK\r\n";
                // The first column is the position, the second follows the message: a first
                // message with Uid 7 gives "1 uid-7".
                for (int i = 0; i < now.Messages.size(); ++i)
                    list += QByteArray::number(i + 1) + " uid-" + QByteArray::number(now.Messages[i].Uid) + "\r\n";
                session.Write(list + ".\r\n");
            } else if (line.startsWith("TOP ") && !message.isEmpty()) {
                session.WriteLine("+OK");
                // Adding 4 keeps the blank line that closes the headers. The requested number of
                // body lines is ignored.
                session.Write(Stuffed(message.left(message.indexOf("\r\n\r\n") + 4)));
            } else if (line.startsWith("RETR ") && !message.isEmpty()) {
                // Recorded before the possible break, so a retrieval that is cut off is listed
                // too.
                data->Change([&](TestPop3Data &d) { d.Retrieved.append(number); });
                session.WriteLine("+OK");
                if (now.BreakingRetr.contains(number)) {
                    // Half the message goes out without the closing dot, so the client can tell
                    // that it is incomplete.
                    session.Write(message.left(message.size() / 2));
                    return;
                }
                session.Write(Stuffed(message));
            } else if (line == "QUIT") {
                session.WriteLine("+OK bye");
                return;
            } else {
                session.WriteLine("-ERR unknown");
            }
        }
    };
}

} // namespace bcv::test
