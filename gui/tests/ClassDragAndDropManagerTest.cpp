/*
 * Drives drops into a window through the drag and drop manager, both with real Qt events and by
 * calling the targets directly. Files from outside are first written to temporary files, and the
 * window's handler hears of them only when the manager's synchronizer queue is processed, so tests
 * call Finish before they look at the record. Drags that start inside the program carry an ID
 * instead of files and go to another kind of handler. The last tests cover the copying of a stream
 * and the cleaning of dropped names on their own.
 */
#include "gui/ClassDragAndDropManager.h"

#include "foundation/files/ClassTempFileManager.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "testsupport/TestHelpers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// One call of the external handler, stored with the arguments it was given.
struct TDrop {
    QString Path;
    QString Name;
    bool First;
};

/// A window's manager over a private temporary folder, with a record of what the handlers saw.
class DragAndDropManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Scratch.isValid());
        FSavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The variable has to be set before the temp file manager is created and initialised, so
        // that its folder falls inside Scratch.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Scratch.path()));
        TempFiles = std::make_unique<TTempFileManager>();
        TempFiles->Init();
        Manager = std::make_unique<TDragAndDropManager>(TempFiles.get());
    }
    void TearDown() override
    {
        // The drag and drop manager was given a plain pointer to the temp file manager, so it has
        // to go first.
        Manager.reset();
        TempFiles.reset();
        qputenv("XDG_RUNTIME_DIR", FSavedRuntime);
    }

    // AAnswers holds the handler's return values in call order: the first call makes Drops one
    // long and reads answer 0. Calls beyond the end of the list get false, which refuses the file.
    TDragAndDropTarget *AddExternalTarget(QList<bool> AAnswers)
    {
        TDragAndDropTarget *target = Manager->AddTargets(
            {&Control}, [this, AAnswers](const QString &APath, const QString &AName, bool AFirst) {
                Drops.push_back({APath, AName, AFirst});
                return AAnswers.value(int(Drops.size()) - 1);
            });
        target->SetOnAfterDropEventHandler([this](TDragAndDropTarget *) { ++AfterDrops; });
        return target;
    }
    void Finish() { Manager->Synchronizer()->ProcessQueue(false); }

    QTemporaryDir Scratch;
    QByteArray FSavedRuntime;
    std::unique_ptr<TTempFileManager> TempFiles;
    std::unique_ptr<TDragAndDropManager> Manager;
    QWidget Control;
    std::vector<TDrop> Drops;
    int AfterDrops = 0;
};

// A source for internal drags. These are identified by their ID alone, so no stream is offered.
class TDocumentSource : public TDragAndDropSource
{
public:
    std::unique_ptr<QIODevice> GetStream(qint64) override { return nullptr; }
};

/// Takes fewer bytes than it is given, as a full disk does.
class TFullDevice : public QIODevice
{
public:
    // QIODevice passes writes on to writeData only while it is open for writing, so the device
    // opens itself.
    TFullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A write of 100 bytes reports 50: a short count, not the -1 of an outright error, which is
    // the case that is easier to overlook.
    qint64 writeData(const char *, qint64 ALength) override { return ALength / 2; }
};

} // namespace

TEST_F(DragAndDropManagerTest, VirtualFilesReachTheWindowAfterTheDropWithTheFirstFileFlag)
{
    // The first file is refused and the second accepted, which shows how the first-file flag moves
    // on.
    AddExternalTarget({false, true});
    TVirtualFileMimeData data({QStringLiteral("Letter.PDF"), QStringLiteral("empty.txt")},
        [](int AIndex) { return AIndex == 0 ? QByteArray(70000, 'x') : QByteArray(); });
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Control, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns only after the event has been handled, so a record still empty after it
    // proves that delivery waits for the queue.
    QCoreApplication::sendEvent(&Control, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(Drops.empty()) << "the window gets the files after the drop has returned";

    Finish();
    ASSERT_EQ(Drops.size(), 2u);
    EXPECT_EQ(Drops[0].Name, QStringLiteral("Letter"));
    EXPECT_TRUE(Drops[0].First);
    // The flag stays true until the handler accepts a file; it does not simply mark index 0.
    EXPECT_TRUE(Drops[1].First) << "the window refused the first file";
    EXPECT_TRUE(Drops[0].Path.endsWith(QStringLiteral(".PDF")));
    EXPECT_EQ(QFileInfo(Drops[0].Path).size(), 70000);
    EXPECT_TRUE(QFileInfo(Drops[1].Path).exists());
    EXPECT_EQ(QFileInfo(Drops[1].Path).size(), 0) << "a zero-byte file becomes an empty file";
    // The call comes once per drop, not once per file, and it needs at least one accepted file.
    EXPECT_EQ(AfterDrops, 1);
}

TEST_F(DragAndDropManagerTest, LocalFilesAreCopiedAndRefusedFilesGiveNoAfterDropCall)
{
    TDragAndDropTarget *target = AddExternalTarget({false});
    const QString source = Scratch.filePath(QStringLiteral("notes.txt"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    QMimeData data;
    // Of the three URLs only the first gives a stream: the second names a file that does not exist
    // and the third is not local.
    data.setUrls({QUrl::fromLocalFile(source), QUrl::fromLocalFile(Scratch.filePath(QStringLiteral("missing.txt"))),
        QUrl(QStringLiteral("https://example.org/x.txt"))});
    EXPECT_EQ(target->DragEnter(&data, QPoint()), Qt::CopyAction);
    EXPECT_EQ(target->Drop(&data, QPoint()), Qt::CopyAction);
    Finish();
    ASSERT_EQ(Drops.size(), 1u) << "files without a stream are skipped";
    QFile copy(Drops[0].Path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("hello"));
    // The handler gets the path of a copy, so the window never works on the user's own file.
    EXPECT_NE(Drops[0].Path, source);
    EXPECT_EQ(AfterDrops, 0);

    QMimeData text;
    text.setText(QStringLiteral("plain"));
    EXPECT_EQ(target->DragEnter(&text, QPoint()), Qt::IgnoreAction);
}

TEST_F(DragAndDropManagerTest, InternalDragsGoOnlyToTargetsWithAnInternalHandler)
{
    QWidget other;
    qint64 dropped = 0;
    QList<int> states;
    TDragAndDropTarget *inner = Manager->AddTarget(
        &other, [&](qint64 AID) { dropped = AID; },
        [&](const QPoint &, int AState, bool AHandled) {
            // State and handled flag are packed into one number: 20 is state 2 not handled, 11 is
            // state 1 handled.
            states << AState * 10 + int(AHandled);
            return true;
        },
        nullptr);
    TDragAndDropTarget *external = AddExternalTarget({true});
    TDragAndDropSource *source = Manager->AddSource(std::make_unique<TDocumentSource>());
    EXPECT_EQ(source->Manager(), Manager.get());

    // The manager holds the ID during the drag. The mime data below stays empty, so 42 can reach
    // the inner handler only by way of the manager.
    Manager->BeginDragFromSource(source, 42);
    QMimeData data;
    EXPECT_EQ(external->DragEnter(&data, QPoint()), Qt::IgnoreAction);
    EXPECT_EQ(external->Drop(&data, QPoint()), Qt::IgnoreAction);
    EXPECT_EQ(inner->DragEnter(&data, QPoint()), Qt::MoveAction);
    EXPECT_EQ(inner->Drop(&data, QPoint()), Qt::MoveAction);
    Manager->EndDragFromSource();
    EXPECT_EQ(dropped, 42);
    EXPECT_EQ(states, QList<int>({0, 20, 11}));
    // The queue is run before the check, as a wrongly accepted external drop would show up only
    // then.
    Finish();
    EXPECT_TRUE(Drops.empty());
}

TEST_F(DragAndDropManagerTest, AFullDiskDiscardsTheWholeDrop)
{
    QBuffer source;
    source.setData(QByteArray(100, 'a'));
    source.open(QIODevice::ReadOnly);
    TFullDevice full;
    // A short write has to end in an error, or a cut-off copy would pass for the whole file.
    EXPECT_EQ(MessageOf([&] { CopyDroppedStream(source, source.size(), full); }),
        QStringLiteral("Failed to write to temporary file (disk full?)"));
}

TEST(DroppedNameTest, NamesAndExtensionsAreCleanedBeforeTheyBecomePaths)
{
    // Only the part after the last slash or backslash is kept, and outer blanks are trimmed. An
    // extension with a space, a non-ASCII letter or 17 letters is given up as an extension, yet
    // the clean name still keeps it.
    const struct {
        const char *Name;
        const char *Clean;
        const char *Extension;
    } cases[] = {
        {"Report.pdf", "Report.pdf", ".pdf"},
        {"../../etc/passwd", "passwd", ""},
        {"C:\\Users\\x\\Budget 2024.XLSX", "Budget 2024.XLSX", ".XLSX"},
        {" tab\tname.t/x ", "x", ""},
        {"archive.tar gz", "archive.tar gz", ""},
        {"odd.\xc3\xa9xt", "odd.\xc3\xa9xt", ""},
        {"long.abcdefghijklmnopq", "long.abcdefghijklmnopq", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CleanDroppedFileName(S(c.Name)), S(c.Clean)) << c.Name;
        EXPECT_EQ(CleanDroppedFileExtension(S(c.Name)), S(c.Extension)) << c.Name;
    }
}
