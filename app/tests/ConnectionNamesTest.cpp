// Connection names asked for until acceptable, and exported connection files prepared for import.
#include "app/ConnectionNames.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/FormInputBox.h"
#include "gui/session/GuiFoundation.h"
#include "platform/registry/Registry.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"
#include "testsupport/PrintQt.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// A registry of the test's own with the connection "Office"; the name prompt answers from a list
/// (an empty entry cancels) and the information boxes are recorded.
class ConnectionNamesTest : public ::testing::Test
{
protected:
    // Points the registry at a temporary folder before anything is saved, so that "Office" lands
    // there, then installs the two hooks that stand in for the user.
    void SetUp() override
    {
        RegisterGuiFoundation();
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFolder(FDir.filePath(QStringLiteral("registry")));
        TSQL_FrameWorkSettings office;
        office.SaveToRegistry(QStringLiteral("Office"));
        FPreviousBox
            = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) { FShown << ADialog.QuestionLabel()->text(); });
        // Notes the text the prompt opened with before overwriting it. An empty entry is not taken
        // off the list, so it cancels every later prompt too, while a used answer is removed by
        // takeFirst.
        TdlgInputBox::SetHook([this](TdlgInputBox &ADialog) {
            FPrefilled << ADialog.ValueEdit()->text();
            if (FAnswers.isEmpty() || FAnswers.first().isEmpty()) {
                ADialog.CancelButton()->click();
                return;
            }
            ADialog.ValueEdit()->setText(FAnswers.takeFirst());
            ADialog.OkButton()->click();
        });
    }
    // Both hooks capture this fixture, so they must be gone before it is destroyed. The storage
    // folder is reset as well, since FDir deletes its folder with the fixture.
    void TearDown() override
    {
        TdlgInputBox::SetHook({});
        TdlgMessageBox::SetHook(FPreviousBox);
        TRegistry::SetStorageFolder({});
    }

    // Writes the text as a UTF-16 file with a byte order mark and returns the connection name that
    // the preparation gives. An exception comes back as its message after "raised: ", so one
    // comparison covers both outcomes.
    QString Prepare(const QString &AText)
    {
        FFile = FDir.filePath(QStringLiteral("office.reg"));
        QFile file(FFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xFE");
        // QString counts 16-bit units, so the byte length is twice the size: "A]" is 2 units and 4
        // bytes.
        file.write(reinterpret_cast<const char *>(AText.utf16()), AText.size() * 2);
        file.close();
        try {
            return PrepareRegistryFileForImport(FFile);
        } catch (const Exception &e) {
            return QStringLiteral("raised: ") + e.Message();
        }
    }
    // Reads the file back without its mark. A file holding the mark alone gives (2 - 2) / 2 = 0
    // units, an empty string, which equals the null QString of the first defective case.
    QString FileText() const
    {
        QFile file(FFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }

    QTemporaryDir FDir;
    QString FFile;
    QStringList FAnswers, FPrefilled, FShown;
    TdlgMessageBox::THook FPreviousBox;
};

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
// Ends before the connection name; the tests append the name, any sub key and the closing bracket.
const QString kKey = QStringLiteral("[HKEY_CURRENT_USER\\Software\\Brindlecove\\");

} // namespace

// Blank input is refused and the prompt opens empty; "bad/name" is refused and offered again; "
// office " is trimmed and clashes with "Office" regardless of case; " Branch " is trimmed and
// returned. That makes three refusals, hence three message boxes.
TEST_F(ConnectionNamesTest, ANameIsAskedForUntilItIsAcceptable)
{
    FAnswers = QStringList {QStringLiteral("bad/name"), QStringLiteral(" office "), QStringLiteral(" Branch ")};
    EXPECT_EQ(ValidateConnectionNameWithPrompt(QStringLiteral("  ")), QStringLiteral("Branch"));
    EXPECT_EQ(FPrefilled, (QStringList {QString(), QStringLiteral("bad/name"), QStringLiteral("office")}));
    EXPECT_EQ(FShown.size(), 3);
    EXPECT_EQ(FShown.at(2), QStringLiteral("Another connection with the same name already exists."));

    // The connection's own name may stay; cancelling gives up.
    EXPECT_EQ(
        ValidateConnectionNameWithPrompt(QStringLiteral("Office"), QStringLiteral("Office")), QStringLiteral("Office"));
    // Without the second argument the same name counts as taken, and with no answers left the hook
    // cancels the prompt, which gives an empty name.
    EXPECT_EQ(ValidateConnectionNameWithPrompt(QStringLiteral("Office")), QString());
}

TEST_F(ConnectionNamesTest, ATakenNameIsReplacedInTheKeyAndItsOwnSubKeys)
{
    const QString body = QStringLiteral("\"DBLogin\"=\"ABCD\"\r\n\r\n");
    const QString text = kHeader + QStringLiteral("\r\n") + kKey + QStringLiteral("Office]\r\n") + body + kKey
        + QStringLiteral("Office\\EmailSettings]\r\n\"DefaultEmail\"=\"a@b.c\"\r\n");
    // "Office" is already stored, so this answer replaces the name in both key lines, while the
    // sub key's own name, the values and the line breaks stay as they were.
    FAnswers = QStringList {QStringLiteral("Office 2")};
    EXPECT_EQ(Prepare(text), QStringLiteral("Office 2"));
    EXPECT_EQ(FileText(),
        kHeader + QStringLiteral("\r\n") + kKey + QStringLiteral("Office 2]\r\n") + body + kKey
            + QStringLiteral("Office 2\\EmailSettings]\r\n\"DefaultEmail\"=\"a@b.c\"\r\n"));
}

TEST_F(ConnectionNamesTest, DefectiveFilesAreRefusedAndLeftUntouched)
{
    const struct {
        QString Text;
        const char *Raised;
    } cases[] = {
        {QString(), "The registry file is invalid: there is no data"},
        {QStringLiteral("REGEDIT4\r\n"), "The registry file is invalid: not a Windows Registry format"},
        {kHeader + QStringLiteral("[HKEY_CURRENT_USER\\Software\\Brindlecove]\r\n") + kKey + QStringLiteral("A]\r\n"),
            "The registry file does not contain a valid connection key"},
        {kHeader + kKey + QStringLiteral("A]\r\n") + kKey + QStringLiteral("B]\r\n"),
            "Registry file has many connection keys - only one key per registry file is supported"},
        {kHeader + kKey + QStringLiteral("A]\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"x\"=\"y\"\r\n"),
            "Registry file has a key outside the connection \"A\": [HKEY_CURRENT_USER\\Software\\Other]"},
        {kHeader + kKey + QStringLiteral("A]\r\n[-HKEY_CURRENT_USER\\Software\\Brindlecove\\Office]\r\n"),
            "Registry file has a key outside the connection \"A\": "
            "[-HKEY_CURRENT_USER\\Software\\Brindlecove\\Office]"},
        {kHeader + kKey + QStringLiteral(" ]\r\n"), "Registry file has a blank connection name"},
        {kHeader + kKey + QStringLiteral("a/b]\r\n"), "Registry file has an invalid connection name: \"a/b\""},
        {kHeader, "The registry file does not contain any connections"},
        {kHeader + kKey + QStringLiteral("Office]\r\n"), "The user aborted the validation of the connection name"},
    };
    // FAnswers stays empty here, so the last row, whose only trouble is the taken name "Office",
    // ends in a cancelled prompt. Comparing the file afterwards shows that a refusal leaves the
    // text unchanged.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Raised);
        EXPECT_EQ(Prepare(c.Text), QStringLiteral("raised: ") + QLatin1String(c.Raised));
        EXPECT_EQ(FileText(), c.Text);
    }
    // Called directly, because Prepare would create the file first.
    FFile = FDir.filePath(QStringLiteral("none.reg"));
    try {
        PrepareRegistryFileForImport(FFile);
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File not found: ") + FFile);
    }
}
