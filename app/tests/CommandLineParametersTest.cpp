// The argument grammar and the record links it opens.
#include "app/CommandLineParameters.h"
#include "gui/VdcDlgMessageBox.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace bcv;
using P = TCommandLineParameters;

// Parses each argument list with a fresh object and compares all its results, so a row also states
// what must stay empty. Names are matched without regard to case, and spaces around names and
// values are dropped: " / bcx: customerid = 12 |databaseguid= {AB-12} " gives "12" and "{AB-12}".
TEST(CommandLineParametersTest, TheGrammarGivesActionValueAndGuid)
{
    // Several rows pin down the decoding. "7%7C" gives the value "7|", but "%7CDatabaseGUID%3D{G}"
    // is split off as the GUID. "a+b%41%zz" becomes "a bA%zz", as a broken escape stays as
    // written. An invitation keeps everything after its first "=", even a GUID part, and a
    // connection name is not decoded at all. TicketID gives the same action as ProjectID.
    const struct {
        QStringList Arguments;
        P::TCommandLineAction Action;
        const char *Value;
        const char *Guid;
        const char *Connection;
        const char *Error;
    } cases[] = {
        {{}, P::claNONE, "", "", "", ""},
        {{QStringLiteral("  ")}, P::claNONE, "", "", "", ""},
        {{QStringLiteral(" / bcx: customerid = 12 |databaseguid= {AB-12} ")}, P::claCUSTOMERID, "12", "{AB-12}", "",
            ""},
        {{QStringLiteral("bcx:TaskID=7%7C")}, P::claTASKID, "7|", "", "", ""},
        {{QStringLiteral("bcx:TicketID=5")}, P::claPROJECTID, "5", "", "", ""},
        {{QStringLiteral("bcx:ProjectID=5|DatabaseGUID={G}")}, P::claPROJECTID, "5", "{G}", "", ""},
        {{QStringLiteral("bcx:DocumentID=9999999999%7CDatabaseGUID%3D{G}")}, P::claDOCUMENTID, "9999999999", "{G}", "",
            ""},
        {{QStringLiteral("bcx:NoteID=a+b%41%zz")}, P::claNOTEID, "a bA%zz", "", "", ""},
        {{QStringLiteral("bcx:Invite=AB=C|DATABASEGUID={G}")}, P::claINVITE, "AB=C|DATABASEGUID={G}", "", "", ""},
        {{QStringLiteral("bcx:UserID=3")}, P::claERROR, "", "", "", "Invalid BCX protocol command: \"USERID\""},
        {{QStringLiteral("bcx:TaskID")}, P::claERROR, "", "", "", "Invalid Name=Value string: \"TaskID\""},
        {{QStringLiteral("/RELEASEINFO")}, P::claERROR, "", "", "", "Invalid Name=Value string: \"RELEASEINFO\""},
        {{QStringLiteral("/releaseinfo=anything")}, P::claRELEASEINFO, "", "", "", ""},
        {{QStringLiteral("BrindlecoveReleaseInfo=")}, P::claRELEASEINFO, "", "", "", ""},
        {{QStringLiteral("/Connection=My Office")}, P::claCONNECTION, "My Office", "", "My Office", ""},
        {{QStringLiteral("/CONNECTION=")}, P::claCONNECTION, "", "", "", ""},
        {{QStringLiteral("/Connection=a%20b")}, P::claCONNECTION, "a%20b", "", "a%20b", ""},
        {{QStringLiteral(" /Other=1")}, P::claERROR, "", "", "", "Invalid command line: \" /Other=1\""},
        {{QStringLiteral("/CONNECTION=a"), QStringLiteral("/CONNECTION=b")}, P::claERROR, "", "", "",
            "Invalid command line: only one argument expected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(',')).toStdString());
        P parameters;
        parameters.Parse(c.Arguments);
        EXPECT_EQ(parameters.CommandLineAction(), c.Action);
        EXPECT_EQ(parameters.CommandLineValue(), QLatin1String(c.Value));
        EXPECT_EQ(parameters.ConnectionGUID(), QLatin1String(c.Guid));
        EXPECT_EQ(parameters.ConnectionName(), QLatin1String(c.Connection));
        EXPECT_EQ(parameters.CommandLineError(), QLatin1String(c.Error));
        // The first character of a C string is zero only when the string is empty, so this expects
        // true when the row names a GUID or a connection. "/CONNECTION=" has the action but no
        // name, and so expects false.
        EXPECT_EQ(parameters.IsConnectionAvailable(), *c.Guid || *c.Connection);
    }
}

namespace {

/// Records the error boxes and the ids the hooks were asked to open.
class RunCommandLineActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook that was set before is kept for TearDown. Every message box reaches this one,
        // which records the text of its question label.
        FPrevious
            = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) { FShown << ADialog.QuestionLabel()->text(); });
        // No hook for notes is set, and the last test relies on that to get the message about a
        // missing window.
        TCommandLineOpenHooks &hooks = CommandLineOpenHooks();
        hooks.OpenTask = [this](qint64 AID) { FOpened << QStringLiteral("task %1").arg(AID); };
        hooks.OpenDocument = [this](qint64 AID) { FOpened << QStringLiteral("document %1").arg(AID); };
        hooks.ConfirmDocument = [this](qint64) { return FConfirm; };
    }
    void TearDown() override
    {
        // The hooks capture this fixture, which is destroyed after each test, so they must not
        // stay behind in the shared table.
        CommandLineOpenHooks() = {};
        TdlgMessageBox::SetHook(FPrevious);
    }
    // Goes the whole way from the argument's text to the hook or the error box, with new
    // parameters on each call.
    void Run(const QString &AArgument)
    {
        P parameters;
        parameters.Parse(AArgument);
        RunCommandLineAction(parameters);
    }

    TdlgMessageBox::THook FPrevious;
    QStringList FShown, FOpened;
    // The answer given to the document question; it is a refusal until a test changes it.
    bool FConfirm = false;
};

} // namespace

// 3000000000 is above 2147483647, the largest signed 32-bit number, so an id cut to 32 bits would
// not arrive as written. The second link decodes to "7|", which must lead to a message and not to
// task 7.
TEST_F(RunCommandLineActionTest, IdsAre64BitAndAValueThatIsNoIntegerIsReported)
{
    Run(QStringLiteral("bcx:TaskID=3000000000"));
    Run(QStringLiteral("bcx:TaskID=7%7C"));
    EXPECT_EQ(FOpened, QStringList {QStringLiteral("task 3000000000")});
    EXPECT_EQ(FShown,
        QStringList {QStringLiteral("An error occurred while loading the task.\r'7|' is not a valid integer value.")});
}

// Document 5 is refused and leaves neither an opening nor a message, while document 6 is opened
// after the answer changes. Note 8 has no hook and is reported. The connection argument adds
// nothing to either list, because it names no record to open.
TEST_F(RunCommandLineActionTest, ADocumentOpensOnlyAfterTheQuestionAndAMissingWindowIsReported)
{
    Run(QStringLiteral("bcx:DocumentID=5"));
    FConfirm = true;
    Run(QStringLiteral("bcx:DocumentID=6"));
    Run(QStringLiteral("bcx:NoteID=8"));
    Run(QStringLiteral("/CONNECTION=x"));
    EXPECT_EQ(FOpened, QStringList {QStringLiteral("document 6")});
    EXPECT_EQ(FShown,
        QStringList {QStringLiteral("An error occurred while loading the note.\rOpening the note is not "
                                    "available in this version of Brindlecove.")});
}
