// Rich texts stored in and read back from the database as the records keep them: plain text in a
// text column, the packed RTF in a blob column.
#include "platform/richtext/ExtRichText.h"
#include "platform/richtext/Rtf.h"
#include "sql/driver/tests/DriverTestSupport.h"

#include <QFile>
#include <QTextDocument>

using namespace bcv;
using namespace bcv::test;

namespace {

TSQL_Parameter Param(const QString &AName, TFieldType AType, const Variant &AValue)
{
    TSQL_Parameter p;
    p.Name = AName;
    p.DataType = AType;
    p.Value = AValue;
    return p;
}

class ExtRichTextDb : public DriverDatabase
{
protected:
    // The core is built before SetUp fills FSettings and keeps only its address, so connecting has
    // to wait for the test body.
    TSQL_Core FCore {&FSettings, 205};
};

} // namespace

TEST_F(ExtRichTextDb, FixturesComeBackWithTheSameTextFormatAndHash)
{
    CreateSettingsTable(205);
    FCore.Connect();
    Exec(QStringLiteral("CREATE TABLE Notes (ID INT PRIMARY KEY, Note LONGTEXT, NoteRtf LONGBLOB)"));
    const char *names[] = {"table.rtf", "picture.rtf", "list.rtf", "cp1252.rtf", "unicode.rtf"};
    QList<TExtRichText> written;
    for (int i = 0; i < int(std::size(names)); ++i) {
        // RTF_FIXTURES has to be a string literal, because it is joined to "/" at compile time.
        QFile file(QStringLiteral(RTF_FIXTURES "/") + QLatin1String(names[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << names[i];
        QTextDocument doc;
        LoadRtf(doc, file.readAll());
        TExtRichText text;
        text.Assign(doc);
        written.append(text);
        FCore.sqlExec(QStringLiteral("INSERT INTO [Notes] VALUES (:ID, :N, :R)"),
            {Param("ID", ftInteger, Variant(qint32(i))), Param("N", ftWideString, Variant(text.PlainText)),
                Param("R", ftBlob, text.RichTextZip)});
    }
    // This row has no RTF, and its ID of 99 sorts it behind the fixtures.
    FCore.sqlExec(QStringLiteral("INSERT INTO [Notes] VALUES (99, '', NULL)"), {});

    TSQL_QueryPtr q = FCore.CreateQuery();
    FCore.sqlOpen(*q, QStringLiteral("SELECT * FROM [Notes] ORDER BY [ID]"), {});
    // Rows were inserted with ID i, so ordering by ID keeps the cursor in step with the index into
    // written and names.
    for (int i = 0; i < written.size(); ++i, q->Next()) {
        ASSERT_FALSE(q->Eof());
        TExtRichText read;
        read.PlainText = FCore.ConvertFieldValueFromQuery(ftWideString, q->FieldByName("Note").Value()).ToString();
        read.RichTextZip = FCore.ConvertFieldValueFromQuery(ftBlob, q->FieldByName("NoteRtf").Value());
        EXPECT_EQ(read.PlainText, written.at(i).PlainText) << names[i];
        EXPECT_EQ(read.GetRichTextHashCode(), written.at(i).GetRichTextHashCode()) << names[i];
        QTextDocument before, after;
        LoadRtf(before, written.at(i).GetRtf());
        LoadRtf(after, read.GetRtf());
        // Both sides go through LoadRtf and SaveRtf, so a difference in the result comes from the
        // stored text and not from the way the fixture file happens to be written.
        EXPECT_EQ(SaveRtf(after), SaveRtf(before)) << names[i];
    }
    // The loop has moved the cursor past the fixtures onto row 99, whose NULL blob has to read
    // back as a blank rich text.
    ASSERT_FALSE(q->Eof());
    TExtRichText blank;
    blank.RichTextZip = FCore.ConvertFieldValueFromQuery(ftBlob, q->FieldByName("NoteRtf").Value());
    EXPECT_TRUE(blank.IsBlank());
}
