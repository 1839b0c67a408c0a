// Document content against the real server: a disk file read for the sync, exports that replace the
// target only when the whole body was written, with the original file time, and mail attachments.
#include "platform/mime/MimeMessage.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/documents/ClassDBC_Documents.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// The tests put a document in the database or a file on disk, run the record and list classes over
// it, and compare the bytes, names and times that come out. StoreDocument inserts by plain SQL, so
// a test picks the body and file time without relying on the upload code, and the id it returns
// goes to ReadInfo or to the static exports. The export tests first write "old" to the target,
// which tells a replaced file from an untouched one. The mail test runs both ways: message parts
// into a list, then a stored row back into a part.
class DocumentContent : public DocumentsDatabase
{
protected:
    static void WriteFile(const QString &APath, const QByteArray &ABytes)
    {
        QFile file(APath);
        // A failed ASSERT leaves this helper alone, not the test that called it, so the test goes
        // on and reports its own mismatches too.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }
    static QByteArray ReadFile(const QString &APath)
    {
        QFile file(APath);
        // The marker text keeps a file that can't be opened apart from one that is there but
        // empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    /// Stores a document whose original file time is 2020-01-02 03:04:05 UTC.
    qint64 StoreDocument(const QByteArray &ABytes)
    {
        // The body travels as a hex literal, so zero bytes and quotes survive inside the SQL text;
        // DOC_SIZE is the count of raw bytes, not of hex digits.
        Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_FILENAME, DOC_SIZE, DOC_BODY, DOC_ORI_FILE_TIMESTAMP_UTC) "
                            "VALUES ('r.pdf', %1, X'%2', '2020-01-02 03:04:05')")
                 .arg(ABytes.size())
                 .arg(QString::fromLatin1(ABytes.toHex())));
        // The highest id is the new row's as long as nothing else inserts between the two
        // statements.
        return QueryColumn(QStringLiteral("SELECT MAX(DOC_ID) FROM TT_DOCS")).value(0).toLongLong();
    }
};

TEST_F(DocumentContent, SyncReaderLowersTheFileNameAndKeepsTheTitle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("REPORT.PDF"));
    WriteFile(path, "pdf");
    std::unique_ptr<TDBC_DocumentRecord> record = NewRecord();
    record->ReadFromFile(path);
    // The sync reader lowers the whole name, while the title keeps its case. Mail attachments
    // differ: "Q3 Report.PDF" keeps its case there and only the extension is lowered.
    EXPECT_EQ(record->GetFileName(), QStringLiteral("report.pdf"));
    EXPECT_EQ(record->GetTitle(), QStringLiteral("REPORT"));
    EXPECT_EQ(record->GetExtension(), QStringLiteral(".pdf"));
    EXPECT_TRUE(record->IsLocalFile());
    try {
        // The same record is used again for a path that was never created; ADD_FAILURE is reached
        // only if no exception comes.
        record->ReadFromFile(dir.filePath(QStringLiteral("gone.pdf")));
        ADD_FAILURE();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
            QStringLiteral("File \"%1\" does not exist.").arg(dir.filePath(QStringLiteral("gone.pdf"))));
    }
}

TEST_F(DocumentContent, ExportWritesTheBodyWithTheOriginalFileTimeInUtc)
{
    const qint64 id = StoreDocument("stored body");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    WriteFile(target, "old");
    std::unique_ptr<TDBC_DocumentRecord> record = NewRecord();
    // fbNone reads the row without its body, so the save below has to fetch the bytes itself.
    record->ReadInfo(id, TDBC_DocumentRecord::fbNone);
    record->SaveDocBodyToFile(target, nullptr);
    EXPECT_EQ(ReadFile(target), QByteArray("stored body"));
    // The stored time carries no zone, so the expected value is built as UTC; a reading as local
    // time would be off by the machine's offset.
    EXPECT_EQ(QFileInfo(target).lastModified().toUTC(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.pdf"})) << "no temporary file is left";

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The static form needs only the id and writes to any open device, with no record and no file
    // time involved.
    EXPECT_TRUE(TDBC_DocumentRecord::SaveDocBodyToStream(FA, id, buffer, true, nullptr));
    EXPECT_EQ(buffer.data(), QByteArray("stored body"));
}

TEST_F(DocumentContent, FailedExportLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    WriteFile(target, "old");

    // An unknown document: false, or the error when one is required; the old file stays either way.
    EXPECT_FALSE(TDBC_DocumentRecord::SaveDocBodyToFile(FA, 999999, target, false, nullptr));
    // The fourth argument decides how a missing row is told: false gives a false result, true
    // gives an exception.
    EXPECT_THROW(TDBC_DocumentRecord::SaveDocBodyToFile(FA, 999999, target, true, nullptr), Exception);
    EXPECT_EQ(ReadFile(target), QByteArray("old"));

    // A folder that runs out of room half-way (the process's file-size limit stands for a full disk).
    const qint64 id = StoreDocument(QByteArray(64 * 1024, 'x'));
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write fail with an error
    // the export can report, so this must come before the limit is lowered.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, to 4096 bytes against a body of 65536; the hard limit stays, so
    // the process may raise the soft one again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept in a flag and checked after limit and signal are restored, because the
    // limit holds for every file the process writes, a redirected test log included.
    bool raised = false;
    try {
        TDBC_DocumentRecord::SaveDocBodyToFile(FA, id, target, true, nullptr);
    } catch (const std::exception &) {
        raised = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(raised) << "a write that fails is reported";
    EXPECT_EQ(ReadFile(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.pdf"})) << "no temporary file is left";
}

} // namespace

TEST_F(DocumentContent, MailAttachmentsBecomeLocalDocumentsAndStoredOnesGoBackOut)
{
    TMimeMessage message;
    message.ContentType = QStringLiteral("multipart/mixed");
    const auto attachment = [](const QString &AName, const QString &AType, const QByteArray &AData) {
        TMimePart part;
        part.Kind = TMimePartKind::Attachment;
        part.FileName = AName;
        part.ContentType = AType;
        part.ContentDisposition = QStringLiteral("attachment");
        part.Data = AData;
        return part;
    };
    TMimePart text;
    text.ContentType = QStringLiteral("text/plain");
    text.Text = QStringLiteral("See attached");
    // By index: 0 text, 1 the named PDF, 2 an unnamed image, 3 an unnamed mail.
    message.Parts = {text, attachment(QStringLiteral("Q3 Report.PDF"), QStringLiteral("application/pdf"), "pdf"),
        attachment({}, QStringLiteral("image/png"), "skipped"),
        attachment({}, QStringLiteral("message/rfc822"), "eml")};

    // The engine's rules decide which parts count; unnamed ones are numbered among those taken.
    InstallMailAttachmentRules({[](const TMimeMessage &) { return true; },
        [](const TMimeMessage &AMessage, int APart, bool) {
            return AMessage.Parts.at(APart).MediaType() != "image/png";
        }});
    TDBC_DocumentRecordList list(FA);
    // The rule accepts the text part as well, so the expected count of 2 also shows that the list
    // passes over a part that is no attachment. The PDF is taken first and the image refused, so
    // the mail becomes "Attachment2", not "Attachment3".
    list.ReadFromAttachments(message, false);
    // The rules live outside the list, so they are taken out again before an assertion can end the
    // test and leave them to later tests.
    InstallMailAttachmentRules({});
    ASSERT_EQ(list.Count(), 2);
    const struct {
        QString FileName, Title, Extension;
        qint64 Size;
    } expected[] = {
        {QStringLiteral("Q3 Report.PDF"), QStringLiteral("Q3 Report"), QStringLiteral(".pdf"), 3},
        {QStringLiteral("Attachment2.eml"), QStringLiteral("Attachment2"), QStringLiteral(".eml"), 3},
    };
    for (int i = 0; i < 2; ++i) {
        const TDBC_DocumentRecord *record = list.GetFileAttachment(i);
        EXPECT_EQ(record->GetFileName(), expected[i].FileName);
        EXPECT_EQ(record->GetTitle(), expected[i].Title);
        EXPECT_EQ(record->GetExtension(), expected[i].Extension);
        EXPECT_EQ(record->GetDocSize(), expected[i].Size);
        EXPECT_TRUE(record->IsLocalFile());
        EXPECT_FALSE(record->GetHashCode().isEmpty());
    }

    // Stored documents become attachment parts with their body and original name.
    EXPECT_FALSE(TDBC_DocumentRecordList(FA).GetAttachmentsProcOrNil());
    const qint64 stored = StoreDocument("stored body");
    // Each call reads a new record: the list takes ownership of the first, and the last check
    // needs one read after the body was cleared.
    const auto storedRecord = [&] {
        std::unique_ptr<TDBC_DocumentRecord> record = NewRecord();
        record->ReadInfo(stored, TDBC_DocumentRecord::fbNone);
        return record;
    };
    TDBC_DocumentRecordList out(FA);
    out.AddFileAttachment(storedRecord());
    TMimeMessage outgoing;
    const TDBC_DocumentRecordList::TAttachmentsProc attach = out.GetAttachmentsProcOrNil();
    ASSERT_TRUE(attach);
    attach(outgoing);
    ASSERT_EQ(outgoing.Parts.size(), 1);
    const TMimePart &part = outgoing.Parts.first();
    EXPECT_EQ(part.Data, QByteArray("stored body"));
    EXPECT_EQ(part.FileName, QStringLiteral("r.pdf"));
    // The insert gave no content type, only the name "r.pdf", so the type has to be worked out
    // from the name.
    EXPECT_EQ(part.ContentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(part.ContentDisposition, QStringLiteral("attachment"));
    EXPECT_TRUE(part.ContentID.startsWith(QLatin1Char('<')) && part.ContentID.endsWith(QLatin1Char('>')));

    Exec(QStringLiteral("UPDATE TT_DOCS SET DOC_BODY=NULL WHERE DOC_ID=%1").arg(stored));
    TMimePart none;
    // A NULL body raises an error instead of going out as an empty attachment.
    EXPECT_EQ(MessageOf([&] { storedRecord()->WriteToMemoryAttachment(none); }),
        QStringLiteral("File attachment body is NULL"));
}
