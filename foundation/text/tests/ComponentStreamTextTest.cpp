/*
 * Builds binary component streams by hand and checks the text that ComponentStreamToText makes of
 * one selected component. TStreamBuilder appends tagged values to a byte array, Design assembles a
 * form with a label and a bar manager from them, and TextOf runs the reader over memory buffers.
 * The tests cover the exact layout of the text, its independence from the rest of the form, and
 * damaged or extremely nested input. The builder checks nothing, so each test must itself write
 * the End bytes in the right number and order.
 */
#include "foundation/text/ComponentStreamText.h"
#include "testsupport/PrintQt.h"

#include <QBuffer>
#include <QObject>
#include <cstring>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Writes the binary component stream the reader expects.
class TStreamBuilder
{
public:
    // Every stream opens with this signature; the reader rejects "XXXX" in its place with
    // EReadError.
    TStreamBuilder() : B("TPF0") { }
    QByteArray Bytes() const { return B; }

    TStreamBuilder &Byte(quint8 v) { return B.append(char(v)), *this; }
    // Copies the value as it lies in memory, so its C++ type sets the number of bytes and the host
    // sets their order. The format is little-endian, so this fits little-endian hosts only.
    template<typename T> TStreamBuilder &Raw(T v)
    {
        B.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    // The length is a single byte, so a text must stay within 255 bytes: 256 would be written as
    // length 0. An empty text is one zero byte, the same as End.
    TStreamBuilder &Short(const QByteArray &s) { return Byte(quint8(s.size())), B.append(s), *this; }
    // Opens two lists, the properties and then the child objects, and each needs its own End. An
    // object without children is therefore closed by End().End().
    TStreamBuilder &Object(const QByteArray &cls, const QByteArray &name) { return Short(cls).Short(name); }
    TStreamBuilder &End() { return Byte(0); }
    TStreamBuilder &Prop(const QByteArray &name) { return Short(name); }
    TStreamBuilder &Int8(qint8 v) { return Byte(2).Raw(v); }
    TStreamBuilder &Int16(qint16 v) { return Byte(3).Raw(v); }
    TStreamBuilder &Int32(qint32 v) { return Byte(4).Raw(v); }
    TStreamBuilder &Int64(qint64 v) { return Byte(19).Raw(v); }
    TStreamBuilder &Str(const QByteArray &s) { return Byte(6).Short(s); }
    // Four-byte length, for texts that the one-byte length of Str cannot hold.
    TStreamBuilder &LStr(const QByteArray &s) { return Byte(12).Raw(quint32(s.size())), B.append(s), *this; }
    TStreamBuilder &WStr(const QString &s)
    {
        // The length counts UTF-16 units, while the bytes appended are twice as many.
        Byte(18).Raw(quint32(s.size()));
        B.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
        return *this;
    }
    TStreamBuilder &Ident(const QByteArray &s) { return Byte(7).Short(s); }
    TStreamBuilder &Binary(const QByteArray &d) { return Byte(10).Raw(quint32(d.size())), B.append(d), *this; }

private:
    QByteArray B;
};

// Exceptions of the reader pass through to the test. When no component has both the name and the
// class, the result is empty.
QString TextOf(const QByteArray &stream, const char *name, const char *cls)
{
    QBuffer in;
    in.setData(stream);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ComponentStreamToText(in, out, QString::fromLatin1(name), QString::fromLatin1(cls));
    return QString::fromLatin1(out.data()); // Latin-1 keeps a byte-order mark visible
}

// A form with a label and a bar manager; `labelCaption` and `barCaption` vary the design.
QByteArray Design(const QByteArray &labelCaption, const QByteArray &barCaption)
{
    TStreamBuilder s;
    // This End closes only the properties of the form. Its child list stays open for the label and
    // the bar manager until the last End.
    s.Object("TForm1", "Form1").Prop("Caption").Str("Main").End();
    s.Object("TLabel", "Label1").Prop("Caption").Str(labelCaption).End().End();
    s.Object("TdxBarManager", "BarManager1");
    s.Prop("Tag").Int8(-5).Prop("Width").Int16(300).Prop("Big").Int32(100000).Prop("Huge").Int64(5000000000);
    s.Prop("Visible").Byte(9).Prop("Enabled").Byte(8).Prop("Parent").Byte(13).Prop("Align").Ident("alTop");
    // A set is a run of names ended by an empty one.
    s.Prop("Options").Byte(11).Short("a").Short("b").Short("");
    s.Prop("Hint").Str("It's").Prop("Title").Str("x\r\ny").Prop("Empty").Str("");
    s.Prop("Wide").WStr(QString::fromUtf8("Café"));
    // 70 characters exceed one line of output, so the text is split into 64 and 6, joined by "+".
    s.Prop("Long").LStr(QByteArray(70, 'a'));
    // The literal types matter: 1.5 is written as eight bytes, and 0.1f must keep its suffix to be
    // written as four.
    s.Prop("Ratio").Byte(21).Raw(1.5).Prop("Scale").Byte(15).Raw(0.1f);
    // Currency is an integer scaled by 10000, so 125000 reads as 12.5.
    s.Prop("Price").Byte(16).Raw(qint64(125000)).Prop("When").Byte(17).Raw(43000.5);
    const quint8 ext[10] = {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0x40}; // 2.5 as 80-bit extended
    // Written byte by byte because C++ has no portable ten-byte floating type.
    s.Prop("Ext").Byte(5);
    for (const quint8 b : ext)
        s.Byte(b);
    s.Prop("Data").Binary(QByteArray::fromHex("0102"));
    // 40 bytes do not fit on one line: 32 of them fill the first with 64 digits and 8 go to the
    // second. The two bytes of Data stay inline.
    s.Prop("Data2").Binary(QByteArray(40, '\xAB'));
    s.Prop("Items").Byte(1).Int8(1).Str("two").End();
    s.Prop("Categories").Byte(14);
    s.Byte(1).Prop("Caption").Str("File").End();
    // An integer in front of the item marker is the item's index and appears as "item [3]"; the
    // first item has none.
    s.Int8(3).Byte(1).Prop("Caption").Str("Edit").End();
    s.End();
    s.End(); // properties of BarManager1
    s.Object("TdxBar", "Bar1").Prop("Caption").Str(barCaption).End().End();
    s.End(); // children of BarManager1
    s.End(); // children of Form1
    return s.Bytes();
}

TEST(ComponentStreamText, WritesTheSelectedComponent)
{
    // The component starts at the margin even though it is nested in the form, and its child Bar1
    // is included. Quotes, line breaks and the wide "é" appear as character codes outside the
    // quotes, and single, currency and date values carry the suffixes s, c and d.
    const QString expected
        = QString::fromLatin1("object BarManager1: TdxBarManager\r\n"
                              "  Tag = -5\r\n"
                              "  Width = 300\r\n"
                              "  Big = 100000\r\n"
                              "  Huge = 5000000000\r\n"
                              "  Visible = True\r\n"
                              "  Enabled = False\r\n"
                              "  Parent = nil\r\n"
                              "  Align = alTop\r\n"
                              "  Options = [a, b]\r\n"
                              "  Hint = 'It'#39's'\r\n"
                              "  Title = 'x'#13#10'y'\r\n"
                              "  Empty = ''\r\n"
                              "  Wide = 'Caf'#233\r\n"
                              "  Long = \r\n"
                              "    'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +\r\n"
                              "    'aaaaaa'\r\n"
                              "  Ratio = 1.500000000000000000\r\n"
                              "  Scale = 0.1s\r\n"
                              "  Price = 12.5c\r\n"
                              "  When = 43000.5d\r\n"
                              "  Ext = 2.500000000000000000\r\n"
                              "  Data = {0102}\r\n"
                              "  Data2 = {\r\n"
                              "    ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB\r\n"
                              "    ABABABABABABABAB}\r\n"
                              "  Items = (\r\n"
                              "    1\r\n"
                              "    'two')\r\n"
                              "  Categories = <\r\n"
                              "    item\r\n"
                              "      Caption = 'File'\r\n"
                              "    end\r\n"
                              "    item [3]\r\n"
                              "      Caption = 'Edit'\r\n"
                              "    end>\r\n"
                              "  object Bar1: TdxBar\r\n"
                              "    Caption = 'Standard'\r\n"
                              "  end\r\n"
                              "end\r\n");
    EXPECT_EQ(TextOf(Design("Hello", "Standard"), "BarManager1", "TdxBarManager"), expected);
    EXPECT_EQ(TextOf(Design("Hello", "Standard"), "BarManager1", "TOther"), QString());
}

TEST(ComponentStreamText, FingerprintFollowsOnlyTheSelectedComponent)
{
    const QString base = TextOf(Design("Hello", "Standard"), "BarManager1", "TdxBarManager");
    // The label lies outside the bar manager, so its caption must not affect the text; the caption
    // of the child bar must.
    EXPECT_EQ(TextOf(Design("Changed", "Standard"), "BarManager1", "TdxBarManager"), base);
    EXPECT_NE(TextOf(Design("Hello", "Custom"), "BarManager1", "TdxBarManager"), base);
    // The wide "é" in the design is written as #233, which leaves the output pure ASCII, so no
    // byte-order mark is expected.
    EXPECT_FALSE(base.startsWith(QString::fromLatin1("\xEF\xBB\xBF")));
    // A single-byte caption beyond ASCII is written byte for byte, behind a byte-order mark.
    EXPECT_EQ(TextOf(Design("Caf\xE9", "Standard"), "Label1", "TLabel"),
        QString::fromLatin1("\xEF\xBB\xBFobject Label1: TLabel\r\n  Caption = 'Caf\xE9'\r\nend\r\n"));
}

TEST(ComponentStreamText, ReportsDamagedStreams)
{
    TStreamBuilder s;
    // 99 is not a value tag the reader knows. The message must give object, property and tag so
    // that the place can be found.
    s.Object("TForm1", "Form1").Prop("Odd").Byte(99);
    try {
        TextOf(s.Bytes(), "Form1", "TForm1");
        ADD_FAILURE();
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error reading Form1.Odd: 99"));
    }
    QByteArray truncated = Design("Hello", "Standard");
    // Removes the four closing End bytes and six letters of "Standard", so a text that promises
    // eight bytes has two left.
    truncated.chop(10);
    EXPECT_THROW(TextOf(truncated, "BarManager1", "TdxBarManager"), EReadError);
    TStreamBuilder huge;
    // Claims almost 4 GB of data and supplies none; this must end as a read error and not as a
    // failed allocation.
    huge.Object("TForm1", "Form1").Prop("Blob").Byte(10).Raw(quint32(0xFFFFFFF0));
    EXPECT_THROW(TextOf(huge.Bytes(), "Form1", "TForm1"), EReadError);
    EXPECT_THROW(TextOf(QByteArray("XXXX"), "Form1", "TForm1"), EReadError);
}

TEST(ComponentStreamText, DeepNestingIsAnErrorNotAStackOverflow)
{
    // Lists in lists, objects in objects and collections in collections, each far too deep.
    TStreamBuilder lists;
    lists.Object("TForm1", "Form1").Prop("Items");
    TStreamBuilder objects;
    TStreamBuilder collections;
    collections.Object("TForm1", "Form1").Prop("Items");
    for (int i = 0; i < 100000; ++i) {
        lists.Byte(1);
        // The End closes the properties, so the next object becomes a child of this one. None of
        // the three streams closes its levels, since the reader has to give up long before.
        objects.Object("TPanel", "P").End();
        collections.Byte(14).Byte(1).Prop("Items");
    }
    // The panel stream contains no Form1, so the depth limit must also hold while unselected
    // objects are passed over.
    for (const QByteArray &stream : {lists.Bytes(), objects.Bytes(), collections.Bytes()}) {
        try {
            TextOf(stream, "Form1", "TForm1");
            ADD_FAILURE();
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Component stream nested too deeply"));
        }
    }
    // Nesting well within the bound still reads.
    TStreamBuilder nested;
    for (int i = 0; i < 50; ++i)
        nested.Object("TPanel", "P").End();
    for (int i = 0; i < 51; ++i)
        nested.End();
    EXPECT_TRUE(TextOf(nested.Bytes(), "P", "TPanel").startsWith(QStringLiteral("object P: TPanel")));
}

TEST(ComponentStreamText, WindowWithoutDesignGivesEmptyText)
{
    // A plain QObject carries no design, and like a null window it gives empty text and no
    // exception.
    QObject window;
    EXPECT_EQ(
        DesignedComponentText(QStringLiteral("BarManager1"), QStringLiteral("TdxBarManager"), &window), QString());
    EXPECT_EQ(
        DesignedComponentText(QStringLiteral("BarManager1"), QStringLiteral("TdxBarManager"), nullptr), QString());
}

} // namespace
