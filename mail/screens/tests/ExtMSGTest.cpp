/*
 * Builds a small .msg compound file in memory and checks that the reader turns it into properties,
 * headers, bodies and attachments. The helpers make little-endian streams and storages, SampleMsg
 * joins them into one message, and the tests read it both through TSMMSGFile and through
 * LoadMsgIntoEmailMessage. RTF decompression is checked on its own with hex vectors. The expected
 * values follow the sample by position, so a change to its attachments or recipients moves indexes
 * in the tests.
 */
#include "mail/screens/ExtMSG.h"
#include "mail/engine/ExtEmailMessage.h"
#include "platform/structuredstorage/CompoundFile.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

TCompoundNode Stream(const QString &name, const QByteArray &data)
{
    return {name, false, data, {}};
}

TCompoundNode Text(quint32 tag, const QString &text)
{
    // The tag becomes eight upper-case hex digits after a lower-case prefix: 0x0037001F gives
    // "__substg1.0_0037001F". toUpper binds to the digits only. The data is UTF-16 without a
    // terminator, two bytes per unit.
    return Stream(QStringLiteral("__substg1.0_") + QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper(),
        QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
}

QByteArray Le16(quint16 v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Le64(quint64 v)
{
    QByteArray b(8, 0);
    qToLittleEndian(v, b.data());
    return b;
}

/// A property stream: the header, then entries of type, id, flags and an 8-byte field.
QByteArray PropertyStream(int header, const QList<std::tuple<quint16, quint16, QByteArray>> &entries)
{
    QByteArray bytes(header, '\0');
    // Each entry takes 2 + 2 + 4 + 8 = 16 bytes. The field is padded or cut to exactly 8, so a
    // 4-byte integer does not shift the entries behind it.
    for (const auto &[type, id, field] : entries)
        bytes += Le16(type) + Le16(id) + Le32(6) + field.leftJustified(8, '\0', true);
    return bytes;
}

QByteArray FromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

/// A message with subject, bodies, sender, two To names (one matched by a recipient storage), a date,
/// a file attachment, a nameless picture with a content id, and an embedded message.
QByteArray SampleMsg()
{
    // 2026-03-03 09:15:00 UTC as FILETIME.
    const quint64 filetime
        = (quint64(QDateTime(QDate(2026, 3, 3), QTime(9, 15), Qt::UTC).toSecsSinceEpoch()) + 11644473600ULL)
        * 10000000ULL;
    // The display name equals the first To name of the root; that match is what gives Bob Baker
    // his address.
    TCompoundNode recipient {QStringLiteral("__recip_version1.0_#00000000"), true, {},
        {Text(0x3001001F, QStringLiteral("Bob Baker")), Text(0x39FE001F, QStringLiteral("bob@example.org")),
            Stream(QStringLiteral("__properties_version1.0"), PropertyStream(8, {}))}};
    TCompoundNode file {QStringLiteral("__attach_version1.0_#00000000"), true, {},
        {Stream(QStringLiteral("__substg1.0_37010102"), QByteArray("%PDF-1.4 data")),
            Text(0x3707001F, QStringLiteral("report.pdf")), Text(0x370E001F, QStringLiteral("application/pdf"))}};
    // Has no file name on purpose, so the reader must make one up, and its content id is stored
    // without angle brackets.
    TCompoundNode picture {QStringLiteral("__attach_version1.0_#00000001"), true, {},
        {Stream(QStringLiteral("__substg1.0_37010102"), QByteArray("\x89PNG")),
            Text(0x3712001F, QStringLiteral("pic@1"))}};
    // The 3701000D node is a storage, not a stream, and holds a message of its own. The length 9
    // counts the closing zero of the 8-bit string, which a plain literal would lose.
    TCompoundNode embedded {QStringLiteral("__attach_version1.0_#00000002"), true, {},
        {{QStringLiteral("__substg1.0_3701000D"), true, {},
            {Stream(QStringLiteral("__substg1.0_001A001E"), QByteArray("IPM.Note\0", 9)),
                Stream(QStringLiteral("__properties_version1.0"), PropertyStream(24, {}))}}}};
    // The To list ends in a semicolon, which must not yield a third address. In the property
    // stream an entry of type 0x00FF stands before the date, so the date check also shows that the
    // reader gets past it.
    TCompoundNode root {QString(), true, {},
        {Text(0x0037001F, QStringLiteral("Quarterly return")), Text(0x1000001F, QStringLiteral("Plain body")),
            Stream(QStringLiteral("__substg1.0_10130102"), QByteArray("<p>HTML body</p>")),
            Text(0x0042001F, QStringLiteral("Ann Smith")), Text(0x0C1F001F, QStringLiteral("ann@example.com")),
            Text(0x0E04001F, QStringLiteral("Bob Baker; Carl;")), Text(0x1035001F, QStringLiteral("<m-1@example.com>")),
            Stream(QStringLiteral("__properties_version1.0"),
                PropertyStream(
                    32, {{0x00FF, 0x1234, Le64(1)}, {0x0040, 0x0039, Le64(filetime)}, {0x0003, 0x0E07, Le32(9)}})),
            recipient, file, picture, embedded}};
    return BuildCompoundFile(root);
}

} // namespace

TEST(ExtMSG, DecompressRtfKnownVectors)
{
    struct Case {
        const char *Compressed;
        const char *Text;
    } cases[] = {
        {"2d0000002b0000004c5a4675f1c5c7a703000a0072637067313235423 20af32068656c090020627705b06c647d0a800fa0",
            "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n"},
        {"1a0000001c0000004c5a4675e2d44b51410004205758595a0d6e7d010eb0", "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}"},
    };
    // The sizes in the headers match the texts: 0x2b is 43 characters, 0x1c is 28. In the second
    // vector the token 0d6e asks for 16 bytes starting at the four letters WXYZ, so the copy must
    // read bytes it has itself just written.
    for (const Case &c : cases) {
        qint32 size = 0;
        qsizetype consumed = 0;
        EXPECT_EQ(DecompressRTF(FromHex(c.Compressed), size, consumed), QString::fromLatin1(c.Text));
    }
    // Both outputs start at -1, so the zero below shows that the size is set even when the input
    // is too short to decode.
    qint32 size = -1;
    qsizetype consumed = -1;
    EXPECT_EQ(DecompressRTF(QByteArray(16, 'x'), size, consumed), QString());
    EXPECT_EQ(size, 0);
    // A header claiming far more than the data holds stops at the data's end.
    QByteArray bogus = FromHex("ffffff7fffffff7f4c5a467500000000") + QByteArray(40, '\xff');
    // A two-byte reference yields at most 15 + 2 = 17 bytes, so 17 per input byte is a generous
    // ceiling: 680 characters here, against the 2147483647 claimed.
    EXPECT_LE(DecompressRTF(bogus, size, consumed).size(), 40 * 17);
}

TEST(ExtMSG, HeadersBodiesAndAttachments)
{
    TSMMSGFile msg;
    msg.LoadFromBytes(SampleMsg());
    EXPECT_EQ(msg.GetSubject(), QStringLiteral("Quarterly return"));
    EXPECT_EQ(msg.GetBody(), QStringLiteral("Plain body"));
    EXPECT_EQ(msg.GetHTMLBody(), QStringLiteral("<p>HTML body</p>"));
    EXPECT_EQ(msg.GetAttachmentCount(), 3);
    // Stops the test on a null node, because the next line dereferences it. Index 3 below is one
    // past the last attachment and must give null.
    ASSERT_TRUE(msg.GetAttachment(2));
    EXPECT_EQ(TSMMSGFile::AttachmentKind(*msg.GetAttachment(2)), TMSGAttachmentKind::akMessage);
    EXPECT_EQ(TSMMSGFile::AttachmentKind(*msg.GetAttachment(0)), TMSGAttachmentKind::akAttachment);
    EXPECT_FALSE(msg.GetAttachment(3));

    TExtEmailMessage email;
    LoadMsgIntoEmailMessage(SampleMsg(), email);
    const TMimeMessage &m = email.GetIdMessage();
    EXPECT_EQ(m.From, (TMimeAddress {QStringLiteral("Ann Smith"), QStringLiteral("ann@example.com")}));
    ASSERT_EQ(m.To.size(), 2);
    EXPECT_EQ(m.To.at(0), (TMimeAddress {QStringLiteral("Bob Baker"), QStringLiteral("bob@example.org")}));
    // Carl has no recipient storage, so the name stays and the address is empty.
    EXPECT_EQ(m.To.at(1), (TMimeAddress {QStringLiteral("Carl"), QString()}));
    EXPECT_EQ(m.MessageId, QStringLiteral("m-1@example.com"));
    EXPECT_EQ(m.Date.toUTC(), QDateTime(QDate(2026, 3, 3), QTime(9, 15), Qt::UTC));
    EXPECT_EQ(email.GetTextBody(), QStringLiteral("Plain body"));
    EXPECT_EQ(email.GetHtmlBody(false), QStringLiteral("<p>HTML body</p>"));
    EXPECT_EQ(email.GetAttachmentCount(true), 2); // the embedded message is not transferred
    // The attachments are reached by fixed position in the part list, so a change in the parts
    // placed ahead of them breaks these lines.
    const TMimePart &pdf = m.Parts.at(3);
    EXPECT_EQ(pdf.FileName, QStringLiteral("report.pdf"));
    EXPECT_EQ(pdf.ContentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf.Data, QByteArray("%PDF-1.4 data"));
    const TMimePart &png = m.Parts.at(4);
    // Only the prefix is compared, since the number behind it depends on where the node stands in
    // the tree.
    EXPECT_TRUE(png.FileName.startsWith(QLatin1String("Attachment "))) << png.FileName.toStdString();
    EXPECT_EQ(png.ContentID, QStringLiteral("<pic@1>"));
    EXPECT_EQ(png.ContentDisposition, QStringLiteral("inline"));
    // Round trip: writing the mail and parsing it again must give equal parts and the same
    // subject.
    const TMimeMessage written = TMimeMessage::Parse(m.Write());
    EXPECT_EQ(written.Parts, m.Parts);
    EXPECT_EQ(written.Subject, m.Subject);
}

TEST(ExtMSG, DamagedFilesGiveTheMessageAndAnEmptyMail)
{
    const QByteArray good = SampleMsg();
    // No bytes, bytes that are no compound file, and a file cut off 188 bytes after its 512-byte
    // header.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("{\\rtf1 not a msg}"), good.left(700)}) {
        TExtEmailMessage email;
        // A subject set beforehand shows that a failed load also clears what the message held.
        email.SetSubject(QStringLiteral("before"));
        try {
            LoadMsgIntoEmailMessage(bytes, email);
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The email message is not in a valid MSG format"));
        }
        EXPECT_TRUE(email.GetSubject().isEmpty());
    }
}
