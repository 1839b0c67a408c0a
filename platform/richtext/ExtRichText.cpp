#include "platform/richtext/ExtRichText.h"

#include "platform/richtext/Rtf.h"

#include <QCryptographicHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>

namespace bcv {

bool TExtRichText::HasRichText() const
{
    return RichTextZip.IsByteArray() && !RichTextZip.ToByteArray().isEmpty();
}

void TExtRichText::MakeBlank()
{
    PlainText.clear();
    RichTextZip = Variant::Null();
}

qint32 TExtRichText::GetRichTextHashCode() const
{
    if (!HasRichText())
        return 0;
    const QByteArray digest = QCryptographicHash::hash(RichTextZip.ToByteArray(), QCryptographicHash::Md5);
    return qFromLittleEndian<qint32>(digest.constData());
}

QByteArray TExtRichText::GetRtf() const
{
    if (!HasRichText())
        return {};
    // qUncompress wants Qt's four-byte size prefix; the stored form is the bare zlib stream. The size
    // is only a first guess: qUncompress grows its buffer as needed.
    const QByteArray packed = RichTextZip.ToByteArray();
    QByteArray prefixed(4, '\0');
    qToBigEndian<quint32>(quint32(qMin<qsizetype>(packed.size() * 8, 64 * 1024 * 1024)), prefixed.data());
    const QByteArray rtf = qUncompress(prefixed + packed);
    if (rtf.isEmpty())
        throw ERtfError(QStringLiteral("The stored rich text is damaged and cannot be unpacked."));
    return rtf;
}

void TExtRichText::SetRtf(const QByteArray &ARtf)
{
    if (ARtf.isEmpty())
        RichTextZip = Variant::Null();
    else
        RichTextZip = Variant(qCompress(ARtf).mid(4));
}

void TExtRichText::Assign(const QTextDocument &ADocument)
{
    PlainText = ADocument.toPlainText();
    SetRtf(SaveRtf(ADocument));
}

void TExtRichText::InsertInto(QTextCursor &ACursor) const
{
    if (HasRichText())
        InsertRtf(ACursor, GetRtf());
    else
        ACursor.insertText(PlainText);
}

} // namespace bcv
