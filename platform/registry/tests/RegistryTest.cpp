/*
 * Drives the JSON-backed registry through its public class as settings code would: OpenKey makes a
 * key current, value calls then act on that key, and the outcome is checked through another
 * object, the loaded node tree or the bytes on disk. Registry objects meet in one file below the
 * fixture's folder, so a scenario with two writers needs only two objects in one process. The
 * later tests prepare that folder by hand, with damaged files, links or loose permissions, before
 * they open a key, and they rely on POSIX modes and symbolic links.
 */
#include "platform/registry/tests/RegistryFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace bcv;
using namespace bcv::test;
using ::testing::HasSubstr;

namespace {

const QString Product = QStringLiteral("Software\\Brindlecove");
const QString Office = QStringLiteral("Software\\Brindlecove\\Office");

class RegistryTest : public RegistryFixture
{
};

TEST_F(RegistryTest, TypedValuesSurviveInAFileOfMode0600WithNamesEscaped)
{
    // Only the backslashes split this path. The part between EmailSettings and EmailAccount is a
    // single key name holding quotes, slashes and "..": unescaped quotes would break a JSON
    // string, and the slashes would be separators if the name ever became a file name.
    const QString mailKey = Office + QStringLiteral("\\EmailSettings\\\"o'neil\"/../x@example.com\\EmailAccount");
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty. The byte 0xFF cannot occur in UTF-8, so the blob would not survive being stored as
    // plain text.
    const QByteArray bytes("\x00\x01\xFF\x7F", 4);
    {
        // The writer is destroyed at the end of this block, so the reads below go through an
        // object that never saw the values.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(mailKey, true));
        reg.WriteString(QStringLiteral("FromAddress"), QStringLiteral("Zoë \"Z\" <z@example.com>\\ ✓"));
        // A null name addresses the unnamed default value of the key, which lives beside the named
        // ones.
        reg.WriteString(QString(), QStringLiteral("default value"));
        reg.WriteInteger(QStringLiteral("PortSMTP"), -465);
        reg.WriteBinaryData(QStringLiteral("Blob"), bytes);
        reg.WriteBinaryData(QStringLiteral("Empty"), QByteArray());
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(mailKey));
    EXPECT_EQ(reg.ReadString(QStringLiteral("FromAddress")), QStringLiteral("Zoë \"Z\" <z@example.com>\\ ✓"));
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("default value"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PortSMTP")), -465);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Blob")), bytes);
    EXPECT_TRUE(reg.ReadBinaryData(QStringLiteral("Empty")).isEmpty());
    EXPECT_EQ(reg.GetDataType(QStringLiteral("PortSMTP")), TRegDataType::rdInteger);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Blob")), TRegDataType::rdBinary);

    // Qt keeps one hex digit of permission bits for each of owner, current user, group and others,
    // and the mask keeps all four. Mode 0600 gives read and write twice, as owner and as current
    // user, because the test owns the file; any group or other bit fails the comparison.
    EXPECT_EQ(QFileInfo(UserFile()).permissions() & 0x7777,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Key names live inside the one file, never as folders or files of their own.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList {QStringLiteral("registry-HKEY_CURRENT_USER.json"),
            QStringLiteral("registry-HKEY_CURRENT_USER.json.lock")}));
    // Pins the format number written today. Raising it matters to older programs, since a file
    // with a higher number than the reader knows is refused.
    EXPECT_THAT(UserFileBytes().toStdString(), HasSubstr("\"version\": 1"));
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("a"));
    // Names that differ only in case mean one value: this write replaces "a" by "b", yet the
    // listed name stays UserLogin as first written.
    reg.WriteString(QStringLiteral("USERLOGIN"), QStringLiteral("b"));

    // The leading and the trailing backslash are ignored, and CurrentPath returns the stored
    // spelling, not the one typed here.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\software\\BRINDLECOVE\\office\\"), true));
    EXPECT_EQ(reg.CurrentPath(), Office);
    EXPECT_EQ(reg.GetValueNames(), QStringList {QStringLiteral("UserLogin")});
    EXPECT_EQ(reg.ReadString(QStringLiteral("userlogin")), QStringLiteral("b"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(Product));
    EXPECT_EQ(reg.GetKeyNames(), QStringList {QStringLiteral("Office")});
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("SOFTWARE\\brindlecove\\OFFICE")));
}

TEST_F(RegistryTest, SubKeysEnumerateByNameWhateverTheOrderOfCreation)
{
    TRegistry reg;
    for (const char *name : {"gamma", "Alpha", "delta", "Beta", "alpha2"})
        ASSERT_TRUE(reg.OpenKey(Product + QLatin1Char('\\') + QLatin1String(name), true));
    // The order ignores case. A plain comparison of character codes would put capitals first and
    // give Alpha, Beta, alpha2, delta, gamma.
    const QStringList expected {QStringLiteral("Alpha"), QStringLiteral("alpha2"), QStringLiteral("Beta"),
        QStringLiteral("delta"), QStringLiteral("gamma")};
    ASSERT_TRUE(reg.OpenKeyReadOnly(Product));
    EXPECT_EQ(reg.GetKeyNames(), expected);
    EXPECT_TRUE(reg.HasSubKeys());
    ASSERT_TRUE(reg.OpenKeyReadOnly(Product + QStringLiteral("\\Beta")));
    EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(RegistryTest, ReadsAndWritesThatCannotBeServedThrowClearErrors)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteInteger(QStringLiteral("DBDriver"), 1);
    reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("x"));

    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString()); // a missing string reads as empty
    // Each case holds a call that must throw, a part of its message and its error code: ENOENT for
    // a missing value, EINVAL for a value of another type, 0 for a malformed path. The lambdas
    // capture reg by reference and run only in the loop below, against the key opened above.
    struct Case {
        std::function<void()> Run;
        const char *Message;
        int Code;
    };
    const Case cases[] = {
        {[&] { reg.ReadInteger(QStringLiteral("DomainAuthentication")); },
            "The registry value \"DomainAuthentication\" does not exist in key "
            "\"HKEY_CURRENT_USER\\Software\\Brindlecove\\Office\".",
            ENOENT},
        {[&] { reg.ReadBinaryData(QStringLiteral("Missing")); }, "does not exist", ENOENT},
        {[&] { reg.GetDataType(QStringLiteral("Missing")); }, "does not exist", ENOENT},
        {[&] { reg.ReadString(QStringLiteral("DBDriver")); }, "\"DBDriver\" in key", EINVAL},
        {[&] { reg.ReadInteger(QStringLiteral("UserLogin")); }, "is not integer but string", EINVAL},
        {[&] { reg.OpenKey(QStringLiteral("Software\\\\Brindlecove"), true); }, "holds an empty key name", 0},
    };
    for (const Case &c : cases) {
        try {
            c.Run();
            // Records the miss without leaving the loop, so one run reports every case that fails
            // to throw.
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const ERegistryException &e) {
            EXPECT_THAT(e.Message().toStdString(), HasSubstr(c.Message));
            EXPECT_EQ(e.ErrorCode(), c.Code) << c.Message;
        }
    }

    EXPECT_FALSE(reg.OpenKey(Office + QStringLiteral("\\Nothing"), false));
    // A failed open does not fall back to Office, which was open earlier. Code that ignores the
    // false result therefore gets an exception from its next read instead of values from the wrong
    // key.
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_FALSE(reg.KeyExists(Office + QStringLiteral("\\Nothing")));
    EXPECT_THROW(reg.ReadString(QStringLiteral("UserLogin")), ERegistryException); // no key open
    ASSERT_TRUE(reg.OpenKeyReadOnly(Office));
    // The right to write depends on how the key was opened, not on the object: the same reg wrote
    // this value after OpenKey. The refused write must leave the old "x" in place.
    EXPECT_THROW(reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("y")), ERegistryException);
    EXPECT_EQ(reg.ReadString(QStringLiteral("UserLogin")), QStringLiteral("x"));
}

TEST_F(RegistryTest, CopyKeyCopiesTheWholeTreeOnlyOntoAFreeName)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office + QStringLiteral("\\EmailSettings\\a@example.com\\EmailAccount"), true));
    reg.WriteInteger(QStringLiteral("PortPOP"), 995);
    ASSERT_TRUE(reg.OpenKey(Office, true));
    reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("u"));
    ASSERT_TRUE(reg.OpenKey(Product + QStringLiteral("\\Home"), true));
    reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("home"));
    // Copied by value, so the tree as it was before the copies stays available for comparison
    // after Office has been moved away.
    const TRegNode office = *TRegistryStore::Load(TRegRoot::HKEY_CURRENT_USER).FindKey(SplitRegPath(Office));

    // Onto an existing name (also one differing only in case) and from a missing key: nothing happens.
    EXPECT_FALSE(reg.CopyKey(Office, Product + QStringLiteral("\\HOME"), true));
    // The source and the target are the same key in another case. A move that missed this could
    // delete the key it had just written.
    EXPECT_FALSE(reg.CopyKey(Office, QStringLiteral("software\\brindlecove\\OFFICE"), true));
    EXPECT_FALSE(reg.CopyKey(Product + QStringLiteral("\\Nothing"), Product + QStringLiteral("\\New"), false));
    // Home is still the current key, so this reads the target of the first refused move and shows
    // that it was not overwritten.
    EXPECT_EQ(reg.ReadString(QStringLiteral("UserLogin")), QStringLiteral("home"));
    // A copy into its own subtree is an error and throws, unlike a taken target or a missing
    // source, which only return false.
    EXPECT_THROW(reg.CopyKey(Office, Office + QStringLiteral("\\Inner"), false), ERegistryException);

    ASSERT_TRUE(reg.CopyKey(Office, Product + QStringLiteral("\\Copy"), false));
    // The last argument true makes this a move: Office is gone afterwards, while the copy with
    // false left it in place. The parent key Other does not exist yet and is created on the way.
    ASSERT_TRUE(reg.CopyKey(Office, QStringLiteral("Software\\Other\\Moved"), true));
    const TRegNode stored = TRegistryStore::Load(TRegRoot::HKEY_CURRENT_USER);
    EXPECT_EQ(stored.FindKey(SplitRegPath(Office)), nullptr);
    for (const char *copy : {"Software\\Brindlecove\\Copy", "Software\\Other\\Moved"}) {
        const TRegNode *node = stored.FindKey(SplitRegPath(QLatin1String(copy)));
        ASSERT_NE(node, nullptr);
        // The copies carry the names Copy and Moved, so the expected tree takes over the name of
        // its top key first. Everything below it, subkeys and values alike, has to match Office.
        TRegNode renamed = office;
        renamed.Rename(node->Name());
        EXPECT_EQ(*node, renamed) << copy;
    }
}

TEST_F(RegistryTest, DeleteKeyRemovesTheSubTreeAndClosesAKeyInside)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Office + QStringLiteral("\\FileDialogs\\Invoices"), true));
    reg.WriteString(QStringLiteral("Path"), QStringLiteral("/tmp"));
    ASSERT_TRUE(reg.OpenKey(Product + QStringLiteral("\\Home"), true));

    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("SOFTWARE\\brindlecove\\office")));
    EXPECT_TRUE(reg.HasCurrentKey()); // Home is outside the deleted tree
    EXPECT_FALSE(reg.KeyExists(Office + QStringLiteral("\\FileDialogs")));
    // The key is already gone; deleting a missing key returns false and does not throw.
    EXPECT_FALSE(reg.DeleteKey(Office));
    // Home, the current key, lies below Product, so this deletion closes it. The parent key
    // Software stays.
    EXPECT_TRUE(reg.DeleteKey(Product));
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software")));
    // A lone backslash names the root itself, and deleting that is refused with an exception.
    EXPECT_THROW(reg.DeleteKey(QStringLiteral("\\")), ERegistryException);
}

TEST_F(RegistryTest, ChangesOfAnotherWriterMadeWhileAKeyIsOpenAreKept)
{
    TRegistry first;
    TRegistry second;
    ASSERT_TRUE(first.OpenKey(Office, true));
    // Opens without permission to create, which succeeds only because the open by first has
    // already stored the key.
    ASSERT_TRUE(second.OpenKey(Office, false));
    second.WriteString(QStringLiteral("UserLogin"), QStringLiteral("second"));
    // If first wrote back the state it saw when it opened the key, the UserLogin written by second
    // in between would be lost here.
    first.WriteString(QStringLiteral("UserPassword"), QStringLiteral("first"));
    EXPECT_EQ(first.ReadString(QStringLiteral("UserLogin")), QStringLiteral("second"));

    TRegistry check;
    ASSERT_TRUE(check.OpenKeyReadOnly(Office));
    EXPECT_EQ(check.GetValueNames(), (QStringList {QStringLiteral("UserLogin"), QStringLiteral("UserPassword")}));

    // A write never brings back a key another writer deleted.
    ASSERT_TRUE(check.DeleteKey(Office));
    // This object opened Office with creation allowed, but that applies to the open alone: the
    // later write fails instead of making the key again.
    EXPECT_THROW(first.WriteInteger(QStringLiteral("DBDriver"), 1), ERegistryException);
    EXPECT_FALSE(check.KeyExists(Office));
}

TEST_F(RegistryTest, ADamagedOrNewerFileIsReportedAndNeverOverwritten)
{
    // The contents go from text that is not complete JSON, through valid JSON of the wrong shape,
    // to single bad entries. "A" and "a" clash because names ignore case, 4294967296 is 2^32 and
    // so one more than 32 bits can hold, and "0g" has an even length but contains a character that
    // is no hex digit.
    const struct {
        const char *Content;
        const char *Message;
    } cases[] = {
        {"{\"format\": \"Brindlecove regis", "is damaged"},
        {"", "is damaged"},
        {"[1, 2]", "is damaged (not a registry file)"},
        {R"({"format": "Brindlecove registry", "version": 2, "root": "HKEY_CURRENT_USER", "values": [], "keys": []})",
            "was written by a newer version of Brindlecove (format 2)"},
        {R"({"format": "Brindlecove registry", "version": 1, "root": "HKEY_USERS", "values": [], "keys": []})",
            "holds the root \"HKEY_USERS\""},
        {R"({"format": "Brindlecove registry", "version": 1, "root": "HKEY_CURRENT_USER", "values": [],
             "keys": [{"name": "A", "values": [], "keys": []}, {"name": "a", "values": [], "keys": []}]})",
            "key \"HKEY_CURRENT_USER\\a\" appears twice"},
        {R"({"format": "Brindlecove registry", "version": 1, "root": "HKEY_CURRENT_USER", "keys": [],
             "values": [{"name": "N", "type": "integer", "data": 4294967296}]})",
            "value \"N\" of \"HKEY_CURRENT_USER\" has invalid data"},
        {R"({"format": "Brindlecove registry", "version": 1, "root": "HKEY_CURRENT_USER", "keys": [],
             "values": [{"name": "N", "type": "binary", "data": "0g"}]})",
            "has invalid data"},
        {R"({"format": "Brindlecove registry", "version": 1, "root": "HKEY_CURRENT_USER", "keys": [],
             "values": [{"name": "N", "type": "qword", "data": 1}]})",
            "unknown type \"qword\""},
    };
    for (const auto &c : cases) {
        // QFile creates a file but not its folder, so the folder has to exist before the open.
        ASSERT_TRUE(QDir().mkpath(Folder()));
        QFile file(UserFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Content);
        file.close();
        TRegistry reg;
        try {
            // Opened with creation allowed, since this is the call that would write a fresh file
            // if the damaged one were taken for an empty registry.
            reg.OpenKey(Office, true);
            ADD_FAILURE() << "no error for " << c.Content;
        } catch (const ERegistryException &e) {
            EXPECT_THAT(e.Message().toStdString(), HasSubstr(c.Message)) << c.Content;
            // The message must also name the file, so that a user can find what to restore or
            // remove.
            EXPECT_THAT(e.Message().toStdString(), HasSubstr(UserFile().toStdString()));
        }
        // The bytes must be exactly those written above, which keeps the content available for
        // recovery.
        EXPECT_EQ(UserFileBytes(), QByteArray(c.Content));
    }
}

// A link planted under any name the store writes or locks is never followed.
TEST_F(RegistryTest, PlantedLinksInTheFolderAreNeverFollowed)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QString victim = FDir.path() + QStringLiteral("/victim");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched");
    }
    // The write must still succeed with these names taken, so the store has to get past them
    // without writing through them.
    for (const char *suffix : {".tmp", ".tmp-AAAAAA"})
        ASSERT_TRUE(QFile::link(victim, UserFile() + QLatin1String(suffix)));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Office, true));
        reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("me"));
    }
    TRegistry check;
    ASSERT_TRUE(check.OpenKeyReadOnly(Office));
    EXPECT_EQ(check.ReadString(QStringLiteral("UserLogin")), QStringLiteral("me"));
    // isFile follows links and would also be true for a link to a regular file, hence the separate
    // test for a link.
    EXPECT_TRUE(QFileInfo(UserFile()).isFile() && !QFileInfo(UserFile()).isSymLink());

    // The lock file too: a link there is refused, not followed.
    ASSERT_TRUE(QFile::remove(UserFile() + QStringLiteral(".lock")));
    ASSERT_TRUE(QFile::link(victim, UserFile() + QStringLiteral(".lock")));
    TRegistry reg;
    // Opening an existing key without creating it still works here; the refusal comes with the
    // write, which needs the lock.
    ASSERT_TRUE(reg.OpenKey(Office, false));
    try {
        reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("other"));
        ADD_FAILURE();
    } catch (const ERegistryException &e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("Cannot open the registry lock file"));
    }
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("untouched"));
    // The content alone would not show a change of mode: restricting the file to 0600 through the
    // link would take the read permission from others.
    EXPECT_EQ(QFileInfo(victim).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
}

// A settings folder others may write to (itself, or through a link) is replaced by a private one.
TEST_F(RegistryTest, ASettingsFolderOthersMayWriteToIsReplacedByAPrivateOne)
{
    const QString shared = FDir.path() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    // Set explicitly because the umask would remove write permission from a folder made by mkpath.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString linked = FDir.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(shared, linked));
    for (const QString &folder : {shared, linked}) {
        // The setting is static and holds for the whole process, so it is made anew for each
        // folder before any registry object is used.
        TRegistry::SetStorageFolder(folder);
        const QString used = TRegistry::StorageFolder();
        EXPECT_NE(used, folder);
        // The replacement lies beside the refused folder under a longer name, such as "shared-"
        // and a suffix. For the link it is built from the name of the link, not from its target.
        EXPECT_TRUE(used.startsWith(folder + u'-')) << used.toStdString();
        struct stat st {
        };
        ASSERT_EQ(::stat(QFile::encodeName(used).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(TRegistry::StorageFolder(), used) << "the same replacement for the rest of the process";
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Office, true));
        reg.WriteString(QStringLiteral("UserLogin"), QStringLiteral("me"));
        EXPECT_TRUE(QFileInfo::exists(used + QStringLiteral("/registry-HKEY_CURRENT_USER.json")));
    }
    // Covers both rounds, because linked points to shared: neither path may have left a file
    // there.
    EXPECT_TRUE(QDir(shared).isEmpty());
}

} // namespace
