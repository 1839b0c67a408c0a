/*
 * Brings an extension and a mask list into one form, so that membership becomes a plain substring
 * search.
 */
#include "security/ClassFileAssociations.h"

#include "foundation/text/TextRoutines.h"

namespace bcv {

QString FileAssociationToFileMasks(TFileAssociation AKind)
{
    return GetFileMasksOfAssociation(AKind);
}

bool IsExtensionInMaskList(const QString &AExtension, const QString &AMaskList)
{
    QString list = Trim(AMaskList);
    QString mask = Trim(AExtension);
    if (list.isEmpty() || mask.isEmpty())
        return false;
    if (!list.endsWith(u';'))
        list += u';';
    if (mask.startsWith(u'.'))
        mask.prepend(u'*');
    else if (!mask.startsWith(u'*'))
        mask.prepend(QStringLiteral("*."));
    // The closing ";" makes the match whole: "xls" becomes "*.xls;", which is not found within
    // "*.xlsx;".
    if (!mask.endsWith(u';'))
        mask += u';';
    return list.contains(mask, Qt::CaseSensitive);
}

} // namespace bcv
