/*
 * Builds the Variant and text shapes that several column families share, on top of the
 * ColumnValues field readers. The gated shapes compare the database's schema version before they
 * touch the row, and the user names come from the users cache, so both raise when the context has
 * no factory.
 */
#include "gui/columns/GridViewColumnValueShapes.h"

#include "datacache/ClassDeletedNonDeletedStatus.h"
#include "datacache/DBC_Factory.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ValueTexts.h"

namespace bcv::ColumnValues {

Variant ByteZero()
{
    return Variant::FromInteger(varByte, 0);
}

Variant DeletedStatus(const IGridViewColumnRow &ARow, const QString &AName)
{
    return qint32(
        TDeletedNonDeletedStatusHelper::ToInt(TDeletedNonDeletedStatusHelper::FromBoolean(Flag(ARow, AName))));
}

Variant GatedId(const IGridViewColumnRow &ARow, const QString &AName, int AFromVersion)
{
    // With AFromVersion 50, version 49 gives the byte 0 and version 50 reads the id, which is 0
    // for a null field.
    return TablesVersionDB() < AFromVersion ? ByteZero() : Variant(Id(ARow, AName));
}

Variant GatedValue(const IGridViewColumnRow &ARow, const QString &AName, int AFromVersion)
{
    return TablesVersionDB() < AFromVersion ? Variant::Null() : ARow.TryValueByName(AName, Variant::Null());
}

QString UserNameOf(const IGridViewColumnRow &ARow, const QString &AName)
{
    return Factory().GetDBC<TDBC_Users>()->GetUserNameByID(Id(ARow, AName));
}

QString UserNameOrEmptyOf(const IGridViewColumnRow &ARow, const QString &AName)
{
    return Factory().GetDBC<TDBC_Users>()->GetNameOrEmptyByID(Id(ARow, AName));
}

QString StoredDateText(const IGridViewColumnRow &ARow, const QString &AName)
{
    return DateToYmdTextOrEmpty(Float(ARow, AName));
}

QString TrimmedLowerText(const IGridViewColumnRow &ARow, const QString &AName)
{
    return LowerAscii(TrimmedText(ARow, AName));
}

QString LowerAscii(QString AText)
{
    // Adding 32 turns 'A' (65) into 'a' (97). Accented letters are left alone, and AText is a
    // copy, so the caller's string does not change.
    for (QChar &c : AText)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return AText;
}

} // namespace bcv::ColumnValues
