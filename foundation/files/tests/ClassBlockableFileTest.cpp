/*
 * Exercises virus scanning of a blob, which is written to a probe file so that a scanner can be
 * given its path. The tests go through ScanBlobVariantForViruses for whole scans, and through
 * TBlockableFile for the steps in between: open, load, check and close. The scanner and the Qt
 * message handler are process-wide, so ScannerScope swaps them in for one test and puts the former
 * ones back. A file that vanishes counts as infected, whatever the scanner answers and even when
 * there is none.
 */
#include "foundation/files/ClassBlockableFile.h"
#include "foundation/files/tests/FilesTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

namespace bcv {
namespace {

using test::MessageOf;

/// A scanner with a preset answer that records what it saw.
class TFakeScanner : public TAntiVirusScanner
{
public:
    explicit TFakeScanner(std::function<int(const QString &)> AScan) : FScan(std::move(AScan)) { }
    int Scan(const QString &AFilePath) override { return FScan(AFilePath); }

private:
    // A function rather than a fixed number, so that a test case can read or delete the file, or
    // throw, before it answers.
    std::function<int(const QString &)> FScan;
};

/// Installs a scanner for one test (null: none) and collects the warnings logged meanwhile.
class ScannerScope
{
public:
    explicit ScannerScope(std::shared_ptr<TAntiVirusScanner> AScanner)
        : FPrevious(SetAntiVirusScanner(std::move(AScanner)))
    {
        // qInstallMessageHandler takes a plain function pointer, so the lambda can capture
        // nothing; that is why the lock and the list are static. Messages below or above warning
        // level are dropped while the scope lives.
        FPreviousHandler
            = qInstallMessageHandler([](QtMsgType AType, const QMessageLogContext &, const QString &AText) {
                  if (AType == QtWarningMsg) {
                      std::lock_guard guard(Lock());
                      Warnings() << AText;
                  }
              });
    }
    ~ScannerScope()
    {
        // The former handler goes back before the list is cleared, so that the next scope starts
        // with no warnings from this one.
        qInstallMessageHandler(FPreviousHandler);
        SetAntiVirusScanner(FPrevious);
        std::lock_guard guard(Lock());
        Warnings().clear();
    }
    static QStringList TakeWarnings()
    {
        std::lock_guard guard(Lock());
        // Empties the list as it hands it over, so a second call returns just what was logged in
        // between.
        return std::exchange(Warnings(), {});
    }

private:
    static std::mutex &Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static QStringList &Warnings()
    {
        static QStringList warnings;
        return warnings;
    }
    std::shared_ptr<TAntiVirusScanner> FPrevious;
    QtMessageHandler FPreviousHandler;
};

// Holds a byte array because loading refuses other variant types, as the Errors test shows with a
// text.
const Variant Blob(QByteArray("attachment body"));

TEST(ClassBlockableFileTest, WithoutAScannerTheVerdictIsNotScannedAndLogged)
{
    ScannerScope scope(nullptr);
    EXPECT_EQ(ScanBlobVariantForViruses(Blob, false), avrNotScanned);
    // Must be taken while the scope is alive, since its destructor clears the list.
    const QStringList warnings = ScannerScope::TakeWarnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("not scanned")));
}

TEST(ClassBlockableFileTest, ScannerVerdicts)
{
    const struct {
        const char *Name;
        std::function<int(const QString &)> Scan;
        int Verdict;
    } cases[] = {
        {"clean", [](const QString &) { return 0; }, avrClean},
        {"infected", [](const QString &) { return 1; }, avrInfected},
        {"other answer", [](const QString &) { return -2147467259; }, avrFailed},
        {"throws", [](const QString &) -> int { throw Exception(QStringLiteral("scanner crashed")); }, avrFailed},
        // A scanner that quarantines the file: it is gone afterwards.
        {"quarantines",
            [](const QString &APath) {
                // The answer is 0, as in the clean case, yet infected is expected: the missing
                // file outweighs the answer.
                QFile::remove(APath);
                return 0;
            },
            avrInfected},
    };
    for (const auto &c : cases) {
        // Declared before the scope, so it outlives the scanner that writes to it through a
        // reference.
        QByteArray seen;
        // Reads the file before running the case's own function, because that function may delete
        // the file or throw, and then nothing would be left to compare.
        ScannerScope scope(std::make_shared<TFakeScanner>([&](const QString &APath) {
            QFile file(APath);
            if (file.open(QIODevice::ReadOnly))
                seen = file.readAll();
            return c.Scan(APath);
        }));
        EXPECT_EQ(ScanBlobVariantForViruses(Blob, false), c.Verdict) << c.Name;
        EXPECT_EQ(seen, Blob.ToByteArray()) << c.Name << ": the scanner reads the whole content";
    }
}

TEST(ClassBlockableFileTest, FileTakenAwayByTheOnAccessScannerIsInfectedWithoutAScanner)
{
    ScannerScope scope(nullptr);
    TBlockableFile probe;
    probe.Open();
    probe.LoadFromBlobVariantUnzipped(Blob);
    // Removes the name while the probe still has the file open, which Linux permits.
    QFile::remove(probe.FileName()); // what an on-access scanner does
    EXPECT_EQ(probe.CheckWithAntivirus(), avrInfected);
    // The verdict comes from the missing file, so the "not scanned" warning for an absent scanner
    // is not logged.
    EXPECT_TRUE(ScannerScope::TakeWarnings().isEmpty());
}

TEST(ClassBlockableFileTest, NoWriteGoesThroughAHandleTheWatchThreadClosed)
{
    TBlockableFile probe;
    probe.Open();
    const QString name = probe.FileName();
    QFile::remove(name);
    // The watch thread closes the handle within milliseconds of the file being taken away; the
    // number it frees is then likely to be handed to the next file opened.
    QElapsedTimer timer;
    timer.start();
    QString message;
    // Just named here; it is opened after the probe's handle is closed, so that it can receive the
    // freed number.
    QFile other(name + QStringLiteral(".other"));
    while (timer.elapsed() < 5000) {
        // Succeeds for as long as the handle is open, since an unlinked file still takes writes.
        // An empty message means nothing was thrown, and the loop tries again after a millisecond,
        // for five seconds at most.
        message = MessageOf([&] { probe.WriteBuffer("x", 1); });
        if (!message.isEmpty())
            break;
        usleep(1000);
    }
    ASSERT_FALSE(message.isEmpty()) << "writing after the file was taken away fails";
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    // By now the old number may belong to the other file. A probe that still used it would write
    // six bytes there and the size below would be 6, not 0.
    EXPECT_FALSE(MessageOf([&] { probe.WriteBuffer("secret", 6); }).isEmpty());
    EXPECT_EQ(other.size(), 0) << "the bytes went into another file";
    other.close();
    other.remove();
}

TEST(ClassBlockableFileTest, Errors)
{
    TBlockableFile probe;
    probe.Open();
    EXPECT_EQ(MessageOf([&] { probe.LoadFromBlobVariantUnzipped(Variant(QStringLiteral("text"))); }),
        QStringLiteral("Variant is not a byte array in LoadFromBlobVariantUnzipped"));
    EXPECT_EQ(MessageOf([] { ScanBlobVariantForViruses(Blob, true); }), QStringLiteral("Feature not implemented"));
    const QString name = probe.FileName();
    probe.Close();
    EXPECT_FALSE(QFile::exists(name)) << "closing removes the probe file";
    // Loading after Close must fail with an exception. Just the start of the text is compared,
    // because the error that follows it can vary.
    EXPECT_TRUE(MessageOf([&] {
        probe.LoadFromBlobVariantUnzipped(Blob);
    }).startsWith(QStringLiteral("Could not write stream in LoadFromBlobVariantUnzipped. Error returned: ")));
}

} // namespace
} // namespace bcv
