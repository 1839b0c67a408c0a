// Documents and stored e-mails opened from the real server: the routes by open method and the user's
// file associations, the desktop route through a tracked temporary file whose later change is offered for
// upload, the refusal of launchers, and stored e-mails written out as ".eml" files. A recording launcher
// stands for the desktop.
#include "foundation/core/Exception.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/files/ShellRoutines.h"
#include "foundation/files/StdFileRoutines.h"
#include "security/ClassDBC_Users.h"
#include "security/DocumentOpener.h"
#include "security/tests/UserActionTestSupport.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"
#include "testsupport/PrintQt.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// One remembered call of UpdateDocument. Size is the size from the file information and stays 0
// when FromFile is false, even though the body has a length.
struct TDocumentUpdate {
    QString ExtraAction;
    qint64 DocID;
    QByteArray Body;
    bool FromFile;
    qint64 Size;
};

/// The documents controller as the opener needs it: writes the new content into TT_DOCS on the calling
/// thread and remembers each call.
class TDBC_TestDocuments : public TDBC_Base, public IDocumentContentWriter
{
public:
    explicit TDBC_TestDocuments(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etDocument) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        // The record reports the positions of its fields through FId, FDeleted, FBody and FSize,
        // which hold -1 until then. UpdateDocument relies on this and creates a record before it
        // uses FBody and FSize.
        auto record = std::make_unique<TDBC_Record>(
            this, QStringLiteral("TT_DOCS"), QStringLiteral("DOC_ID"), 0, FId, QString(), false, FDeleted, 3);
        record->AddField(QStringLiteral("DOC_BODY"), ftBlob, Variant::Null(), FBody);
        record->AddField(QStringLiteral("DOC_SIZE"), ftLargeint, Variant::Null(), FSize);
        return record;
    }
    // Builds a record for the given id, sets only body and size, and has it written before the
    // call is remembered. An update that raises is therefore missing from Updates().
    void UpdateDocument(const QString &AExtraAction, qint64 ADocID, const Variant &ADocBody,
        const std::optional<TFileInfo> &AFileInfo, const ISQL_FrameWorkSessionMutexPtr &, void *ABroadcaster,
        TStdPooledThread *) override
    {
        const QByteArray body = ADocBody.ToByteArray();
        std::unique_ptr<TDBC_Record> record = CreateDatabaseRecord();
        record->SetIdentityValue(ADocID);
        record->SetValueByIndex(FBody, ADocBody);
        // The size comes from the file information when there is any, otherwise from the body: an
        // editor's "new text" without a file is stored with size 8.
        record->SetValueByIndex(FSize, Variant(AFileInfo ? AFileInfo->Size : qint64(body.size())));
        record->NotifyDBC_Update(ABroadcaster);
        // The lock covers only the list, not the database write above it.
        std::lock_guard guard(FLock);
        FUpdates.push_back({AExtraAction, ADocID, body, AFileInfo.has_value(), AFileInfo ? AFileInfo->Size : 0});
    }
    std::vector<TDocumentUpdate> Updates() const
    {
        // Returns a copy made under the lock, so a test can examine it while further updates
        // arrive.
        std::lock_guard guard(FLock);
        return FUpdates;
    }

private:
    int FId = -1, FDeleted = -1, FBody = -1, FSize = -1;
    mutable std::mutex FLock;
    std::vector<TDocumentUpdate> FUpdates;
};

/// The synced e-mails controller as the opener needs it: EE_BODY and EE_BODY_ZIPPED of EE_EMAILS.
class TDBC_TestSyncedEmails : public TDBC_Base, public IStoredEmailBodies
{
public:
    explicit TDBC_TestSyncedEmails(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etSyncedEmail) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        return std::make_unique<TDBC_Record>(
            this, QStringLiteral("EE_EMAILS"), QStringLiteral("EE_ID"), 0, FId, QString(), false, FDeleted, 1);
    }
    // Returns the body as stored, still compressed if it was, and leaves unpacking to the caller.
    // Without a row the result is null and AIsCompressed keeps the value the caller gave it.
    Variant GetEmailBody(TSQL_Query &AQuery, qint64 AEmailID, bool &AIsCompressed) override
    {
        DBC_Factory()->OpenQuery(AQuery,
            QStringLiteral("SELECT [EE_BODY], [EE_BODY_ZIPPED] FROM [EE_EMAILS] WHERE [EE_ID]=%1").arg(AEmailID));
        if (AQuery.Eof())
            return Variant::Null();
        AIsCompressed = AQuery.Field(1).Value().ToBool();
        return AQuery.Field(0).Value();
    }

private:
    int FId = -1, FDeleted = -1;
};

/// Stands for the desktop: records the files it is asked to open.
class TRecordingLauncher : public TShellLauncher
{
public:
    int OpenFile(const QString &AFilePath) override
    {
        std::lock_guard guard(FLock);
        FOpened << AFilePath;
        return 33;
    }
    // Both ways of opening end in the same list, so Opened() counts the files handed over but does
    // not tell which way was used.
    int OpenFileWith(const QString &AFilePath) override { return OpenFile(AFilePath); }
    QStringList Opened() const
    {
        std::lock_guard guard(FLock);
        return FOpened;
    }

private:
    mutable std::mutex FLock;
    QStringList FOpened;
};

/// Stands for the program's own windows, which are not built yet: records what they are asked to show.
class TRecordingWindows : public IDocumentWindows
{
public:
    // Keeps the whole request, including its SaveProc, so a test can later save as an editor
    // would, without a window.
    void Show(const TRequest &ARequest) override { Shown.push_back(ARequest); }
    std::vector<TRequest> Shown;
};

// Registered as the describer of etDocument. The lower-case form goes inside sentences: id 1 gives
// "document #1", as in the caption text "You are editing the contents of document #1".
QString DocumentDescription(TDBC_Factory *, qint64 AEntityID, bool APartOfSentence, bool)
{
    return (APartOfSentence ? QStringLiteral("document #") : QStringLiteral("Document #")) + QString::number(AEntityID);
}

/// TT_DOCS, EE_EMAILS and TT_USERS with two users (1 without file associations, 2 who opens Word files
/// with the desktop's program), a workstation FA, a session of user 1 and an opener on it.
class OpenDocument : public DataCacheDatabase
{
protected:
    // Registers the controllers first, then creates tables and users, and only then connects the
    // workstation that works with them. The session and the opener come last because they are
    // built on the workstation.
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_TestDocuments>();
        TDBC_Factory::RegisterClass<TDBC_TestSyncedEmails>();
        TDBC_Factory::RegisterDescriptor(etDocument, &DocumentDescription);
        TestUsers::Set({{1, {QStringLiteral("Ann")}}, {2, {QStringLiteral("Bob")}}});
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base class only leaves that function, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tables are created over a connection of their own, which closes when SetUp ends; FA
        // does not exist yet.
        std::unique_ptr<TDbConnection> connection = OtherConnection();
        TDbSchemaConnection schema(*connection);
        for (const char *name : {"TT_DOCS", "EE_EMAILS", "TT_USERS"})
            schema.Execute(CreateTableStatement(TSchemaDialect::MySQL, *FindSchemaTable(QLatin1String(name)), 205));
        // The association mask gives the enumerator with number n the bit n - 1, so number 1 is
        // the value 1 and number 3 the value 4. User 2 gets just the Word bit, user 1 none.
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN, USER_FILE_ASSOCIATIONS) VALUES (1, 'Ann', 1, 1, 0, 'ann', 0), "
                            "(2, 'Bob', 1, 1, 0, 'bob', %1)")
                 .arg(qint64(1) << (int(TFileAssociation::MicrosoftWord) - 1)));
        FA = &NewWorkstation();
        FA->Connect();
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkAppSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(1);
        FOpener = std::make_unique<TDocumentOpener>(*FSession, *FA);
        // The launcher is replaced for the whole process, so the previous one is kept for TearDown
        // to put back.
        FPreviousLauncher = SetShellLauncher(FLauncher);
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of their making. The opener was built on the
        // session and the session on the framework object, so each goes before what it refers to;
        // the base class cleans up last.
        SetShellLauncher(FPreviousLauncher);
        FOpener.reset();
        FSession.reset();
        FFrameWork.reset();
        DataCacheDatabase::TearDown();
    }

    /// A TT_DOCS row; a null content for a null AContent.
    void StoreDocument(qint64 AID, const char *AContent, const QString &AFileName, const QString &AExtension)
    {
        // The id is filled in first, then the other three texts in a single pass, so a percent
        // sign with a digit in a content or name is not mistaken for a placeholder. The texts go
        // between quotes unchanged, so callers pass none that contain a single quote.
        Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_ID, DOC_BODY, DOC_FILENAME, DOC_EXTENSION) VALUES (%1, %2, '%3', "
                            "'%4')")
                 .arg(AID)
                 .arg(AContent ? QStringLiteral("'%1'").arg(QLatin1String(AContent)) : QStringLiteral("NULL"),
                     AFileName, AExtension));
    }
    QString StoredBody(qint64 AID) const
    {
        // Reads the table directly and not through the opener, so it shows what was really
        // written. A missing row gives an empty string.
        return QueryColumn(QStringLiteral("SELECT DOC_BODY FROM TT_DOCS WHERE DOC_ID=%1").arg(AID)).value(0);
    }
    TDBC_TestDocuments &Documents() const { return *FA->GetDBC<TDBC_TestDocuments>(); }
    static QString MessageOf(const std::function<void()> &AProc)
    {
        // An empty result means that nothing was raised. Exceptions of other types pass through
        // and fail the test.
        try {
            AProc();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    // Borrowed from the base class, which makes the workstation; the fixture never deletes it.
    TDBC_Factory *FA = nullptr;
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkAppSession> FSession;
    std::unique_ptr<TDocumentOpener> FOpener;
    std::shared_ptr<TRecordingLauncher> FLauncher = std::make_shared<TRecordingLauncher>();
    std::shared_ptr<TShellLauncher> FPreviousLauncher;
};

TEST_F(OpenDocument, ADocumentChangedInTheDesktopsProgramIsOfferedForUploadAndWrittenBack)
{
    // The upper-case extension is deliberate: the temporary file is expected to end in ".pdf".
    StoreDocument(5, "original", QStringLiteral("Report.PDF"), QStringLiteral(".PDF"));
    FOpener->OpenDocument(5, omShell);

    ASSERT_EQ(FLauncher->Opened().size(), 1);
    const QString path = FLauncher->Opened().value(0);
    EXPECT_TRUE(path.startsWith(FSession->TempFileManager().CurrentTempFolder())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QLatin1String(".pdf"))) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("original"));
    // The mask leaves out Qt's "User" bits (0x0700), which repeat the rights of the current user.
    // What remains covers owner, group and others, and must be exactly the owner's read and write
    // bits.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "readable and writable by its owner only, never executable";

    QStringList questions;
    FSession->TempFileManager().SetAskUploadProc([&questions](const QString &AQuestion) {
        questions << AQuestion;
        return 6; // Yes
    });
    // Changes within the first second after opening are the program's own loading; wait past it.
    RunEventLoopUntil([] { return false; }, 1200);
    // A separate shell process writes the file, as an outside program would. The path is passed as
    // $0 and not pasted into the command, so its characters need no quoting; execute waits until
    // the write is done.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("printf 'changed outside' > \"$0\""), path}),
        0);
    // The event loop has to keep running while the change is noticed, the question answered and
    // the content written back. The wait ends as soon as the new body is in the table, or fails
    // after 15 seconds.
    ASSERT_TRUE(RunEventLoopUntil([&] { return StoredBody(5) == QLatin1String("changed outside"); }, 15000))
        << questions.join('\n').toStdString();
    // A single write must lead to a single question and a single update.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(path)) << questions[0].toStdString();
    const std::vector<TDocumentUpdate> updates = Documents().Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].ExtraAction, "modified by an external application");
    EXPECT_EQ(updates[0].DocID, 5);
    EXPECT_TRUE(updates[0].FromFile);
    // The 15 bytes of "changed outside", taken from the file information and not from the body.
    EXPECT_EQ(updates[0].Size, 15);
}

TEST_F(OpenDocument, LaunchersReachTheDesktopOnlyAfterAConfirmation)
{
    // Each of the first three documents shows a different sign of a launcher: a script's first
    // line under a harmless extension, a desktop entry's header under ".TXT", and the extension
    // ".Desktop" around plain text. Document 4 has none of them and serves as the control.
    StoreDocument(1, "#!/bin/sh\nrm -rf ~\n", QStringLiteral("notes.txt"), QStringLiteral(".txt"));
    StoreDocument(2, "[Desktop Entry]\nExec=evil\n", QStringLiteral("notes.TXT"), QStringLiteral(".TXT"));
    StoreDocument(3, "plain text", QStringLiteral("start.desktop"), QStringLiteral(".Desktop"));
    StoreDocument(4, "plain text", QStringLiteral("notes.txt"), QStringLiteral(".txt"));

    for (qint64 id : {1, 2, 3})
        EXPECT_TRUE(
            MessageOf([&] { FOpener->OpenDocument(id, omShell); }).contains(QLatin1String("can run as a program")))
            << id;
    EXPECT_TRUE(FLauncher->Opened().isEmpty()) << "refused without a way to confirm";

    QStringList questions;
    // The confirmation captures answer by reference, so the test can change the reply without
    // installing a new procedure.
    bool answer = false;
    FOpener->SetConfirmProc([&](const QString &AQuestion) {
        questions << AQuestion;
        return answer;
    });
    // Declining raises EAbort, while having no way to confirm raised an ordinary message.
    EXPECT_THROW(FOpener->OpenDocument(3, omShell), EAbort);
    EXPECT_TRUE(FLauncher->Opened().isEmpty()) << "declined";
    answer = true;
    FOpener->OpenDocument(3, omShell);
    ASSERT_EQ(FLauncher->Opened().size(), 1);
    EXPECT_TRUE(FLauncher->Opened()[0].endsWith(QLatin1String(".desktop")));
    // Confirming lets the file reach the desktop but does not make it executable.
    EXPECT_FALSE(QFileInfo(FLauncher->Opened()[0]).isExecutable());
    // One question for the declined try and one for the accepted try: an answer is not remembered
    // for the same document. The three earlier refusals came before the procedure was set and
    // asked nothing.
    EXPECT_EQ(questions.size(), 2);

    FOpener->OpenDocument(4, omShell);
    EXPECT_EQ(questions.size(), 2) << "an ordinary document is not asked about";
    EXPECT_EQ(FLauncher->Opened().size(), 2);
}

TEST_F(OpenDocument, ExtensionsFromTheDatabaseStayInsideTheTemporaryFolder)
{
    // With its slashes kept, this extension would lead the path out of the folder. Without slashes
    // and outer blanks, and in lower case, it reads ".....outside.txt", which satisfies the ending
    // checked below.
    StoreDocument(1, "text", QStringLiteral("x"), QStringLiteral(" ./../../outside.TXT "));
    FOpener->OpenDocument(1, omShell);
    ASSERT_EQ(FLauncher->Opened().size(), 1);
    const QString path = FLauncher->Opened()[0];
    // absolutePath() has no slash at its end but the session's folder does, hence the added one.
    EXPECT_EQ(QFileInfo(path).absolutePath() + u'/', FSession->TempFileManager().CurrentTempFolder());
    EXPECT_TRUE(path.endsWith(QLatin1String("....outside.txt"))) << path.toStdString();
}

TEST_F(OpenDocument, TheRouteFollowsTheOpenMethodAndTheUsersFileAssociations)
{
    auto windows = std::make_shared<TRecordingWindows>();
    FOpener->SetDocumentWindows(windows);
    StoreDocument(1, "docx bytes", QStringLiteral("Letter.docx"), QStringLiteral(".docx"));
    StoreDocument(2, "pdf bytes", QStringLiteral("Scan.PDF"), QStringLiteral(".PDF"));
    StoreDocument(3, "zip bytes", QStringLiteral("Pack.zip"), QStringLiteral(".zip"));

    FOpener->OpenDocument(1, omDefault);
    ASSERT_EQ(windows->Shown.size(), 1u) << "user 1 has not given Word files to the desktop";
    EXPECT_EQ(windows->Shown[0].Kind, IDocumentWindows::dwkWord);
    EXPECT_EQ(windows->Shown[0].Caption, "Edit Letter.docx");
    EXPECT_EQ(windows->Shown[0].Description, "You are editing the contents of document #1");
    EXPECT_TRUE(bool(windows->Shown[0].SaveProc));
    // Only the user changes between the two calls, so the different route can come only from the
    // stored associations.
    FSession->SetCurrentUser(2);
    FOpener->OpenDocument(1, omDefault);
    EXPECT_EQ(windows->Shown.size(), 1u);
    EXPECT_EQ(FLauncher->Opened().size(), 1) << "user 2 opens Word files with the desktop's program";

    FOpener->OpenDocument(2, omBrindlecove);
    ASSERT_EQ(windows->Shown.size(), 2u);
    EXPECT_EQ(windows->Shown[1].Kind, IDocumentWindows::dwkPdf) << "upper-case extensions too";
    // A PDF is shown without a way to save, whereas the Word request above carried a SaveProc.
    EXPECT_FALSE(bool(windows->Shown[1].SaveProc));

    // Asking explicitly for the program's own windows does not fall back to the desktop when no
    // window fits the extension; it raises.
    EXPECT_EQ(MessageOf([&] { FOpener->OpenDocument(3, omBrindlecove); }),
        "Cannot open file with extension \".zip\" using Brindlecove.");
    FOpener->OpenDocument(3, omDefault);
    FOpener->OpenDocument(3, TDocumentOpenMethod(7));
    // One file from user 2's Word document and two from the calls just above.
    EXPECT_EQ(FLauncher->Opened().size(), 3) << "no file-association kind, and unknown methods: the desktop";
    EXPECT_EQ(windows->Shown.size(), 2u);

    // Without the program's windows the desktop shows what they would.
    FOpener->SetDocumentWindows(nullptr);
    FOpener->OpenDocument(2, omBrindlecove);
    EXPECT_EQ(FLauncher->Opened().size(), 4);
}

TEST_F(OpenDocument, AnEditorsSaveStoresItsContentAndAnEmptyOneNothing)
{
    auto windows = std::make_shared<TRecordingWindows>();
    FOpener->SetDocumentWindows(windows);
    StoreDocument(8, "old", QStringLiteral("a.txt"), QStringLiteral(".txt"));
    FOpener->OpenDocument(8, omBrindlecove);
    ASSERT_EQ(windows->Shown.size(), 1u);
    // A copy of the procedure the opener handed over; calling it does what saving in an editor
    // window would do.
    const IDocumentWindows::TSaveProc save = windows->Shown[0].SaveProc;
    // A null content is refused with false and without an exception, and the stored body stays as
    // it was.
    EXPECT_FALSE(save(Variant::Null()));
    EXPECT_EQ(StoredBody(8), "old");
    EXPECT_TRUE(save(Variant(QByteArray("new text"))));
    EXPECT_EQ(StoredBody(8), "new text");
    // Two saves but one update: the null content never reached the documents controller.
    ASSERT_EQ(Documents().Updates().size(), 1u);
    EXPECT_EQ(Documents().Updates()[0].ExtraAction, "modified by Brindlecove application");
    EXPECT_FALSE(Documents().Updates()[0].FromFile);
}

TEST_F(OpenDocument, MissingEmptyAndDuplicateDocumentsRaiseTheirMessages)
{
    // The row exists but its body is NULL, which is a different case from the missing id 99. The
    // two routes report it with different messages.
    StoreDocument(1, nullptr, QStringLiteral("a.txt"), QStringLiteral(".txt"));
    EXPECT_EQ(MessageOf([&] { FOpener->OpenDocument(1, omBrindlecove); }),
        "Cannot open the document: there is no content inside the document");
    EXPECT_EQ(MessageOf([&] { FOpener->OpenDocument(1, omShell); }), "This document is empty and cannot be opened.");
    EXPECT_EQ(MessageOf([&] { FOpener->OpenDocument(99, omShell); }), "Document not found for DocumentID=99");

    // Tables of old databases carry no primary key; the second row is the fault the message reports.
    Exec(QStringLiteral("ALTER TABLE TT_DOCS DROP PRIMARY KEY, ADD KEY (DOC_ID)"));
    StoreDocument(2, "first", QStringLiteral("b.txt"), QStringLiteral(".txt"));
    StoreDocument(2, "second", QStringLiteral("b.txt"), QStringLiteral(".txt"));
    // The second row is noticed only after the first has been handed to the launcher, so this
    // exception does not mean that nothing was opened.
    EXPECT_EQ(MessageOf([&] { FOpener->OpenDocument(2, omShell); }), "Multiple documents found for DocumentID=2");
    EXPECT_EQ(FLauncher->Opened().size(), 1) << "the first row was opened before";
}

TEST_F(OpenDocument, StoredEmailsAreWrittenOutAsPlainEmlFiles)
{
    // The line ends are CR LF, and the comparison below is by bytes, so a conversion of line ends
    // on the way would fail the test.
    const QByteArray eml("From: a@example.com\r\nSubject: Hi\r\n\r\nBody\r\n");
    Variant zipped;
    SaveBlobVariantToBlobVariantZipped(Variant(eml), zipped);
    // Hex literals carry the bytes through the SQL text unchanged. Row 1 holds the compressed form
    // with its flag set, row 2 the same mail uncompressed with the flag clear, and row 3 no body.
    Exec(QStringLiteral("INSERT INTO EE_EMAILS (EE_ID, EE_BODY, EE_BODY_ZIPPED) VALUES (1, X'%1', 1), (2, X'%2', 0), "
                        "(3, NULL, 0)")
             .arg(QString::fromLatin1(zipped.ToByteArray().toHex()), QString::fromLatin1(eml.toHex())));
    for (qint64 id : {1, 2}) {
        const QString path = FOpener->DownloadTempEmail(id);
        EXPECT_TRUE(path.endsWith(QLatin1String(".eml")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Both rows must give the same bytes, so the compressed one is unpacked and the plain one
        // left alone.
        EXPECT_EQ(file.readAll(), eml) << id;
    }
    EXPECT_EQ(MessageOf([&] { FOpener->DownloadTempEmail(3); }), "The email is not saved in the database");
}

} // namespace
