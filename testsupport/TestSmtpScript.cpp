/*
 * Plays the server side of one SMTP conversation: it greets first, then answers a command at a
 * time until QUIT, a failed read or a failed TLS start ends it. Login state, TLS state and the
 * mail being built are local to the call, so every session starts fresh, while the mailbox
 * outlives sessions and collects what they accept. MAIL starts a message, RCPT adds to it and DATA
 * completes it.
 */
#include "testsupport/TestSmtpScript.h"

namespace bcv::test {

TestMailServer::Script TestSmtpScript(TestSmtpOptions options, std::shared_ptr<TestSmtpMailbox> mailbox)
{
    return [options, mailbox](TestMailSession &session) {
        session.WriteLine("220 fake ESMTP");
        bool authenticated = false;
        bool tls = false;
        TestSmtpMail mail;
        QByteArray line;
        while (session.ReadLine(line)) {
            // A line without a space is its own verb. Upper-casing makes "mail FROM:<x>" match
            // MAIL, but the AUTH branches compare the raw line and stay case-sensitive.
            const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
            if (verb == "EHLO") {
                session.WriteLine("250-fake");
                // A hyphen after 250 means more lines follow, so the reply must end with the "250
                // " line. STARTTLS is no longer offered once TLS is on.
                if (options.OfferStartTls && !tls)
                    session.WriteLine("250-STARTTLS");
                if (!options.AuthMechanisms.isEmpty())
                    session.WriteLine("250-AUTH " + options.AuthMechanisms);
                session.WriteLine("250 8BITMIME");
            } else if (verb == "STARTTLS" && options.OfferStartTls && !tls) {
                session.WriteLine("220 go ahead");
                if (!session.StartTls())
                    return;
                tls = true;
            } else if (line.startsWith("AUTH PLAIN ")) {
                // PLAIN sends an empty authorization identity, NUL, login, NUL, password: 14 bytes
                // for "office" and "secret".
                const QByteArray expected
                    = QByteArray(1, '\0') + options.Login + QByteArray(1, '\0') + options.Password;
                authenticated = QByteArray::fromBase64(line.mid(11)) == expected;
                session.WriteLine(authenticated ? "235 ok" : "535 authentication failed");
            } else if (line == "AUTH LOGIN") {
                session.WriteLine("334 VXNlcm5hbWU6");
                QByteArray login, password;
                if (!session.ReadLine(login))
                    return;
                session.WriteLine("334 UGFzc3dvcmQ6");
                if (!session.ReadLine(password))
                    return;
                authenticated = QByteArray::fromBase64(login) == options.Login
                    && QByteArray::fromBase64(password) == options.Password;
                session.WriteLine(authenticated ? "235 ok" : "535 authentication failed");
            } else if (verb == "MAIL") {
                if (options.RequireAuth && !authenticated) {
                    session.WriteLine("530 authentication required");
                    continue;
                }
                mail = {};
                mail.From = line.mid(10);
                session.WriteLine("250 ok");
            } else if (verb == "RCPT") {
                mail.Recipients.append(line.mid(8));
                session.WriteLine("250 ok");
            } else if (verb == "DATA") {
                session.WriteLine("354 end with .");
                QByteArray data;
                // A lone "." ends the data; a received ".." is stored as ".".
                while (session.ReadLine(data) && data != ".")
                    mail.Data += (data.startsWith('.') ? data.mid(1) : data) + "\r\n";
                // Each DATA uses up one queued reply. Only a 2xx reply stores the mail, and it is
                // stored before the reply goes out, so a client that has read "250 queued" can
                // already find it.
                const QByteArray reply = mailbox->NextDataReply(options.DataReply);
                if (reply.startsWith('2'))
                    mailbox->Add(mail);
                session.WriteLine(reply);
            } else if (verb == "RSET") {
                session.WriteLine("250 ok");
            } else if (verb == "QUIT") {
                session.WriteLine("221 bye");
                return;
            } else {
                session.WriteLine("500 unknown command");
            }
        }
    };
}

} // namespace bcv::test
