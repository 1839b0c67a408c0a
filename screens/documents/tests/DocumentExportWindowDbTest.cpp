// The export window offscreen on the real server, through its own commands: a small folder tree is written
// to disk with its structure, documents of the same path are all kept, file times are the stored UTC
// times, and stopping a run and deleting removes only the files of that run.
#include "screens/documents/DocumentScreensRegistration.h"
#include "screens/documents/FormExportDocuments.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/session/GuiFoundation.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class DocumentExportWindow : public DocumentsDatabase
{
protected:
    void SetUp() override
    {
        DocumentsDatabase::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterGuiFoundation();
        InstallDocumentScreensContext({FA, [this] { return Session(); }});
        FPreviousBox = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FQuestions << ADialog.QuestionLabel()->text();
            ADialog.PressButton(FAnswers.isEmpty() ? 3 : FAnswers.takeFirst());
        });
        ASSERT_TRUE(FOut.isValid());
    }
    void TearDown() override
    {
        TdlgMessageBox::SetHook(FPreviousBox);
        InstallDocumentScreensContext({});
        DocumentsDatabase::TearDown();
    }

    qint64 NewFolder(const QString &AName, qint64 AParent)
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(AName);
        folder.SetParentID(AParent);
        folder.NotifyDBC_Insert(this);
        return folder.GetCategoryID();
    }
    void NewDoc(qint64 AFolder, const QString &AFileName, const QByteArray &ABody,
        const QString &AStampUtc = QStringLiteral("NULL"))
    {
        Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_TITLE, CATEGORY_ID, DOC_FILENAME, DOC_BODY, DOC_SIZE, "
                            "DOC_ORI_FILE_TIMESTAMP_UTC, DOC_DELETED, DOC_TIMESTAMP) VALUES ('t', %1, '%2', '%3', %4, "
                            "%5, 0, NOW())")
                 .arg(AFolder)
                 .arg(AFileName, QString::fromLatin1(ABody))
                 .arg(ABody.size())
                 .arg(AStampUtc));
    }
    /// Every file below the output folder as "relative path=content".
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(FOut.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files << QDir(FOut.path()).relativeFilePath(path) + QLatin1Char('=') + QString::fromLatin1(file.readAll());
        }
        files.sort();
        return files;
    }
    /// Runs the window's export command and serves the main thread until the run has ended.
    static bool RunExport(TfrmExportDocuments &AWindow)
    {
        AWindow.ActionExportDocuments->trigger();
        return RunEventLoopUntil([&] { return !AWindow.IsRunning(); }, 30000);
    }

    QTemporaryDir FOut;
    QStringList FQuestions;
    QList<int> FAnswers;
    TdlgMessageBox::THook FPreviousBox;
};

TEST_F(DocumentExportWindow, ExportsTheTreeKeepingSamePathDocumentsAndStopDeletesOnlyThisRun)
{
    const qint64 taxes = NewFolder(QStringLiteral("Taxes"), 0);
    const qint64 y2019 = NewFolder(QStringLiteral("2019"), taxes);
    const qint64 other = NewFolder(QStringLiteral("Other"), 0);
    NewDoc(taxes, QStringLiteral("a.txt"), "one");
    NewDoc(taxes, QStringLiteral("a.txt"), "two");
    NewDoc(y2019, QStringLiteral("b.pdf"), "three", QStringLiteral("'2020-01-02 03:04:05'"));
    NewDoc(y2019, QStringLiteral("empty.txt"), ""); // nothing to write: not exported
    NewDoc(other, QStringLiteral("c.txt"), "elsewhere");

    TfrmExportDocuments window(FA);
    window.show();
    window.SetExportRoot(QStringLiteral("Taxes"), 0, taxes);
    window.SetMainFolder(FOut.path());
    ASSERT_TRUE(RunExport(window));
    const QStringList first = {"Client #0/2019/b.pdf=three", "Client #0/a (1).txt=two", "Client #0/a.txt=one"};
    EXPECT_EQ(Files(), first);
    EXPECT_EQ(FQuestions, QStringList {"You have successfully exported 3 documents"});
    EXPECT_EQ(QFileInfo(FOut.filePath("Client #0/2019/b.pdf")).lastModified().toUTC(),
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_TRUE(window.ActionExportDocuments->isEnabled());
    EXPECT_FALSE(window.pbExportDocuments->isVisible());

    // A second run of the same tree, grown, keeps every earlier file. It is stopped once it has written
    // its first document and its files are deleted: only those go.
    for (int i = 0; i < 30; ++i)
        NewDoc(y2019, QStringLiteral("b.pdf"), "more");
    FQuestions.clear();
    QObject::connect(
        window.pbExportDocuments, &QProgressBar::valueChanged, &window,
        [&](int AValue) {
            if (AValue == 1)
                window.StopExport();
        },
        Qt::QueuedConnection);
    FAnswers = {1, 1, 1}; // abort, delete, done
    window.ActionExportDocuments->trigger();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !window.IsRunning() && FQuestions.size() >= 3; }, 30000))
        << FQuestions.join('|').toStdString();
    const qsizetype n = window.DownloadedDocuments().size();
    EXPECT_GE(n, 1);
    EXPECT_LT(n, 33); // stopped before the end
    EXPECT_EQ(FQuestions,
        (QStringList {"Do you really want to abort the export?",
            QStringLiteral("Export aborted. You have exported %1 documents so far.\rDo you want to delete exported "
                           "documents?")
                .arg(n),
            QStringLiteral("Export aborted by user. Deleted %1 documents.").arg(n)}));
    EXPECT_EQ(Files(), first);
    EXPECT_TRUE(window.ActionExportDocuments->isEnabled());
    EXPECT_TRUE(window.LogText().contains("Export aborted by user."));
}

} // namespace
