/*
 * Checks the exchange of registry keys with .reg text files in both directions: the exact bytes of
 * an export, a round trip, a merge of hand-written text, refusal of defective input, and
 * all-or-nothing changes across two roots. The tests fill the registry through TRegistry, export a
 * file or write one with WriteRegFile, import it, and then compare read values, loaded trees or
 * the raw bytes of the store. The fixture gives each test a fresh folder, so no test sees what
 * another one stored.
 */
#include "platform/registry/tests/RegistryFixture.h"

#include <QFileInfo>
#include <gmock/gmock.h>

using namespace bcv;
using namespace bcv::test;
using ::testing::HasSubstr;

namespace {

const QString Product = QStringLiteral("Software\\Brindlecove");
const QString Office = QStringLiteral("Software\\Brindlecove\\Office");

class RegFileTest : public RegistryFixture
{
protected:
    QString RegFile() const { return FDir.path() + QStringLiteral("/Brindlecove Connections.reg"); }

    void WriteRegFile(const QByteArray &bytes) const
    {
        // The file is closed when the object goes out of scope, so the bytes are written before
        // the caller imports them. A failed ASSERT leaves only this helper, not the calling test.
        QFile file(RegFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray Utf16(const QString &text)
    {
        // The bytes FF FE mark little-endian UTF-16; the text follows as its units lie in memory,
        // two bytes each, so "H" becomes 48 00 on a little-endian machine. The explicit length
        // keeps zero characters.
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
};

// The values go in unsorted and must come out by folded name, with the nameless default value,
// written as "@", first.
TEST_F(RegFileTest, ExportWritesTheRegistryEditorTextInUtf16WithWrappedHexLines)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Product, true));
    reg.WriteString(QStringLiteral("DefaultConnection"), QStringLiteral("Office"));
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("A\"b\\c"));
    reg.WriteInteger(QStringLiteral("DBDriver"), 1);
    // -2 as an unsigned 32-bit number is fffffffe, the form expected in the file.
    reg.WriteInteger(QStringLiteral("Neg"), -2);
    reg.WriteString(QString(), QStringLiteral("d"));
    ASSERT_TRUE(reg.OpenKey(Office + QStringLiteral("\\EmailSettings"), true));
    // Thirty bytes, 00 to 1d, are expected on two lines: the first takes 22 of them, which with
    // the 11 characters before them and the closing backslash makes 78 characters, and the other 8
    // follow after two spaces.
    QByteArray blob;
    for (char i = 0; i < 30; ++i)
        blob.append(i);
    reg.WriteBinaryData(QStringLiteral("Blob"), blob);

    // The lower-case path must find the key, while the export shows the names as they were
    // created.
    reg.ExportKey(QStringLiteral("software\\brindlecove"), RegFile());
    const QString expected
        = QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Brindlecove]\r\n"
                         "\"DefaultConnection\"=\"Office\"\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Brindlecove\\Office]\r\n"
                         "@=\"d\"\r\n"
                         "\"DBDriver\"=dword:00000001\r\n"
                         "\"Neg\"=dword:fffffffe\r\n"
                         "\"UserLogin\"=\"A\\\"b\\\\c\"\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Brindlecove\\Office\\EmailSettings]\r\n"
                         "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
                         "  16,17,18,19,1a,1b,1c,1d\r\n"
                         "\r\n");
    QFile file(RegFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Utf16(expected));
    // Each hex digit of the mask holds the read, write and execute bits of one class; owner and
    // current user may read and write, and any bit for group or others fails the test.
    EXPECT_EQ(QFileInfo(RegFile()).permissions() & 0x7777,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_THROW(reg.ExportKey(Product + QStringLiteral("\\Nothing"), RegFile()), ERegistryException);
}

// Names and texts with quotes, backslashes, line breaks, a trailing zero character and non-ASCII
// letters must survive, as must empty data, the smallest integer and a hex value of 200 bytes.
TEST_F(RegFileTest, ExportedKeysImportIntoAnEmptyRegistryUnchanged)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteString(QStringLiteral("Quotes \"and\" \\ [brackets]"), QStringLiteral("\"\\\\server\\share\" ✓ Zoë"));
    reg.WriteString(QStringLiteral("Lines"), QStringLiteral("first\r\nsecond\n"));
    reg.WriteString(QStringLiteral("Zero"), QStringLiteral("a") + QChar(0));
    reg.WriteString(QStringLiteral("Empty"), QString());
    reg.WriteInteger(QStringLiteral("Min"), std::numeric_limits<qint32>::min());
    reg.WriteBinaryData(QStringLiteral("NoBytes"), QByteArray());
    reg.WriteBinaryData(QStringLiteral("Long"), QByteArray(200, '\xAB'));
    ASSERT_TRUE(reg.OpenKey(Office + QStringLiteral("\\EmailSettings\\o'neil+x@example.com\\EmailAccount"), true));
    reg.WriteInteger(QStringLiteral("PortSMTP"), 465);
    // The key line for this name ends in "][]", so the reader has to take the last bracket as the
    // end, not the first.
    ASSERT_TRUE(reg.OpenKey(Office + QStringLiteral("\\Empty key ]["), true));
    // Every key of this root lies on the path to Product or below it, so exporting Product alone
    // is enough for the comparison of whole trees.
    const TRegNode before = TRegistryStore::Load(TRegRoot::HKEY_CURRENT_USER);

    reg.ExportKey(Product, RegFile());
    // The new folder holds no registry yet, so what is loaded afterwards can come only from the
    // imported file.
    TRegistry::SetStorageFolder(FDir.path() + QStringLiteral("/other"));
    TRegistry::ImportRegFile(RegFile());
    EXPECT_EQ(TRegistryStore::Load(TRegRoot::HKEY_CURRENT_USER), before);
}

TEST_F(RegFileTest, ImportMergesAHandWrittenFileIntoTheRootsItNames)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteString(QStringLiteral("Keep"), QStringLiteral("k"));
    reg.WriteString(QStringLiteral("Old"), QStringLiteral("o"));
    ASSERT_TRUE(reg.OpenKey(Product + QStringLiteral("\\Gone\\Below"), true));

    // UTF-8 with its byte order mark and bare LF line ends, in contrast to the UTF-16 that an
    // export writes. hex(4) is a little-endian integer: d1,01,00,00 is 0x1d1, or 465. hex(1) is
    // UTF-16 text whose final zero unit is dropped, giving "Hi". "=-" deletes a value and "[-" a
    // key with all below it.
    WriteRegFile("\xEF\xBB\xBF"
                 "Windows Registry Editor Version 5.00\n"
                 "\n"
                 "; a comment\n"
                 "[HKEY_CURRENT_USER\\Software\\Brindlecove\\OFFICE]\n"
                 "\"UserLogin\" = \"new\"\n"
                 "\"Port\"=hex(4):d1,01,00,00\n"
                 "\"Text\"=hex(1):48,00,69,00,00,00\n"
                 "\"Bin\"=hex(3):01,\\\n"
                 "    02\n"
                 "\"Dw\"=DWORD:0000001F\n"
                 "\"Old\"=-\n"
                 "\n"
                 "[-HKEY_CURRENT_USER\\Software\\Brindlecove\\Gone]\n"
                 "[HKEY_CLASSES_ROOT\\bcx]\n"
                 "@=\"URL:bcx Protocol\"\n"
                 "\"URL Protocol\"=\"\"\n");
    TRegistry::ImportRegFile(RegFile());

    ASSERT_TRUE(reg.OpenKeyReadOnly(Office));
    // The heading spelled OFFICE merges into the existing key and must not change its spelling.
    EXPECT_EQ(reg.CurrentPath(), Office);
    EXPECT_EQ(reg.GetValueNames(),
        (QStringList {QStringLiteral("Bin"), QStringLiteral("Dw"), QStringLiteral("Keep"), QStringLiteral("Port"),
            QStringLiteral("Text"), QStringLiteral("UserLogin")}));
    EXPECT_EQ(reg.ReadString(QStringLiteral("UserLogin")), QStringLiteral("new"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Port")), 465);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Text")), QStringLiteral("Hi"));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin")), QByteArray("\x01\x02"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Dw")), 31);
    EXPECT_FALSE(reg.KeyExists(Product + QStringLiteral("\\Gone")));
    TRegistry classes(TRegRoot::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(classes.OpenKeyReadOnly(QStringLiteral("bcx")));
    EXPECT_EQ(classes.ReadString(QString()), QStringLiteral("URL:bcx Protocol"));
    EXPECT_TRUE(classes.ValueExists(QStringLiteral("URL Protocol")));
}

TEST_F(RegFileTest, ADefectiveFileIsRefusedWithItsLineAndChangesNothing)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("old"));
    const QByteArray stored = UserFileBytes();

    // These three lines are valid and touch both roots; they stand before most of the defects to
    // show that nothing read earlier is applied.
    const QString good = QStringLiteral("[HKEY_CURRENT_USER\\Software\\Brindlecove\\Office]\r\n"
                                        "\"UserLogin\"=\"changed\"\r\n"
                                        "[HKEY_CLASSES_ROOT\\bcx]\r\n");
    const struct {
        QString Body;
        const char *Message;
    } cases[] = {
        {QStringLiteral("\"a\"=\"b\""), "line 3: a value stands outside a key"},
        {QStringLiteral("[-HKEY_CURRENT_USER\\A]\r\n\"a\"=\"b\""), "line 4: a value stands outside a key"},
        {good + QStringLiteral("[HKEY_NOWHERE\\A]"), "line 6: \"HKEY_NOWHERE\" is not a root key"},
        {good + QStringLiteral("[HKEY_CURRENT_USER\\A"), "line 6: a key line must end with \"]\""},
        {good + QStringLiteral("[HKEY_CURRENT_USER\\A\\\\B]"), "line 6: the key path holds an empty key name."},
        {good + QStringLiteral("[-HKEY_CURRENT_USER]"), "line 6: a root key cannot be deleted"},
        {good + QStringLiteral("junk"), "line 6: expected a key in brackets or a value"},
        {good + QStringLiteral("\"a\"\"b\""), "line 6: expected \"=\" after the value name"},
        {good + QStringLiteral("\"a\"=\"unclosed"), "line 6: a quoted text is not closed"},
        {good + QStringLiteral("\"a\"=\"x\\y\""), "line 6: a backslash in a quoted text"},
        {good + QStringLiteral("\"a\"=\"x\" y"), "line 6: unexpected text after the quoted value"},
        {good + QStringLiteral("\"a\"=dword:123456789"), "line 6: \"123456789\" is not a dword"},
        {good + QStringLiteral("\"a\"=dword:0x12"), "line 6: \"0x12\" is not a dword"},
        {good + QStringLiteral("\"a\"=hex:01,\\\r\n  0g"), "line 6: \"0g\" is not a byte"},
        {good + QStringLiteral("\"a\"=hex(4):01,02"), "line 6: a hex(4) value must have 4 bytes"},
        {good + QStringLiteral("\"a\"=hex(1):41"), "line 6: a hex(1) value must have an even number"},
        {good + QStringLiteral("\"a\"=hex(2):41,00,00,00"), "line 6: values of type hex(2) are not supported"},
        {good + QStringLiteral("\"a\"=qword:1"), "line 6: the value's data is not a quoted text"},
    };
    for (const auto &c : cases) {
        WriteRegFile(Utf16(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + c.Body));
        try {
            TRegistry::ImportRegFile(RegFile());
            ADD_FAILURE() << "no error for " << c.Body.toStdString();
        } catch (const ERegistryException &e) {
            EXPECT_THAT(e.Message().toStdString(), HasSubstr(c.Message));
            EXPECT_THAT(e.Message().toStdString(), HasSubstr("Brindlecove Connections.reg\" cannot be imported"));
        }
        EXPECT_EQ(UserFileBytes(), stored) << c.Message;
        EXPECT_FALSE(TRegistry(TRegRoot::HKEY_CLASSES_ROOT).KeyExists(QStringLiteral("bcx"))) << c.Message;
    }

    // These files are refused as a whole: one with a different heading, an empty one, and one with
    // the lone surrogate D800, which is not valid UTF-16. The length 4 is needed because the bytes
    // hold a zero that would otherwise end the string.
    for (const QByteArray &notRegistry :
        {QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"), QByteArray(), QByteArray("\xFF\xFE\x00\xD8", 4)}) {
        WriteRegFile(notRegistry);
        try {
            TRegistry::ImportRegFile(RegFile());
            ADD_FAILURE() << "no error for " << notRegistry.toStdString();
        } catch (const ERegistryException &e) {
            EXPECT_THAT(e.Message().toStdString(),
                HasSubstr("it is not a text of the form \"Windows Registry Editor Version 5.00\""));
        }
    }
    EXPECT_THROW(TRegistry::ImportRegFile(FDir.path() + QStringLiteral("/missing.reg")), ERegistryException);
}

// Two roots in one file: a damaged store of either, or a failed replacement, leaves both unchanged.
TEST_F(RegFileTest, AnImportChangesAllItsRootsOrNone)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("old"));
    TRegistry classes(TRegRoot::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(classes.OpenKey(QStringLiteral("bcx"), true));
    classes.WriteString(QString(), QStringLiteral("old"));
    const QString classesFile = TRegistryStore::FileName(TRegRoot::HKEY_CLASSES_ROOT);
    const auto bytesOf = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray userBefore = UserFileBytes();
    const QByteArray classesBefore = bytesOf(classesFile);
    WriteRegFile(
        Utf16(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CLASSES_ROOT\\bcx]\r\n@=\"new\"\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Brindlecove\\Office]\r\n\"UserLogin\"=\"new\"\r\n")));

    const auto expectUnchanged = [&](const char *what) {
        EXPECT_EQ(UserFileBytes(), userBefore) << what;
        EXPECT_EQ(bytesOf(classesFile), classesBefore) << what;
    };
    for (const QString &damaged : {classesFile, UserFile()}) {
        // Each store is damaged in turn. "[1, 2]" is well-formed JSON but no object, so
        // ParseRegTree refuses it.
        const QByteArray good = bytesOf(damaged);
        {
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[1, 2]");
        }
        EXPECT_THROW(TRegistry::ImportRegFile(RegFile()), ERegistryException);
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(good);
        // Closed by hand because expectUnchanged reads the file while this object still lives.
        file.close();
        expectUnchanged(damaged == UserFile() ? "damaged user root" : "damaged classes root");
    }

    // The second file cannot be replaced (a folder took its name): the first gets its old content back.
    const QString blocker = UserFile();
    // The swap happens while the import runs, and a rename cannot put a file in the place of a
    // folder. The ASSERTs inside leave only the lambda, not the test.
    TRegistryStore::SetBeforeReplaceHook([&] {
        ASSERT_TRUE(QFile::rename(blocker, blocker + QStringLiteral(".saved")));
        ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));
    });
    EXPECT_THROW(TRegistry::ImportRegFile(RegFile()), ERegistryException);
    // The hook is static state and would otherwise stay set for the later import and other tests.
    TRegistryStore::SetBeforeReplaceHook({});
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    ASSERT_TRUE(QFile::rename(blocker + QStringLiteral(".saved"), blocker));
    expectUnchanged("failed replacement");
    EXPECT_TRUE(TempFiles().isEmpty());

    // The same file now imports, which shows that the earlier failures came from the stores and
    // not from its text.
    TRegistry::ImportRegFile(RegFile());
    ASSERT_TRUE(classes.OpenKeyReadOnly(QStringLiteral("bcx")));
    EXPECT_EQ(classes.ReadString(QString()), QStringLiteral("new"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(Office));
    EXPECT_EQ(reg.ReadString(QStringLiteral("UserLogin")), QStringLiteral("new"));
}

} // namespace
