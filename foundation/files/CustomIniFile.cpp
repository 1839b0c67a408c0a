/*
 * Turns the string operations that a subclass supplies into typed reads and writes. The writes
 * format their value and hand it to WriteString. The number and date reads ask ReadString for text
 * with an empty default, trim it and convert it, so a missing entry, an empty one and one that
 * does not convert all give the caller's default.
 */
#include "foundation/files/CustomIniFile.h"

#include "foundation/core/Variant.h"
#include "foundation/text/TextRoutines.h"

namespace bcv {

// Judged by the names ReadSection returns, so a section that is there but has no lines counts as
// missing.
bool TCustomIniFile::SectionExists(const QString &Section) const
{
    QStringList names;
    ReadSection(Section, names);
    return !names.isEmpty();
}

bool TCustomIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    QStringList names;
    ReadSection(Section, names);
    return names.contains(Ident, Qt::CaseInsensitive);
}

qint32 TCustomIniFile::ReadInteger(const QString &Section, const QString &Ident, qint32 Default) const
{
    const QString text = Trim(ReadString(Section, Ident, QString()));
    bool ok = false;
    // Hexadecimal spells the 32 bits (so "$FFFFFFFF" is -1); decimal must fit the signed range.
    const bool hex = text.startsWith(QLatin1Char('$')) || text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    if (hex) {
        // Parsed unsigned so that all 32 bits fit, then reinterpreted: "$FFFFFFFE" reads as
        // 4294967294 and gives -2. A value above 32 bits, or a prefix without digits, gives the
        // default.
        const quint32 bits = text.mid(text.startsWith(QLatin1Char('$')) ? 1 : 2).toUInt(&ok, 16);
        return ok ? static_cast<qint32>(bits) : Default;
    }
    const qint32 value = text.toInt(&ok, 10);
    return ok ? value : Default;
}

void TCustomIniFile::WriteInteger(const QString &Section, const QString &Ident, qint32 Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TCustomIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    // Words such as "true" are not integers and so give Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) const
{
    bool ok = false;
    const double value = Trim(ReadString(Section, Ident, QString())).toDouble(&ok);
    return ok ? value : Default;
}

void TCustomIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value)
{
    // Fifteen significant digits write 0.1 as "0.1", not "0.10000000000000001".
    WriteString(Section, Ident, QString::number(Value, 'g', 15));
}

TDateTime TCustomIniFile::ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default) const
{
    const QString text = Trim(ReadString(Section, Ident, QString()));
    if (text.isEmpty())
        return Default;
    try {
        return Variant(text).ToDateTime();
    } catch (const Exception &) {
        return Default;
    }
}

void TCustomIniFile::WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value)
{
    WriteString(Section, Ident, Variant::FromDateTime(Value).ToString());
}

} // namespace bcv
