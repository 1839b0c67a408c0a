// The stored e-mail's summary against the throwaway server: the header table, the body from its zipped
// or plain form, pictures only from the message's own parts, and a damaged body.
#include "app/dashboard/SyncedEmailSummaryReport.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/SummaryReport.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/MailEngineRegistration.h"
#include "security/ClassDBC_Users.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// A 4 by 4 picture encoded in memory. The size matters: the first test recognises the inline
// picture in the view by its size of 4 by 4.
QByteArray PngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    // The buffer writes straight into bytes through the pointer, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A related HTML message whose body names a web picture, a local file and its own inline picture.
QByteArray Eml(quint16 APort)
{
    // The web addresses carry the port of the fixture's own server. A program that fetched the
    // stylesheet or the picture would therefore connect to FServer, where the test can see it.
    QByteArray html = "<html><head><link rel=\"stylesheet\" href=\"http://127.0.0.1:" + QByteArray::number(APort)
        + "/style.css\"></head><body><p>Quarterly figures attached</p><img src=\"http://127.0.0.1:"
        + QByteArray::number(APort)
        + "/track.png\"><img src=\"file:///etc/hostname\"><img src=\"cid:logo@office\"></body></html>";
    // The Content-ID stands in angle brackets here while the body names it as "cid:logo@office"
    // without them; both must keep the same inner text. The subject "Quarterly figures" is the
    // beginning of the body's "Quarterly figures attached", so only the longer text proves that
    // the body was shown.
    QByteArray eml = "From: Ann Archer <ann@example.org>\r\nTo: Bob Baker <bob@example.org>\r\n"
                     "Cc: Carl <carl@example.org>\r\nSubject: Quarterly figures\r\nMIME-Version: 1.0\r\n"
                     "Content-Type: multipart/related; boundary=\"b1\"\r\n\r\n--b1\r\n"
                     "Content-Type: text/html; charset=utf-8\r\n\r\n"
        + html
        + "\r\n--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
          "Content-ID: <logo@office>\r\nContent-Disposition: inline\r\n\r\n"
        + PngBytes().toBase64() + "\r\n--b1--\r\n";
    return eml;
}

// Keeps one connected workstation and a listening server for each test. A test stores a message
// through StoreAndRead, may change the record it gets back, and passes it to Render, which gives
// the text of the finished report.
class SyncedEmailSummaryDbTest : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        // The controller classes must be known before a workstation is made and asked for
        // TDBC_SyncedEmails further down.
        RegisterMailEngine();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        DataCacheDatabase::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it has
        // to be asked for here before any table is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("EE_EMAILS"), QStringLiteral("EE_CUSTOMER_EMAILS"), QStringLiteral("EE_USER_EMAILS"),
                QStringLiteral("TT_USERS"), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_CUSTOMER_ASSOCIATES"),
                QStringLiteral("TT_EMAILS_OUTGOING"), QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"),
                QStringLiteral("EE_SEND_EMAIL_ACCOUNTS")},
            TablesVersion());
        FW = &NewWorkstation();
        FW->Connect();
        FEmails = FW->GetDBC<TDBC_SyncedEmails>();
        // No port is given, so the system picks a free one; the tests read it back with
        // serverPort() when they build the message.
        ASSERT_TRUE(FServer.listen(QHostAddress::LocalHost));
    }

    /// The message stored with its zipped body, read back as the e-mails page reads it.
    std::unique_ptr<TDBC_SyncedEmailRecord> StoreAndRead(const QByteArray &AEml, double ASendTime)
    {
        // The message goes in as plain MIME, is turned into a record and inserted, and its body is
        // then fetched again by the new id.
        TExtEmailMessage message;
        message.LoadFromBlobVariantUnzippedEml(Variant(AEml));
        std::unique_ptr<TDBC_SyncedEmailRecord> row
            = TDBC_SyncedEmailRecord::CreateFromEmailMessage(*FW, message, true);
        // Both stamps get the same value; 0 makes a message without a send time, for which the
        // report leaves out "sent on".
        row->SetSendTimeStamps(ASendTime, ASendTime);
        const qint64 id = WriteLocally(*FEmails, *row, ttInsert, nullptr);
        Variant body;
        bool zipped = false;
        FEmails->GetEmailBody(id, true, body, zipped);
        // This only records a failure and goes on, since a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(zipped);
        // The record in memory takes the new id and the body as the table returned it, so the
        // report works on the stored form. Without an identity the report would stay empty, as the
        // last check of the second test shows.
        row->SetIdentityValue(id);
        row->SetValueByIndex(FEmails->IDX_EE_BODY, body);
        return row;
    }

    // The view belongs to the caller, because the report object ends with this call while the
    // tests go on to look at the view's document and its pictures.
    QString Render(const TDBC_SyncedEmailRecord &ARecord, QTextEdit &AView)
    {
        TSummaryReport report(&AView, &FSynchronizer);
        AddSyncedEmailRecordSummaryReport(report, &ARecord, 1);
        report.Build();
        return AView.toPlainText();
    }

    // Both pointers are borrowed and are null until SetUp has connected; a SetUp that returns
    // early leaves them so.
    TDBC_Factory *FW = nullptr;
    TDBC_SyncedEmails *FEmails = nullptr;
    QTcpServer FServer;
    TStdWinSynchronizer FSynchronizer;
};

} // namespace

TEST_F(SyncedEmailSummaryDbTest, TheMessageRendersWithItsOwnPicturesAndNoRequestLeavesTheProgram)
{
    const QByteArray eml = Eml(FServer.serverPort());
    std::unique_ptr<TDBC_SyncedEmailRecord> row = StoreAndRead(eml, 46000.5);
    QTextEdit view;
    const QString text = Render(*row, view);
    EXPECT_TRUE(text.contains(QStringLiteral("From:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ann@example.org"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sent on"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Subject:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Quarterly figures attached"))) << text.toStdString();

    // The inline picture is the message's own; the web and file pictures stay empty.
    const QImage logo = view.document()
                            ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("cid:logo@office")))
                            .value<QImage>();
    EXPECT_EQ(logo.size(), QSize(4, 4));
    // value<QImage>() gives a null image for a missing resource as well as for an empty answer, so
    // either outcome passes.
    EXPECT_TRUE(view.document()
                    ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
                    .value<QImage>()
                    .isNull());
    // Showing the view and running the events gives layout and painting their chance to ask for
    // pictures before the server is watched.
    view.show();
    QApplication::processEvents();
    // Waits up to half a second; false means that the time ran out without a connection.
    EXPECT_FALSE(FServer.waitForNewConnection(500));

    // What the body asked for went through the message document, which answered the web names with nothing.
    TExtEmailMessage message;
    message.LoadFromBlobVariantUnzippedEml(Variant(eml));
    // A second document is built directly from the same message, because only
    // TEmailMessageDocument is asked here for the list of names the body requested.
    TEmailMessageDocument document(message);
    document.setHtml(message.GetHtmlBody(true));
    document.setTextWidth(600);
    (void)document.size(); // the layout asks for the pictures
    const QString port = QString::number(FServer.serverPort());
    // Without this check the missing connections would prove little: the picture might never have
    // been asked for. Here it was requested by name, and the server still saw nothing.
    EXPECT_TRUE(document.RequestedResources().contains(QStringLiteral("http://127.0.0.1:%1/track.png").arg(port)))
        << document.RequestedResources().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(FServer.hasPendingConnections());
}

TEST_F(SyncedEmailSummaryDbTest, BodyFormsAndFailures)
{
    const QByteArray eml = Eml(FServer.serverPort());
    // Each row replaces the body and its zipped flag. A Null flag must be read like false, so that
    // the plain MIME text is still shown; the damaged row claims to be zipped but holds bytes that
    // cannot be unpacked.
    struct {
        const char *Name;
        Variant Body;
        Variant Zipped;
        double SendTime;
        bool BodyShown;
    } cases[] = {
        {"plain MIME with a Null flag", Variant(eml), Variant::Null(), 46000.5, true},
        {"plain MIME without send time", Variant(eml), Variant(false), 0, true},
        {"damaged zipped body", Variant(QByteArray("not a zipped message")), Variant(true), 46000.5, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh message is stored for every case. The two values set next change only the record
        // in memory, not the stored row.
        std::unique_ptr<TDBC_SyncedEmailRecord> row = StoreAndRead(eml, c.SendTime);
        row->SetValueByIndex(FEmails->IDX_EE_BODY, c.Body);
        row->SetValueByIndex(FEmails->IDX_EE_BODY_ZIPPED, c.Zipped);
        QTextEdit view;
        const QString text = Render(*row, view);
        EXPECT_TRUE(text.contains(QStringLiteral("Subject:"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Quarterly figures"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("sent on")), c.SendTime != 0) << text.toStdString();
        // In the damaged case the header table must survive: "Quarterly figures" is still found in
        // the subject, while the longer body text is missing.
        EXPECT_EQ(text.contains(QStringLiteral("Quarterly figures attached")), c.BodyShown) << text.toStdString();
    }

    // A row without identity shows nothing.
    std::unique_ptr<TDBC_SyncedEmailRecord> row = StoreAndRead(eml, 46000.5);
    row->SetIdentityValue(0);
    QTextEdit view;
    EXPECT_FALSE(Render(*row, view).contains(QStringLiteral("Subject:")));
}
