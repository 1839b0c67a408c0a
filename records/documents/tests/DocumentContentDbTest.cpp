// Document content against the real server: a disk file read for the sync, and exports that replace the
// target only when the whole body was written, with the original file time.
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

class DocumentContent : public DocumentsDatabase
{
protected:
    static void WriteFile(const QString &APath, const QByteArray &ABytes)
    {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }
    static QByteArray ReadFile(const QString &APath)
    {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    /// Stores a document whose original file time is 2020-01-02 03:04:05 UTC.
    qint64 StoreDocument(const QByteArray &ABytes)
    {
        Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_FILENAME, DOC_SIZE, DOC_BODY, DOC_ORI_FILE_TIMESTAMP_UTC) "
                            "VALUES ('r.pdf', %1, X'%2', '2020-01-02 03:04:05')")
                 .arg(ABytes.size())
                 .arg(QString::fromLatin1(ABytes.toHex())));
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
    EXPECT_EQ(record->GetFileName(), QStringLiteral("report.pdf"));
    EXPECT_EQ(record->GetTitle(), QStringLiteral("REPORT"));
    EXPECT_EQ(record->GetExtension(), QStringLiteral(".pdf"));
    EXPECT_TRUE(record->IsLocalFile());
    try {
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
    record->ReadInfo(id, TDBC_DocumentRecord::fbNone);
    record->SaveDocBodyToFile(target, nullptr);
    EXPECT_EQ(ReadFile(target), QByteArray("stored body"));
    EXPECT_EQ(QFileInfo(target).lastModified().toUTC(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.pdf"})) << "no temporary file is left";

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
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
    EXPECT_THROW(TDBC_DocumentRecord::SaveDocBodyToFile(FA, 999999, target, true, nullptr), Exception);
    EXPECT_EQ(ReadFile(target), QByteArray("old"));

    // A folder that runs out of room half-way (the process's file-size limit stands for a full disk).
    const qint64 id = StoreDocument(QByteArray(64 * 1024, 'x'));
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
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
