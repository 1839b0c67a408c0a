/*
 * Converts the mail filter between its enum, its menu and entity texts, its stored number and the
 * code of the mail table to read. The functions share no state, and a number from outside goes
 * through IntToEmailEntityFilter before it is used as a filter.
 */
#include "records/billing/ClassEmailEntityFilter.h"

namespace bcv {

QString EmailEntityFilterToText(TEmailEntityFilter AFilter)
{
    switch (AFilter) {
    case tlemCustomer:
        return QStringLiteral("Client");
    case tlemUser:
        return QStringLiteral("User");
    case tlemProject:
        return QStringLiteral("Project");
    case tlemTask:
        return QStringLiteral("Task");
    case tlemProblem:
        return QStringLiteral("Problem");
    default:
        return QString();
    }
}

void FillEmailEntityFilterStrings(TStringObjectList &AList)
{
    const std::pair<const char *, TEmailEntityFilter> entries[]
        = {{"Customer emails", tlemCustomers}, {"User emails", tlemUsers}, {"Clutter emails", tlemClutter},
            {"Outgoing emails", tlemOutgoingEmails}, {"Unsent emails", tlemUnsentEmails}};
    for (const auto &[text, filter] : entries)
        AList.append({QString::fromLatin1(text), EmailEntityFilterToInt(filter)});
}

TEmailEntityFilter IntToEmailEntityFilter(qint64 AValue)
{
    // The range test comes before the cast because the enum is eight bits wide: 258 would
    // otherwise wrap to 2 and pass as tlemCustomers.
    return AValue >= tlemAll && AValue <= tlemUnsentEmails ? TEmailEntityFilter(AValue) : tlemAll;
}

int EmailEntityFilterToEmailTableCode(TEmailEntityFilter AFilter)
{
    return AFilter == tlemOutgoingEmails ? 2 : AFilter == tlemUnsentEmails ? 3 : 1;
}

} // namespace bcv
