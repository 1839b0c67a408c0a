/*
 * Checks how TIniStringList turns INI text into sections and back, in memory, through streams and
 * through files. Text goes in by SetStrings, SetText or a load, is looked up or changed by section
 * and key, and comes out in one normal form: each section as its header, its lines and a closing
 * blank line. Most expectations compare that whole form, so they also fix the order and spelling
 * of lines.
 */
#include "foundation/files/IniStringList.h"

#include "FilesTestSupport.h"

#include <QBuffer>

namespace bcv {
namespace {

using test::ScratchFolder;

// Builds the lists from UTF-8 literals, which keeps the expected contents readable.
QStringList Lines(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list.append(QString::fromUtf8(line));
    return list;
}

TEST(IniStringList, ParsingTrimsDropsCommentsAndKeepsPlainLines)
{
    TIniStringList ini;
    // "orphan" stands before the first header and belongs to no section, so it is dropped.
    ini.SetStrings(Lines({"orphan=dropped", "[ Mail ]", "  Host =  smtp.example.org ", "; comment", "", "plain line ",
        "Empty=", "[Other]", "A=1"}));
    // The blank lines here are not those of the input: that one was dropped, and each section gets
    // its own at the end.
    EXPECT_EQ(
        ini.GetStrings(), Lines({"[Mail]", "Host=smtp.example.org", "plain line", "Empty=", "", "[Other]", "A=1", ""}));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("mail"), QStringLiteral("HOST"), QString()), QStringLiteral("smtp.example.org"));
    // A key with nothing after "=" exists, so its empty value wins over the default. A line
    // without "=" is kept as text but is no key, so the next lookup yields the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Mail"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("Mail"), QStringLiteral("plain line"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Missing"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniStringList, LookupsFindTheFirstOfTwoSectionsAndIgnoreCase)
{
    TIniStringList ini;
    ini.SetText(QStringLiteral("[S]\r\nKEY=1\r\n[s]\r\nKey=2\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Key"), QString()), QStringLiteral("1"));
    // Changes the value in place in the first matching section and takes over the new spelling:
    // "KEY=1" becomes "key=3" while the second section keeps "Key=2".
    ini.WriteString(QStringLiteral("s"), QStringLiteral("key"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("X"), QStringLiteral("y"));
    EXPECT_EQ(ini.GetStrings(), Lines({"[S]", "key=3", "", "[s]", "Key=2", "", "[New]", "X=y", ""}));

    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("KEY"));
    // Removes only the first match, so "[s]" survives and the same name now finds it.
    ini.EraseSection(QStringLiteral("S"));
    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, Lines({"s", "New"}));
    QStringList names;
    ini.ReadSection(QStringLiteral("s"), names);
    EXPECT_EQ(names, Lines({"Key"}));
}

TEST(IniStringList, SerialisingEmptyContent)
{
    TIniStringList ini;
    EXPECT_TRUE(ini.IsEmpty());
    EXPECT_TRUE(ini.GetStrings().isEmpty());
    // A section without keys is still written out, as its header and the blank line.
    ini.AddSection(QStringLiteral("Empty"));
    EXPECT_EQ(ini.GetStrings(), Lines({"[Empty]", ""}));
    EXPECT_EQ(ini.GetText(), QStringLiteral("[Empty]\r\n\r\n"));
}

TEST(IniStringList, StreamRoundTripIsByteExactAndKeepsOrder)
{
    TIniStringList ini;
    ini.SetText(QStringLiteral("; header comment\n[B]\nz=1\na=2\n\n[A]\nx=Grüße\n"));
    // Eleven bytes that must survive, since saving starts at the current position; mid(11) cuts
    // them off again below.
    QByteArray bytes("junk before");
    QBuffer out(&bytes);
    out.open(QIODevice::ReadWrite);
    out.seek(bytes.size());
    ini.SaveToStream(out); // at the stream's position
    // "ü" and "ß" take one byte each, FC and DF. The literal is split because the "e" after \xDF
    // would otherwise be read as another hex digit. Line ends become CRLF although the input had
    // plain LF.
    EXPECT_EQ(bytes,
        QByteArray("junk before[B]\r\nz=1\r\na=2\r\n\r\n[A]\r\nx=Gr\xFC\xDF"
                   "e\r\n\r\n")); // Windows-1252

    QByteArray saved = bytes.mid(11);
    QBuffer in(&saved);
    in.open(QIODevice::ReadOnly);
    in.seek(5); // loading starts at position 0 whatever the position
    TIniStringList back;
    back.LoadFromStream(in);
    EXPECT_TRUE(back.Equals(ini));
    EXPECT_EQ(back.GetStrings(), ini.GetStrings());
}

TEST(IniStringList, ReadingHonoursByteOrderMarks)
{
    const QString text = QStringLiteral("[S]\r\nName=Zoë\r\n");
    // The mark FF FE announces UTF-16 with the low byte first, which is how the loop appends each
    // character.
    QByteArray utf16(QByteArray("\xFF\xFE"));
    for (QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    for (const QByteArray &bytes : {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), utf16}) {
        // QBuffer needs a QByteArray it may change, while the loop elements are const.
        QByteArray copy = bytes;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        TIniStringList ini;
        ini.LoadFromStream(in);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Name"), QString()), QStringLiteral("Zoë"));
    }
}

TEST(IniStringList, FilesTypedValuesAndCopies)
{
    ScratchFolder folder;
    TIniStringList ini;
    ini.WriteInteger(QStringLiteral("N"), QStringLiteral("Count"), -12);
    ini.WriteBool(QStringLiteral("N"), QStringLiteral("On"), true);
    ini.WriteFloat(QStringLiteral("N"), QStringLiteral("Rate"), 2.5);
    ini.WriteDateTime(QStringLiteral("N"), QStringLiteral("When"), 45000.5);
    // "$" marks a hexadecimal number: $1F reads as 31. "12x" is no number at all, so reading it
    // gives the default 7, not 12.
    ini.WriteString(QStringLiteral("N"), QStringLiteral("Hex"), QStringLiteral("$1F"));
    ini.WriteString(QStringLiteral("N"), QStringLiteral("Bad"), QStringLiteral("12x"));
    const QString name = folder.Path(QStringLiteral("settings.ini"));
    ini.SaveToFile(name);

    TIniStringList back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("N"), QStringLiteral("Count"), 0), -12);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("N"), QStringLiteral("Hex"), 0), 31);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("N"), QStringLiteral("Bad"), 7), 7);
    EXPECT_TRUE(back.ReadBool(QStringLiteral("N"), QStringLiteral("On"), false));
    // 2.5 and 45000.5 are exact in binary, so they can be compared without a tolerance after their
    // trip through text.
    EXPECT_EQ(back.ReadFloat(QStringLiteral("N"), QStringLiteral("Rate"), 0), 2.5);
    EXPECT_EQ(back.ReadDateTime(QStringLiteral("N"), QStringLiteral("When"), 0), 45000.5);
    EXPECT_TRUE(back.ValueExists(QStringLiteral("n"), QStringLiteral("rate")));

    TIniStringList copy;
    copy.LoadFromIniStringList(back);
    // Compared with the object the file was saved from, so this covers saving, loading and copying
    // at once.
    EXPECT_TRUE(copy.Equals(ini));
    copy.WriteString(QStringLiteral("N"), QStringLiteral("Count"), QStringLiteral("1"));
    EXPECT_FALSE(copy.Equals(ini));

    EXPECT_THROW(back.LoadFromFile(folder.Path(QStringLiteral("missing.ini"))), Exception);
}

} // namespace
} // namespace bcv
