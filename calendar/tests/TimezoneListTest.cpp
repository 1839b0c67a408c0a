/*
 * Checks the time zone lists offered for selection: the offset texts, the order and captions of a
 * filled list, and the lookup from a name to an index and on to a zone. Offsets depend on the
 * date, so the tests pass a fixed winter or summer moment instead of the current time.
 */
#include "calendar/ClassTimezoneList.h"
#include "foundation/text/LibWinToIanaMap.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {
const TDateTime Winter = QDateTimeToDateTime(QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::UTC));
const TDateTime Summer = QDateTimeToDateTime(QDateTime(QDate(2025, 7, 15), QTime(12, 0), Qt::UTC));
} // namespace

TEST(TimezoneListTest, OffsetTexts)
{
    EXPECT_EQ(
        TTimeZoneList::OffsetText(QTimeZone(QByteArrayLiteral("Asia/Kolkata")), Winter), QStringLiteral("UTC+05:30"));
    EXPECT_EQ(TTimeZoneList::OffsetText(QTimeZone(QByteArrayLiteral("America/Sao_Paulo")), Winter),
        QStringLiteral("UTC-03:00"));
    EXPECT_EQ(TTimeZoneList::OffsetText(QTimeZone(QByteArrayLiteral("Etc/UTC")), Winter), QStringLiteral("UTC+00:00"));
}

TEST(TimezoneListTest, WindowsListKeepsEveryNameSortedByCurrentOffset)
{
    TTimeZoneList list;
    list.Fill(TTimeZoneList::ltWindowsNames, Summer);
    // One entry for each Windows name, even where several names share an offset.
    ASSERT_EQ(list.Count(), WinToIanaMap::GetWindowsTimezoneCount());
    for (int i = 1; i < list.Count(); ++i) {
        const int before = list.Item(i - 1).Zone.offsetFromUtc(DateTimeToQDateTime(Summer, Qt::UTC));
        const int after = list.Item(i).Zone.offsetFromUtc(DateTimeToQDateTime(Summer, Qt::UTC));
        ASSERT_LE(before, after);
        // Zones with equal offsets are ordered by caption, ignoring case.
        if (before == after) {
            EXPECT_LE(list.Item(i - 1).Caption.compare(list.Item(i).Caption, Qt::CaseInsensitive), 0);
        }
    }
    // Summer time in force: Berlin sorts at +02:00.
    const int berlin = TTimeZoneList::FindTimeZoneIndex(list.Items(), QStringLiteral("W. Europe Standard Time"));
    ASSERT_GE(berlin, 0);
    EXPECT_EQ(list.Item(berlin).Caption, QStringLiteral("(UTC+02:00) W. Europe Standard Time"));

    list.Fill(TTimeZoneList::ltWindowsWithIanaNames, Summer);
    // Here each Windows zone accounts for two entries.
    EXPECT_EQ(list.Count(), 2 * WinToIanaMap::GetWindowsTimezoneCount());
}

TEST(TimezoneListTest, SelectionFallsBackToTheMachineZone)
{
    TTimeZoneList list;
    list.Fill(TTimeZoneList::ltIanaNames, Winter);
    EXPECT_GT(list.Count(), 300);
    EXPECT_EQ(TTimeZoneList::FindTimeZoneIndex(list.Items(), QStringLiteral("No/Such_Zone")), -1);
    // The -1 of a failed lookup can be passed straight on and selects the machine's own zone.
    EXPECT_EQ(TTimeZoneList::GetSelectedTimeZoneFromList(list.Items(), -1), WinToIanaMap::LocalIanaZone());
    const int tokyo = TTimeZoneList::FindTimeZoneIndex(list.Items(), QStringLiteral("Asia/Tokyo"));
    ASSERT_GE(tokyo, 0);
    EXPECT_EQ(TTimeZoneList::GetSelectedTimeZoneFromList(list.Items(), tokyo).id(), QByteArrayLiteral("Asia/Tokyo"));
}
