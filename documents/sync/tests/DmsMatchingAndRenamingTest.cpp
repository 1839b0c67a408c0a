/*
 * Checks how folder names are matched to clients and how files get new names by rule. In composite
 * templates, text inside single quotes is literal and text outside names a field; the matching
 * engine compares a folder name with the client keys first and then with values merged from such
 * templates. The renamer tests write a rules file, load it and rename files in a temporary folder,
 * then read the outcome from the disk and from the log callbacks. Rules must be loaded before
 * RenameFile can apply them.
 */
#include "documents/sync/ClassDatabaseRecordMatchingEngine.h"
#include "documents/sync/ClassDmsRegExBatchFileRenamer.h"
#include "documents/sync/CompositeFieldTemplate.h"
#include "foundation/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bcv {
namespace {

using Engine = TDatabaseRecordMatchingEngine;

// Supplies just the two fields that the template in the matching test refers to.
QHash<QString, QString> Names(const char *ALast, const char *AFirst)
{
    return {{QStringLiteral("CUSTOMER_TP_LAST_NAME"), QString::fromUtf8(ALast)},
        {QStringLiteral("CUSTOMER_TP_FIRST_NAME"), QString::fromUtf8(AFirst)}};
}

TEST(CompositeFieldTemplate, FieldsOptionalPartsAndMerging)
{
    QStringList fields;
    // NOT_A_FIELD stands between quotes, so it is literal text and must not be collected.
    TCompositeFieldTemplateManager::AddCompositeFieldNameToList(
        QStringLiteral("CUSTOMER_TP_LAST_NAME', 'CUSTOMER_TP_FIRST_NAME' (NOT_A_FIELD)'"), fields);
    EXPECT_EQ(fields, QStringList({QStringLiteral("CUSTOMER_TP_LAST_NAME"), QStringLiteral("CUSTOMER_TP_FIRST_NAME")}));
    // A bracketed part is optional: the list holds the template with that part first and then
    // without it. A bracket left open throws, as the next check shows.
    EXPECT_EQ(TCompositeFieldTemplateManager::GenerateTemplates(QStringLiteral("A[' 'B]")),
        QStringList({QStringLiteral("A' 'B"), QStringLiteral("A")}));
    EXPECT_THROW(TCompositeFieldTemplateManager::GenerateTemplates(QStringLiteral("A[B")), Exception);
    // The lower-case field name still finds its value, and the quoted comma and space join the
    // two.
    EXPECT_EQ(TCompositeFieldTemplateManager::MergeCompositeFieldValues(
                  QStringLiteral("CUSTOMER_TP_LAST_NAME', 'customer_tp_first_name"),
                  {{QStringLiteral("CUSTOMER_TP_LAST_NAME"), QStringLiteral("Smith")},
                      {QStringLiteral("CUSTOMER_TP_FIRST_NAME"), QStringLiteral("John")}}),
        "Smith, John");
}

TEST(DatabaseRecordMatchingEngine, MatchesByKeyThenByCompositeValue)
{
    Engine engine;
    // The bar separates two alternatives: last name, comma, first name, or a text that ends in the
    // last name.
    engine.InitTemplate(QStringLiteral("CUSTOMER_TP_LAST_NAME', 'CUSTOMER_TP_FIRST_NAME|*CUSTOMER_TP_LAST_NAME"));
    // The fourth argument is the folder key. The first flag marks a deleted client, as the rows
    // for client 5 show. The second, set for client 2, keeps a keyed client from being found by
    // name; client 6 has a key without that flag and is reported as mrByValueKeyed.
    engine.AddDatabaseRecord(1, Names("Smith", "John"), QStringLiteral("John Smith"), QString(), false, false);
    engine.AddDatabaseRecord(
        2, Names("Jones", "Ann"), QStringLiteral("Ann Jones"), QStringLiteral("Smith  Family"), false, true);
    engine.AddDatabaseRecord(
        3, Names("Brown", "Bob"), QStringLiteral("Bob Brown"), QStringLiteral("TWIN"), false, true);
    // Keys are compared without regard to case, so clients 3 and 4 share one key and neither can
    // be chosen.
    engine.AddDatabaseRecord(4, Names("Green", "Al"), QStringLiteral("Al Green"), QStringLiteral("twin"), false, true);
    engine.AddDatabaseRecord(
        5, Names("Old", "Gone"), QStringLiteral("Gone Old"), QStringLiteral("Archive"), true, true);
    engine.AddDatabaseRecord(6, Names("Keyed", "Kim"), QStringLiteral("Kim Keyed"), QStringLiteral("KK"), false, false);
    // An ID can be added once; client 1 is already there.
    EXPECT_THROW(engine.AddDatabaseRecord(1, {}, QString(), QString(), false, false), Exception);

    // Letter case and runs of spaces do not count, so the first row reads as SMITH, JOHN. The text
    // Gone is just the first name of client 5 and fits neither alternative.
    const struct {
        const char *Text;
        int Result;
        qint64 ID;
    } cases[] = {
        {"smith,   john", Engine::mrByValue, 1},
        {"Smith Family", Engine::mrByKey, 2},
        {"twin", Engine::mrMany, 0},
        {"archive", Engine::mrDeleted, 0},
        {"Gone", Engine::mrNotFound, 0},
        {"Jones, Ann", Engine::mrNotFound, 0}, // a keyed client is found only by its key
        {"Keyed, Kim", Engine::mrByValueKeyed, 6},
        {"Old, Gone", Engine::mrDeleted, 0},
        {"The Smith", Engine::mrByValue, 1}, // "*SMITH" matches by suffix
        {"nobody", Engine::mrNotFound, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // Starts at -1, so the 0 expected for a row without a match proves that FindMatch wrote
        // it.
        qint64 id = -1;
        QString value;
        EXPECT_EQ(engine.FindMatch(QString::fromUtf8(c.Text), id, value), c.Result);
        EXPECT_EQ(id, c.ID);
    }
    // Client 1 was matched by two folders.
    EXPECT_TRUE(engine.IsDuplicateMatch(1));
    EXPECT_FALSE(engine.IsDuplicateMatch(2));
    // These counters add up over the whole table: ten rows make ten attempts, so adding a row
    // changes the numbers below.
    EXPECT_EQ(engine.FUniqueMatchCount, 2);
    EXPECT_EQ(engine.FMappedCount, 1);
    EXPECT_EQ(engine.FMatchAttemptCount, 10);
    // Spaces around the key and its case are ignored, and client 4 holds the same key. Client 2
    // shows next that a client's own key does not make it a duplicate.
    EXPECT_TRUE(engine.IsDuplicateKey(3, QStringLiteral(" Twin ")));
    EXPECT_FALSE(engine.IsDuplicateKey(2, QStringLiteral("smith family")));
    EXPECT_FALSE(engine.IsDuplicateKey(1, QString()));
}

// The callbacks put every message into one list with its kind in front, so a test can check kind,
// text and order together.
class RenamerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FRenamer.OnLogSuccess = [this](const QString &s) { FLog << QStringLiteral("ok: ") + s; };
        FRenamer.OnLogError = [this](const QString &s) { FLog << QStringLiteral("error: ") + s; };
        FRenamer.OnLogStatus = [this](const QString &s) { FLog << QStringLiteral("status: ") + s; };
    }
    void Rules(const QByteArray &AText)
    {
        QFile f(FDir.filePath(QStringLiteral("rules.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
    }
    // Creates the folder on demand and returns the full path for RenameFile. The level is a
    // separate argument there and is not taken from this path.
    QString NewFile(const QString &AName)
    {
        QDir().mkpath(FDir.filePath(QStringLiteral("level1")));
        const QString path = FDir.filePath(QStringLiteral("level1/") + AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }
    QTemporaryDir FDir;
    TDmsRegExBatchFileRenamer FRenamer;
    QStringList FLog;
};

TEST_F(RenamerTest, RulesFileFormatErrors)
{
    // Each row breaks the line format in one place: no space after the level, a tab instead of it,
    // a level that is no number, no space between the patterns, text after the second pattern, and
    // a pattern without quotes.
    const struct {
        const char *Text;
        const char *Error;
    } cases[] = {
        {"1", "Invalid RegEx file format: level is not delimited by a space"},
        {"1\t\"a\" \"b\"", "Invalid character encountered: "},
        {"x \"a\" \"b\"", "Invalid character encountered: "},
        {"1 \"a\"\"b\"", "Invalid RegEx file format: search pattern is not delimited by a space"},
        {"1 \"a\" \"b\" c", "Invalid RegEx file format: replace pattern is not the last item in line"},
        {"1 a \"b\"", "Failed to read quoted string: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        Rules(c.Text);
        try {
            FRenamer.LoadRulesFile(FDir.filePath(QStringLiteral("rules.txt")));
            // ADD_FAILURE records the miss and lets the loop go on to the next row, where FAIL
            // would end the test.
            ADD_FAILURE();
        } catch (const Exception &e) {
            // Some expected texts stop at a colon with details to follow, so only the start is
            // compared.
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.Error))) << e.Message().toStdString();
        }
    }
    EXPECT_THROW(FRenamer.LoadRulesFile(FDir.filePath(QStringLiteral("none.txt"))), Exception);
}

TEST_F(RenamerTest, RenamesByTheFirstMatchingRuleOfTheLevel)
{
    // The blank first line is skipped and extra spaces between the patterns are accepted, which
    // leaves four rules to count.
    Rules("  \r\n1 \"(.*)_(\\d{4})\\.pdf\"   \"\\2 - \\1.pdf\"\r\n1 \"\\.PDF\" \".pdf\"\r\n1 \"up\" "
          "\"..\\escaped.pdf\"\r\n"
          "2 \"invoice\" \"x.pdf\"\r\n");
    FRenamer.LoadRulesFile(FDir.filePath(QStringLiteral("rules.txt")));
    ASSERT_EQ(FRenamer.Rules().size(), 4);
    EXPECT_EQ(FLog.takeFirst(), "status: Loaded RegEx rules file with 4 rules");

    // Group 1 holds Smith and group 2 holds 2019, so the replacement \2 - \1.pdf gives 2019 -
    // Smith.pdf.
    EXPECT_TRUE(FRenamer.RenameFile(1, NewFile(QStringLiteral("Smith_2019.pdf"))));
    EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("level1/2019 - Smith.pdf"))));
    EXPECT_EQ(FLog.takeFirst(),
        QStringLiteral("ok: Renamed file \"Smith_2019.pdf\" to file \"2019 - Smith.pdf\" in folder \"")
            + FDir.filePath(QStringLiteral("level1/")) + QStringLiteral("\""));

    // The replacement alone is the new name.
    EXPECT_TRUE(FRenamer.RenameFile(1, NewFile(QStringLiteral("REPORT.PDF"))));
    // Without an underscore and four digits the first rule does not fit and the second applies.
    // Its pattern covers just the extension, yet nothing of REPORT is kept.
    EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("level1/.pdf"))));
    FLog.clear();

    // An existing file is never replaced; a name that leaves the folder is refused.
    EXPECT_FALSE(FRenamer.RenameFile(1, NewFile(QStringLiteral("Other.PDF"))));
    // Other.PDF would become .pdf too, and the previous step left a file of that name.
    EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("level1/Other.PDF"))));
    EXPECT_FALSE(FRenamer.RenameFile(1, NewFile(QStringLiteral("up.txt")))) << FLog.join(QLatin1Char(10)).toStdString();
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("escaped.pdf"))));
    EXPECT_TRUE(FLog.last().startsWith(QLatin1String("error: Failed to match pattern for file: ")));

    FLog.clear();
    // No rule exists for level 3: the result is false and nothing is logged.
    EXPECT_FALSE(FRenamer.RenameFile(3, NewFile(QStringLiteral("a.txt"))));
    EXPECT_TRUE(FLog.isEmpty());
    // Patterns ignore letter case. The file lies in level1, but the level passed in decides which
    // rules are tried.
    EXPECT_TRUE(FRenamer.RenameFile(2, NewFile(QStringLiteral("INVOICE.PDF"))));
}

} // namespace
} // namespace bcv
