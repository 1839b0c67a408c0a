/*
 * Checks the mapping between Windows time zone names and IANA zone ids, in both directions. A
 * territory code picks one of several IANA zones linked to a Windows name, and without one a
 * default link is used. Lookups differ in how they fail: some hand the input or an empty text
 * back, others raise an Exception. The last two tests depend on the machine, since they use the
 * time zone data and the local zone that Qt finds there.
 */
#include "foundation/text/LibWinToIanaMap.h"
#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TEST(WinToIanaMap, ConvertsWindowsNamesToIana)
{
    // Windows names and territories are matched without regard to ASCII case, and an empty
    // territory picks the default link. So "Central Standard Time" gives America/Chicago for "us"
    // but CST6CDT for "ZZ".
    const struct {
        const char *Windows, *Territory, *Iana;
    } cases[] = {
        {"w. europe standard time", "", "Europe/Berlin"}, {"Central Standard Time", "us", "America/Chicago"},
        {"Central Standard Time", "ZZ", "CST6CDT"}, {"tzone://Microsoft/Utc", "", "Etc/GMT"},
        {"UTC", "GL", "America/Danmarkshavn"}, {"Dateline Standard Time", "001", "Etc/GMT+12"},
        {"GMT Standard Time", "", "Europe/London"}, {"India Standard Time", "", "Asia/Calcutta"},
        {"Line Islands Standard Time", "", "Pacific/Kiritimati"},
        {"Not A Zone", "xx", "Not A Zone"}, // unknown names come back, territory unchecked
        {"Central Standard Time", "DE", "Central Standard Time"}, // no link for the pair
        {"Pacific \u017Ftandard Time", "", "Pacific \u017Ftandard Time"}, // only ASCII case folds
    };
    for (const auto &c : cases)
        EXPECT_EQ(WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(S(c.Windows), S(c.Territory)), S(c.Iana))
            << c.Windows;
    try {
        // Once the Windows name is known, the territory id is checked too. "QQ" raises, unlike
        // "DE" above, which is a known id that merely has no link to that zone.
        WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(S("UTC"), S("QQ"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S("Unknown IANA territory id: \"QQ\""));
    }
}

TEST(WinToIanaMap, ConvertsIanaToWindowsAndListsLinks)
{
    EXPECT_EQ(WinToIanaMap::IanaTzNameToWindowsTzName(S("Europe/Berlin")), S("W. Europe Standard Time"));
    // Knox is linked to its Windows zone under the territory US and is not a default, so it is
    // found only when that territory is given.
    EXPECT_EQ(WinToIanaMap::IanaTzNameToWindowsTzName(S("America/Indiana/Knox")), S(""));
    EXPECT_EQ(WinToIanaMap::IanaTzNameToWindowsTzName(S("America/Indiana/Knox"), S("US")), S("Central Standard Time"));
    // IANA ids are matched with exact case, unlike Windows names.
    EXPECT_EQ(WinToIanaMap::IanaTzNameToWindowsTzName(S("europe/berlin")), S(""));

    const QList<TWinToIanaLink> central = WinToIanaMap::GetIanaTzList(S("central standard time"));
    // Stops the test here if the list is too short, because first() and last() need a list that
    // isn't empty.
    ASSERT_GE(central.size(), 4);
    // The order matters: the default link, territory "001", comes first and "ZZ" comes last.
    EXPECT_EQ(central.first(), (TWinToIanaLink {S("001"), S("America/Chicago")}));
    EXPECT_EQ(central.last(), (TWinToIanaLink {S("ZZ"), S("CST6CDT")}));
    EXPECT_TRUE(central.contains(TWinToIanaLink {S("US"), S("America/Indiana/Knox")}));
    try {
        WinToIanaMap::GetIanaTzList(S("Mars Standard Time"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S("Unknown windows timezone name: \"Mars Standard Time\""));
    }

    // Valid indexes run from 0 to 128, and 129 raises. Adding or removing a zone means changing
    // these numbers.
    EXPECT_EQ(WinToIanaMap::GetWindowsTimezoneCount(), 129);
    EXPECT_EQ(WinToIanaMap::GetWindowsTimezoneName(0), S("Dateline Standard Time"));
    EXPECT_EQ(WinToIanaMap::GetWindowsTimezoneName(128), S("Line Islands Standard Time"));
    EXPECT_THROW(WinToIanaMap::GetWindowsTimezoneName(129), Exception);
    EXPECT_TRUE(WinToIanaMap::HasWindowsTzName(S("tzone://Microsoft/Utc")));
    EXPECT_FALSE(WinToIanaMap::HasWindowsTzName(S("Europe/Berlin")));
}

// A misspelled id in the table would otherwise show up only when some user has that zone. The
// result also depends on the zone data installed on the machine.
TEST(WinToIanaMap, EveryIdentifierIsAZoneOfTheDatabase)
{
    // Old CLDR spellings are kept; the time-zone database still knows them as links.
    for (int i = 0; i < WinToIanaMap::GetWindowsTimezoneCount(); ++i)
        for (const TWinToIanaLink &link : WinToIanaMap::GetIanaTzList(WinToIanaMap::GetWindowsTimezoneName(i)))
            EXPECT_TRUE(QTimeZone(link.IanaId.toLatin1()).isValid()) << link.IanaId.toStdString();
}

TEST(WinToIanaMap, SwapsLocalZoneObjects)
{
    const QTimeZone local = WinToIanaMap::LocalIanaZone();
    ASSERT_TRUE(local.isValid());
    const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
    EXPECT_EQ(WinToIanaMap::TryTransformLocalToIana(tokyo), tokyo);
    // Tokyo must come back unchanged as a zone that isn't local. On a machine that runs on Tokyo
    // time, UTC takes its place.
    EXPECT_EQ(WinToIanaMap::TryTransformIanaToLocal(tokyo == local ? QTimeZone::utc() : tokyo),
        tokyo == local ? QTimeZone::utc() : tokyo);
    // The swap is checked only where Qt's system zone id equals the local IANA id; elsewhere the
    // two sides would not name the same zone.
    if (QTimeZone::systemTimeZoneId() == local.id()) {
        EXPECT_EQ(WinToIanaMap::TryTransformLocalToIana(QTimeZone::systemTimeZone()), local);
        EXPECT_EQ(WinToIanaMap::TryTransformIanaToLocal(local), QTimeZone::systemTimeZone());
    }
}

} // namespace
