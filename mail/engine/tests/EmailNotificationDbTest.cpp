/*
 * Tests that follow an e-mail notification from its template to the mail received, using a test
 * database and a local SMTP test server. The fixture starts the server, makes it the default one
 * and logs in user 1. A test then sends through TEmailNotification, or through a document record
 * that sends as part of an upload, an attachment mailing or a publication. Mails leave by way of
 * the outgoing queue, so the tests wait on the event loop until the queue is empty, and then
 * compare the mails and the audit rows in TT_ACTIONS.
 */
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "mail/engine/ClassEmailNotification.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/tests/MailSendDbTestSupport.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/documents/DocumentRecordsRegistration.h"
#include "sql/session/SQL_FrameWorkSession.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestSmtpScript.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

constexpr qint64 kCouple = 10; // taxpayer Tom and spouse Sue, both with an address
// A client with a name but neither an address nor a spouse, for the cases where nobody can be
// written to.
constexpr qint64 kNoAddress = 11;

class EmailNotificationDb : public MailSendDatabase
{
protected:
    // The tests read clients and documents through the framework, so their record classes are
    // registered along with those of the base fixture.
    void RegisterMoreRecords() override
    {
        RegisterClientRecords();
        RegisterDocumentRecords();
    }
    QStringList MoreTables() const override
    {
        return {QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"), QStringLiteral("TT_DOCS")};
    }
    // The SQL repeats the ids 10 and 11 as literals; they must stay equal to kCouple and
    // kNoAddress.
    void PrepareTables() override
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_EMAIL, "
            "CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_EMAIL) VALUES "
            "(10, 'Tom', 'Taxpayer', 'tom@example.test', 'Sue', 'Spouse', 'sue@example.test'), "
            "(11, 'Ned', 'Nomail', NULL, NULL, NULL, NULL)"));
    }
    void SetUp() override
    {
        MailSendDatabase::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the lines below would go on with a framework that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The mailbox is shared between the fixture and the server's script: the script puts mails
        // in, the tests read them. The server must exist before UseDefaultServer, which needs its
        // port.
        FMailbox = std::make_shared<TestSmtpMailbox>();
        FServer = std::make_unique<TestMailServer>(TestSmtpScript({}, FMailbox));
        UseDefaultServer(FServer->Port());
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioGUI);
        FSession->LoginUser(1);
    }
    void TearDown() override
    {
        // The session was built on the framework of the base fixture, so it goes before the base
        // class cleans up.
        FSession.reset();
        MailSendDatabase::TearDown();
    }

    /// The messages the server received, parsed, sorted by their To address.
    std::vector<std::unique_ptr<TExtEmailMessage>> WaitForMails(int ACount)
    {
        // Counting mails is not enough: the queue must also be empty and idle, so that a surplus
        // mail has had its chance to arrive. The count is tested with >= for the same reason, and
        // callers check the exact number. If the wait runs out, a failure is recorded and the
        // mails received so far are still returned.
        TDBC_OutgoingEmails *queue = FFrameWork->GetDBC<TDBC_OutgoingEmails>();
        EXPECT_TRUE(RunEventLoopUntil(
            [&] { return FMailbox->Mails().size() >= ACount && queue->GetRecordCount() == 0 && queue->IsIdle(); },
            30000));
        std::vector<std::unique_ptr<TExtEmailMessage>> mails;
        for (const TestSmtpMail &mail : FMailbox->Mails()) {
            auto message = std::make_unique<TExtEmailMessage>();
            // The mail is parsed from the raw data the server received, so the tests see what was
            // really transmitted and not what was queued.
            message->LoadFromBlobVariantUnzippedEml(Variant(mail.Data));
            mails.push_back(std::move(message));
        }
        std::sort(mails.begin(), mails.end(), [](const auto &a, const auto &b) {
            return a->GetToRecipientEmails(QStringLiteral(",")) < b->GetToRecipientEmails(QStringLiteral(","));
        });
        return mails;
    }

    /// "ACTION_TYPE|ACTION_ERROR_INDICATOR|ACTION_INFO" of the document's audit rows, waiting for ACount.
    QStringList DocumentActions(qint64 ADocID, int ACount)
    {
        // Ordering by ACTION_ID puts the rows in the order of their ids, so a later action of the
        // same document follows the row of its upload. CONCAT_WS leaves out NULL columns, so a row
        // with a NULL would have fewer parts.
        const QString sql = QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ERROR_INDICATOR, ACTION_INFO) "
                                           "FROM TT_ACTIONS WHERE ACTION_ENTITY_TYPE=%1 AND ACTION_ENTITY_ID=%2 "
                                           "ORDER BY ACTION_ID")
                                .arg(int(taeDocument))
                                .arg(ADocID);
        // The query is run again on each check until enough rows are there. The result may hold
        // more than ACount rows, so callers compare its size.
        EXPECT_TRUE(RunEventLoopUntil([&] { return QueryColumn(sql).size() >= ACount; }, 30000));
        return QueryColumn(sql);
    }

    // Uploads a small document for the client and returns its id; the tests take 0 as a failure.
    // The flags in ATarget decide whether the upload also mails or publishes the document.
    qint64 Upload(qint64 ACustomerID, const TDBC_DocumentRecord::TUploadTarget &ATarget)
    {
        // QBuffer works directly on this array, so it is declared before the stream and outlives
        // it.
        QByteArray bytes("%PDF-1.4 letter body");
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        // A copy, because the target comes in as const and the client is set here. A CustomerID
        // given by the caller is overwritten.
        TDBC_DocumentRecord::TUploadTarget target = ATarget;
        target.CustomerID = ACustomerID;
        return TDBC_DocumentRecord::UploadFile(FFrameWork.get(), stream, QStringLiteral("letter.pdf"),
            QStringLiteral("Letter"), QStringLiteral("pdf"), target, FSession->GetSessionMutex(), nullptr, nullptr);
    }

    // Expected texts take the name from the record itself, so they do not depend on how a couple's
    // name is put together. The record is used without a check, so the client must exist.
    QString ClientName(qint64 ACustomerID) const
    {
        return FFrameWork->GetDBC<TDBC_Customers>()->GetRecordIntf(ACustomerID)->GetConsolidatedName();
    }

    // Declared before the server, so it is released after it.
    std::shared_ptr<TestSmtpMailbox> FMailbox;
    std::unique_ptr<TestMailServer> FServer;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

TEST_F(EmailNotificationDb, EachPersonGetsACopyWithTheirOwnMacros)
{
    QString result;
    // The chain is one expression on purpose: the object returned by PrepareForCustomer lives
    // until Send has returned.
    TEmailNotification::PrepareForCustomer(
        QStringLiteral("DocumentPublicationEmailTemplate"), kCouple, nullptr, FSession->GetSessionMutex(), nullptr)
        ->SetCustomEmailTemplate([](TExtRichText &ABody, QString &ASubject) {
            // The callback replaces both body and subject and returns true to have them used. The
            // macros mix lower and upper case and come from three sources: the client, the
            // recipient and the logged-in user.
            ABody.PlainText = QStringLiteral("Dear #client_first_name#, #NOTE# (#RECIPIENTS#) from #USER_FIRST_NAME#");
            ASubject = QStringLiteral("For #CLIENT_FIRST_NAME# #CLIENT_ID#");
            return true;
        })
        .AddMacros([](TEmailMacroManager &AManager) {
            // Added once with emmDefault, so both persons get the same note. The "&" must arrive
            // unescaped in the text body.
            AManager.AddMacro(QStringLiteral("NOTE"), QStringLiteral("see & sign"), emmDefault);
        })
        .Send(result);
    // Send reports problems through this string; empty means that there was none.
    EXPECT_EQ(result, QString());

    // One notification makes two mails. The name and RECIPIENTS differ between them, while
    // CLIENT_ID is 10 in both because the couple is one client.
    const auto mails = WaitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0]->GetToRecipientEmails(QStringLiteral(",")), QStringLiteral("sue@example.test"));
    EXPECT_EQ(mails[0]->GetSubject(), QStringLiteral("For Sue 10"));
    // Trimmed, so that line breaks at the end of the transmitted body do not matter.
    EXPECT_EQ(mails[0]->GetTextBody().trimmed(), QStringLiteral("Dear Sue, see & sign (Sue Spouse) from Ann"));
    EXPECT_EQ(mails[1]->GetToRecipientEmails(QStringLiteral(",")), QStringLiteral("tom@example.test"));
    EXPECT_EQ(mails[1]->GetSubject(), QStringLiteral("For Tom 10"));
    EXPECT_EQ(mails[1]->GetTextBody().trimmed(), QStringLiteral("Dear Tom, see & sign (Tom Taxpayer) from Ann"));
}

TEST_F(EmailNotificationDb, ProblemsAreAnsweredAndNothingIsSent)
{
    // Each row is one reason not to send, with the exact answer expected: no client id, an unknown
    // id, a client without addresses, an unknown template, and a failing macro callback.
    const struct {
        const char *Template;
        qint64 CustomerID;
        QString Expected;
        bool FailingAdder;
    } cases[] = {
        {"DocumentPublicationEmailTemplate", 0, QStringLiteral("There is no CustomerID"), false},
        {"DocumentPublicationEmailTemplate", 999, QStringLiteral("The CustomerID=999 is invalid"), false},
        {"DocumentPublicationEmailTemplate", kNoAddress,
            QStringLiteral("Client %1 does not have any email addresses").arg(ClientName(kNoAddress)), false},
        {"NoSuchTemplate", kCouple, QStringLiteral("Email template not found: \"NoSuchTemplate\""), false},
        {"DocumentPublicationEmailTemplate", kCouple, QStringLiteral("adder failed"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Template + QString::number(c.CustomerID).toStdString());
        QString result;
        // The template callback throws in every case, yet "ignored" is never the answer. In the
        // last case the work even goes on to the macro callback, whose error is the one reported.
        TEmailNotification::PrepareForCustomer(
            QLatin1String(c.Template), c.CustomerID, nullptr, FSession->GetSessionMutex(), nullptr)
            ->SetCustomEmailTemplate(
                [](TExtRichText &, QString &) -> bool { throw Exception(QStringLiteral("ignored")); })
            .AddMacros([&](TEmailMacroManager &) {
                if (c.FailingAdder)
                    throw Exception(QStringLiteral("adder failed"));
            })
            .Send(result);
        // The exception of the macro callback does not leave Send; its text comes back in the
        // result like the other problems.
        EXPECT_EQ(result, c.Expected);
    }
    // Both places are checked, as a mail could be waiting in the queue without having reached the
    // server yet.
    EXPECT_EQ(FFrameWork->GetDBC<TDBC_OutgoingEmails>()->GetRecordCount(), 0);
    EXPECT_TRUE(FMailbox->Mails().isEmpty());
}

TEST_F(EmailNotificationDb, AMacroValueHoldingItsOwnMacroIsAnsweredAndNothingIsSent)
{
    QString result;
    TEmailNotification::PrepareForCustomer(
        QStringLiteral("DocumentPublicationEmailTemplate"), kCouple, nullptr, FSession->GetSessionMutex(), nullptr)
        ->SetCustomEmailTemplate([](TExtRichText &ABody, QString &ASubject) {
            ABody.PlainText = QStringLiteral("Dear #CLIENT_FIRST_NAME#");
            ASubject = QStringLiteral("For #CLIENT_FIRST_NAME#");
            return true;
        })
        .AddMacros([](TEmailMacroManager &AManager) {
            // This replaces the taxpayer's first name by a value with five copies of its own
            // macro, so the count goes 1, 5, 25 and so on until the growth limit is passed.
            AManager.AddMacro(
                QStringLiteral("CLIENT_FIRST_NAME"), QStringLiteral("#CLIENT_FIRST_NAME#").repeated(5), emmTaxpayer);
        })
        .Send(result);
    // Only the start is compared, since the length that follows depends on the limit and on the
    // text.
    EXPECT_TRUE(result.startsWith(QStringLiteral("The macro #CLIENT_FIRST_NAME# makes the text longer than ")))
        << result.toStdString();
    // The value was added for the taxpayer only, but the spouse's copy must not go out either: one
    // failing copy stops the whole notification.
    EXPECT_EQ(FFrameWork->GetDBC<TDBC_OutgoingEmails>()->GetRecordCount(), 0);
    EXPECT_TRUE(FMailbox->Mails().isEmpty());
}

TEST_F(EmailNotificationDb, DocumentMailedAsAttachmentArrivesWithItsAuditRecord)
{
    TDBC_DocumentRecord::TUploadTarget target;
    // With this flag the upload itself sends the mail; the test makes no further call for it.
    target.EmailDocumentAsAttachment = true;
    const qint64 docID = Upload(kCouple, target);
    ASSERT_NE(docID, 0);

    const auto mails = WaitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    for (const auto &mail : mails) {
        EXPECT_EQ(mail->GetSubject(), QStringLiteral("Please review this attachment regarding ") + ClientName(kCouple));
        // Counted so that a missing attachment and a doubled one both fail.
        int found = 0;
        for (const TMimePart &part : mail->GetIdMessage().Parts)
            if (part.Kind == TMimePartKind::Attachment) {
                ++found;
                EXPECT_EQ(part.FileName, QStringLiteral("letter.pdf"));
                // The bytes must be the same as those uploaded, after encoding for the mail and
                // decoding again.
                EXPECT_EQ(part.Data, QByteArray("%PDF-1.4 letter body"));
            }
        EXPECT_EQ(found, 1);
    }
    // The first row is not examined. The second must have type 245 and the error indicator 0.
    const QStringList actions = DocumentActions(docID, 2);
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("245|0|"))) << actions[1].toStdString();

    // A client without addresses: 246 with the reason as error, nothing sent.
    const qint64 other = Upload(kNoAddress, {});
    // The table returns its rows as the base class. The cast is valid because the row was made by
    // TDBC_Documents.
    std::unique_ptr<TDBC_Record> row = FFrameWork->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    auto &document = static_cast<TDBC_DocumentRecord &>(*row);
    // The record is empty until it is read, so this must come before the mailing, which works on
    // the loaded document.
    document.ReadInfo(other, TDBC_DocumentRecord::fbNone);
    document.EmailDocumentAsAttachment(FSession->GetSessionMutex(), nullptr, nullptr);
    const QStringList failed = DocumentActions(other, 2);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_TRUE(failed[1].startsWith(QStringLiteral("246|")));
    // Any indicator other than 0 will do, as long as the row is not recorded as a success.
    EXPECT_FALSE(failed[1].startsWith(QStringLiteral("246|0|")));
    EXPECT_TRUE(failed[1].contains(QStringLiteral("does not have any email addresses"))) << failed[1].toStdString();
    // Still the two mails of the first document.
    EXPECT_EQ(FMailbox->Mails().size(), 2);
}

TEST_F(EmailNotificationDb, PublicationSendsItsMailOnce)
{
    TDBC_DocumentRecord::TUploadTarget target;
    // Publishing and mailing are separate flags. With both set, the upload does the two steps and
    // records them in one audit row.
    target.PublishToClientPortal = true;
    target.SendPortalPublicationEmail = true;
    const qint64 docID = Upload(kCouple, target);
    ASSERT_NE(docID, 0);
    const auto mails = WaitForMails(2);
    ASSERT_EQ(mails.size(), 2u); // one notification: one copy for each person
    EXPECT_EQ(mails[0]->GetSubject(), QStringLiteral("A new document has been published for ") + ClientName(kCouple));
    // The notification only tells of the document; the file itself must not be attached.
    for (const auto &mail : mails)
        EXPECT_EQ(mail->GetAttachmentCount(true), 0);
    const QStringList actions = DocumentActions(docID, 2);
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("239|0|"))) << actions[1].toStdString();
    EXPECT_TRUE(actions[1].contains(QStringLiteral("and sent the email notification to the client")))
        << actions[1].toStdString();

    // Without the mail: 239 alone, nothing more sent.
    const qint64 quiet = Upload(kCouple, {});
    std::unique_ptr<TDBC_Record> row = FFrameWork->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    auto &document = static_cast<TDBC_DocumentRecord &>(*row);
    document.ReadInfo(quiet, TDBC_DocumentRecord::fbNone);
    // The first argument, false, leaves out the e-mail. The upload before it had no flags set, so
    // this call alone publishes the document.
    document.PublishToClientPortal(false, FSession->GetSessionMutex(), nullptr, nullptr);
    const QStringList quietActions = DocumentActions(quiet, 2);
    ASSERT_EQ(quietActions.size(), 2);
    EXPECT_TRUE(quietActions[1].startsWith(QStringLiteral("239|0|")));
    // The audit text may not speak of an e-mail when none was sent.
    EXPECT_FALSE(quietActions[1].contains(QStringLiteral("email")));
    EXPECT_EQ(FMailbox->Mails().size(), 2);
}

} // namespace
