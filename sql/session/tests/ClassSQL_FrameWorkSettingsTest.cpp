/*
 * Saves connection profiles in each of their stored forms (registry keys, ini file, invitation
 * text) and checks what comes back. A typical test takes a SampleProfile, saves it, looks at the
 * raw keys or text through TRegistry, TIniStringList or string splitting, then loads into another
 * record and compares the two with ExpectSameProfile. The raw look matters because a key renamed
 * alike in saving and loading would still pass a round trip. The fixture names are aliases of
 * ProfileFixture that group the tests by form. Steps within a test build on the keys or files left
 * by the steps before them, so their order counts.
 */
#include "sql/session/tests/ProfileFixture.h"

#include "foundation/files/IniStringList.h"
#include "foundation/files/StdFileRoutines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>

#include <sys/stat.h>

using namespace bcv;
using namespace bcv::test;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Parent key of the stored profiles: each direct subkey is one profile, so KeyNames(Product) is
// the list of connections.
const QString Product = QStringLiteral("Software\\Brindlecove");

// Turns a raised Exception into its text, so that a failure can be compared like a value. When
// nothing is raised the marker text comes back, which equals none of the expected messages and so
// fails the comparison. Other exception types pass through to the test framework.
QString MessageOf(const std::function<void()> &AProc)
{
    try {
        AProc();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// Converts for the gmock string matchers, which work on std::string, and for readable failure
// output; QString's conversion gives UTF-8.
std::string S(const QString &AText)
{
    return AText.toStdString();
}

// Permission bits alone: the mask drops the file type, so a regular file's 0100600 reads as 0600.
// A file that cannot be examined gives -1, which equals no mode, so a file that was not written
// fails the check too.
int FileMode(const QString &AFileName)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(AFileName).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Names of the direct subkeys. Opening read-only keeps the look from creating the key. An absent
// key and a key without subkeys both give an empty list, so existence is tested separately with
// ConnectionExistsInRegistry.
QStringList KeyNames(const QString &APath)
{
    TRegistry reg;
    return reg.OpenKeyReadOnly(APath) ? reg.GetKeyNames() : QStringList();
}

using ProfileRegistryTest = ProfileFixture;

// ---- The registry store -------------------------------------------------------------------------

TEST_F(ProfileRegistryTest, ASavedProfileIsStoredUnderThePartsKeyNamesAndLoadsBackWhole)
{
    const TSQL_FrameWorkSettings saved = SampleProfile();
    // Saving runs on a temporary copy, so the const original stays the reference for the
    // comparisons below, whatever saving does to its own object.
    TSQL_FrameWorkSettings(saved).SaveToRegistry(QStringLiteral("Office"));

    TRegistry reg;
    // Asserted rather than expected, because the reads below mean nothing without an open key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(Product + QStringLiteral("\\Office")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("UserLogin")), saved.UserLogin);
    EXPECT_EQ(reg.ReadString(QStringLiteral("UserPassword")), saved.UserPassword);
    EXPECT_EQ(reg.ReadString(QStringLiteral("UpdateServer")), saved.UpdateServer);
    // Flags and enumerations are stored as integers, here true as 1, while the text fields are
    // stored as strings.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("DomainAuthentication")), 1);
    EXPECT_EQ(reg.ReadString(QStringLiteral("DBCatalogue")), saved.DatabaseConnectionSettings.DBCatalogue);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("DBDriver")), 1);
    // Mail accounts sit one level down: EmailSettings names the default address, and beneath it
    // each address has its own key with an EmailAccount subkey. That lets one profile hold several
    // accounts.
    ASSERT_TRUE(reg.OpenKeyReadOnly(Product + QStringLiteral("\\Office\\EmailSettings")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DefaultEmail")), QStringLiteral("jane.1@example.test"));
    ASSERT_TRUE(
        reg.OpenKeyReadOnly(Product + QStringLiteral("\\Office\\EmailSettings\\jane.1@example.test\\EmailAccount")));
    // The password is stored exactly as the record holds it; saving to the registry adds no
    // further enciphering.
    EXPECT_EQ(
        reg.ReadString(QStringLiteral("AuthenticationPassword")), saved.EmailAccountSettings.AuthenticationPassword);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PortPOP")), 110);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PortSMTP")), 587);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("ConnectionSecurity")), 3);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("AuthenticationMethod")), 3);

    TSQL_FrameWorkSettings loaded;
    loaded.LoadFromRegistry(QStringLiteral("office")); // key names compare without regard to case
    ExpectSameProfile(saved, loaded);

    // The name is looked up without its surrounding spaces.
    EXPECT_TRUE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral(" Office ")));
    EXPECT_TRUE(TSQL_FrameWorkSettings::AnyConnectionExistsInRegistry());
    // Unlike key names, the GUID is compared with regard to case: the lower-case form finds no
    // profile, and that is reported as an empty name rather than an exception.
    EXPECT_EQ(TSQL_FrameWorkSettings::GetConnectionByDBGUID(QStringLiteral("{GUID-1}")), QStringLiteral("Office"));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetConnectionByDBGUID(QStringLiteral("{guid-1}")), QString());
}

// Follows the set of profile keys through copy, rename and delete. Samples "a" and "b" differ in
// content, so a later load tells which profile a key really holds.
TEST_F(ProfileRegistryTest, ProfilesAreListedCopiedRenamedAndDeletedWithEverythingBelowThem)
{
    EXPECT_FALSE(TSQL_FrameWorkSettings::AnyConnectionExistsInRegistry());
    SampleProfile(QStringLiteral("a")).SaveToRegistry(QStringLiteral("Alpha"));
    SampleProfile(QStringLiteral("b")).SaveToRegistry(QStringLiteral("Beta"));
    // Other subsystems keep their own entries in a profile's key; they travel with it.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Product + QStringLiteral("\\Alpha\\FileDialogs"), true));
        reg.WriteString(QStringLiteral("Import"), QStringLiteral("/home/jane/in"));
    }
    EXPECT_EQ(KeyNames(Product), (QStringList {QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    // With false as the last argument the source stays, so this is a plain copy. The comparisons
    // below cover the profile's values, its mail accounts and the foreign FileDialogs key.
    TSQL_FrameWorkSettings::CopyConnectionInRegistry(QStringLiteral("Alpha"), QStringLiteral("Copy"), false);
    TSQL_FrameWorkSettings copy;
    copy.LoadFromRegistry(QStringLiteral("Copy"));
    ExpectSameProfile(SampleProfile(QStringLiteral("a")), copy);
    EXPECT_EQ(KeyNames(Product + QStringLiteral("\\Copy")),
        (QStringList {QStringLiteral("EmailSettings"), QStringLiteral("FileDialogs")}));
    EXPECT_TRUE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Alpha")));

    // With true the source is removed after copying, which makes the call a rename: Alpha leaves
    // the list and Gamma joins it.
    TSQL_FrameWorkSettings::CopyConnectionInRegistry(QStringLiteral("Alpha"), QStringLiteral("Gamma"), true);
    EXPECT_EQ(
        KeyNames(Product), (QStringList {QStringLiteral("Beta"), QStringLiteral("Copy"), QStringLiteral("Gamma")}));

    // Onto an existing name, or from a missing one: nothing changes and nothing is raised.
    TSQL_FrameWorkSettings::CopyConnectionInRegistry(QStringLiteral("Beta"), QStringLiteral("gamma"), true);
    TSQL_FrameWorkSettings::CopyConnectionInRegistry(QStringLiteral("Nowhere"), QStringLiteral("Delta"), true);
    // Gamma must still hold sample "a". Had the copy from Beta onto "gamma" gone through, it would
    // hold "b"; and Beta must still be listed, since a refused rename may not delete its source.
    TSQL_FrameWorkSettings gamma;
    gamma.LoadFromRegistry(QStringLiteral("Gamma"));
    ExpectSameProfile(SampleProfile(QStringLiteral("a")), gamma);
    EXPECT_EQ(
        KeyNames(Product), (QStringList {QStringLiteral("Beta"), QStringLiteral("Copy"), QStringLiteral("Gamma")}));

    // Deleting finds the key whatever the case of the name, and a name without a key is passed
    // over silently.
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(QStringLiteral("COPY"));
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(QStringLiteral("Nowhere"));
    EXPECT_EQ(KeyNames(Product), (QStringList {QStringLiteral("Beta"), QStringLiteral("Gamma")}));
}

TEST_F(ProfileRegistryTest, MissingProfilesAndValuesAreReportedOrReadAsTheyShould)
{
    // The message quotes the name as it was given: the blank name appears with its two spaces, not
    // trimmed.
    EXPECT_EQ(MessageOf([] { TSQL_FrameWorkSettings().LoadFromRegistry(QStringLiteral("Nope")); }),
        QStringLiteral("Settings for connection \"Nope\" are not found."));
    EXPECT_EQ(MessageOf([] { TSQL_FrameWorkSettings().LoadFromRegistry(QStringLiteral("  ")); }),
        QStringLiteral("Settings for connection \"  \" are not found."));

    SampleProfile().SaveToRegistry(QStringLiteral("Office"));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Product + QStringLiteral("\\Office"), false));
        reg.DeleteValue(QStringLiteral("UserLogin"));
    }
    // The record starts filled, so the empty login below shows that an absent text value
    // overwrites what was held before instead of leaving it in place.
    TSQL_FrameWorkSettings loaded = SampleProfile();
    loaded.LoadFromRegistry(QStringLiteral("Office"));
    EXPECT_EQ(loaded.UserLogin, QString());
    EXPECT_EQ(loaded.UserPassword, SampleProfile().UserPassword);

    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Product + QStringLiteral("\\Office"), false));
        // An absent integer is treated differently from an absent string: it ends the load with an
        // error that names the value.
        reg.DeleteValue(QStringLiteral("DomainAuthentication"));
    }
    const QString message = MessageOf([&] { loaded.LoadFromRegistry(QStringLiteral("Office")); });
    EXPECT_THAT(S(message), StartsWith("Error while reading settings for connection \"Office\": "));
    EXPECT_THAT(S(message), HasSubstr("DomainAuthentication"));
    EXPECT_THAT(S(message), EndsWith(". Please check if you have rights to read information from system registry."));
    // The registry's own message is embedded between a prefix and ". Please check". If its closing
    // full stop were kept, the joined text would contain two in a row.
    EXPECT_THAT(S(message), ::testing::Not(HasSubstr("..")));
}

TEST_F(ProfileRegistryTest, TheMailAccountOfAProfileChoosesAndKeepsItsDefaultAddress)
{
    // A profile whose address is blank is still saved, under the placeholder key "@BlankEmail",
    // because an empty name cannot serve as a key. The placeholder is not made the default.
    TSQL_FrameWorkSettings blank = SampleProfile();
    blank.EmailAccountSettings.FromAddress = QStringLiteral("  ");
    blank.SaveToRegistry(QStringLiteral("Office"));
    EXPECT_EQ(
        KeyNames(Product + QStringLiteral("\\Office\\EmailSettings")), QStringList {QStringLiteral("@BlankEmail")});
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultEmailFromRegistry(QStringLiteral("Office")), QString());

    // The first address saved becomes the default; a later one does not replace it.
    TSQL_FrameWorkSettings first = SampleProfile();
    // The surrounding spaces are dropped from the key name and from the stored default, but the
    // FromAddress value keeps them, as the load further down shows.
    first.EmailAccountSettings.FromAddress = QStringLiteral(" b@example.test ");
    first.SaveToRegistry(QStringLiteral("Office"));
    TSQL_FrameWorkSettings second = SampleProfile();
    second.EmailAccountSettings.FromAddress = QStringLiteral("a@example.test");
    second.EmailAccountSettings.PortSMTP = 2525;
    second.SaveToRegistry(QStringLiteral("Office"));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultEmailFromRegistry(QStringLiteral("Office")),
        QStringLiteral("b@example.test"));
    // First means first in the sorted key list, not first saved: "@" sorts before the letters, so
    // the placeholder precedes both real accounts.
    EXPECT_EQ(
        TSQL_FrameWorkSettings::GetFirstEmailFromRegistry(QStringLiteral("Office")), QStringLiteral("@BlankEmail"));

    // The load follows the default, not the first key; otherwise the blank account would come back
    // here.
    TSQL_FrameWorkSettings loaded;
    loaded.LoadFromRegistry(QStringLiteral("Office"));
    EXPECT_EQ(loaded.EmailAccountSettings.FromAddress, QStringLiteral(" b@example.test "));

    // A default that names no stored account falls back to the first account and is rewritten.
    TSQL_FrameWorkSettings::SetDefaultEmailInRegistry(QStringLiteral("Office"), QStringLiteral("gone@example.test"));
    // An empty old address stands for the placeholder key, which is renamed. With it gone, the
    // first key is the account saved with port 2525, so the fallback below can be recognised by
    // that port.
    TSQL_FrameWorkSettings::RenameEmailSettingsInRegistry(
        QStringLiteral("Office"), QString(), QStringLiteral("z@x"), true);
    loaded.LoadFromRegistry(QStringLiteral("Office"));
    EXPECT_EQ(loaded.EmailAccountSettings.FromAddress, QStringLiteral("a@example.test"));
    EXPECT_EQ(loaded.EmailAccountSettings.PortSMTP, 2525);
    // Loading has repaired the stored default as well, so reading a profile can write to the
    // registry in this case.
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultEmailFromRegistry(QStringLiteral("Office")),
        QStringLiteral("a@example.test"));
    EXPECT_EQ(KeyNames(Product + QStringLiteral("\\Office\\EmailSettings")),
        (QStringList {QStringLiteral("a@example.test"), QStringLiteral("b@example.test"), QStringLiteral("z@x")}));

    // The placeholder belongs to saving a whole profile. Saving a mail account directly under a
    // blank address is refused.
    EXPECT_EQ(MessageOf([] {
        SampleProfile().EmailAccountSettings.SaveAllToRegistry(QStringLiteral("Office"), QStringLiteral(" "));
    }),
        QStringLiteral("Cannot save blank emails to registry"));
}

// Values are written by hand here, because saving a valid record would not produce a non-numeric
// port or codes outside the enumerations.
TEST_F(ProfileRegistryTest, StoredMailIntegersFallBackToTheirDefaults)
{
    TRegistry reg;
    // The true argument creates the key with its parents, so no profile has to be saved first.
    ASSERT_TRUE(reg.OpenKey(
        TSQL_FrameWorkSettings::EmailAccountKeyPath(QStringLiteral("Office"), QStringLiteral("a@b")), true));
    reg.WriteString(QStringLiteral("FromAddress"), QStringLiteral("a@b"));
    reg.WriteString(QStringLiteral("PortSMTP"), QStringLiteral("not a number"));
    reg.WriteInteger(QStringLiteral("ConnectionSecurity"), 9);
    reg.WriteInteger(QStringLiteral("AuthenticationMethod"), -1);

    TSQL_FrameWorkEmailAccountSettings mail;
    mail.LoadAllFromRegistry(QStringLiteral("Office"), QStringLiteral("a@b"));
    EXPECT_EQ(mail.FromAddress, QStringLiteral("a@b"));
    // PortPOP was not written at all, PortSMTP is unreadable, and the two codes lie above and
    // below their ranges. Each ends at its default and none makes the load raise, unlike an absent
    // DomainAuthentication in the profile itself.
    EXPECT_EQ(mail.PortPOP, 995);
    EXPECT_EQ(mail.PortSMTP, 465);
    EXPECT_EQ(mail.ConnectionSecurity, csSSL_ITLS);
    EXPECT_EQ(mail.AuthenticationMethod, amNormalPassword);

    // Loading a missing account leaves the defaults and creates nothing.
    mail.LoadAllFromRegistry(QStringLiteral("Other"), QStringLiteral("a@b"));
    // The record still held the account loaded above, so equality with a new record shows that
    // loading resets it before reading.
    EXPECT_TRUE(mail == TSQL_FrameWorkEmailAccountSettings());
    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Other")));
}

// Walks through the states a new installation passes: no product key, an empty one, a profile
// without a default, a default naming no profile, and a usable default. The first two give the
// same text, the later ones each their own.
TEST_F(ProfileRegistryTest, TheDefaultProfileIsFoundOrItsAbsenceExplained)
{
    const auto loadDefault = [] { TSQL_FrameWorkSettings().LoadDefaultSettingsFromRegistry(); };
    const QString none = QStringLiteral("There are no connections available. Please create a new connection or accept "
                                        "an invitation from your account administrator.");
    EXPECT_EQ(MessageOf(loadDefault), none);
    // Setting the default needs the product key to exist already and raises when it does not; the
    // getter below answers the same state with an empty name.
    EXPECT_THAT(S(MessageOf([] { TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Office")); })),
        StartsWith("Brindlecove connection storage is not available."));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry(), QString());

    {
        TRegistry reg;
        // Creates the product key without a profile, which moves the test to its second state.
        ASSERT_TRUE(reg.OpenKey(Product, true));
    }
    EXPECT_EQ(MessageOf(loadDefault), none);

    SampleProfile().SaveToRegistry(QStringLiteral("Office"));
    EXPECT_THAT(S(MessageOf(loadDefault)), StartsWith("Default connection not found."));

    // The name is stored without checking that such a profile exists; the mismatch comes to light
    // when the default is loaded.
    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Home"));
    EXPECT_THAT(S(MessageOf(loadDefault)), StartsWith("Settings for default connection are not found."));

    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Office"));
    TSQL_FrameWorkSettings loaded;
    // Returns the name of the profile it loaded, so the caller learns which connection is in use.
    EXPECT_EQ(loaded.LoadDefaultSettingsFromRegistry(), QStringLiteral("Office"));
    ExpectSameProfile(SampleProfile(), loaded);
}

TEST_F(ProfileRegistryTest, AppearanceValuesAreKeptOnlyInExistingProfiles)
{
    // Without a profile the setters do nothing and raise nothing. Creating the key for one
    // appearance value would leave a profile that is listed but cannot be loaded.
    TSQL_FrameWorkSettings::SetAppearanceDPIInRegistry(QStringLiteral("Office"), 144);
    TSQL_FrameWorkSettings::SetAppearanceScaleIconsInRegistry(QStringLiteral("Office"), true);
    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(QStringLiteral("Office")), 0);
    EXPECT_FALSE(TSQL_FrameWorkSettings::GetAppearanceScaleIconsFromRegistry(QStringLiteral("Office")));

    SampleProfile().SaveToRegistry(QStringLiteral("Office"));
    // Zero means that no DPI is stored; an existing profile without the value answers the same as
    // a profile that does not exist.
    EXPECT_EQ(TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(QStringLiteral("Office")), 0);
    TSQL_FrameWorkSettings::SetAppearanceDPIInRegistry(QStringLiteral("Office"), 144);
    TSQL_FrameWorkSettings::SetAppearanceScaleIconsInRegistry(QStringLiteral("Office"), true);
    EXPECT_EQ(TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(QStringLiteral("Office")), 144);
    EXPECT_TRUE(TSQL_FrameWorkSettings::GetAppearanceScaleIconsFromRegistry(QStringLiteral("Office")));
}

TEST_F(ProfileRegistryTest, NamesAndAddressesAreEscapedKeyNamesThatNeverReachAnotherKey)
{
    // A name from an invitation or an ini file is outside input: a backslash must not open a path, and an
    // empty name must not address the product key itself.
    SampleProfile(QStringLiteral("a")).SaveToRegistry(QStringLiteral("Alpha"));
    // The same record is saved under two awkward names, and its address contains backslashes and
    // "..", so profile keys and mail account keys are both put to the test.
    TSQL_FrameWorkSettings odd = SampleProfile(QStringLiteral("o"));
    odd.EmailAccountSettings.FromAddress = QStringLiteral("x\\..\\y@example.test");
    odd.SaveToRegistry(QStringLiteral("Alpha\\EmailSettings"));
    odd.SaveToRegistry(QStringLiteral("100% \\"));

    // A backslash becomes %5C and the percent sign itself %25, so "100% \" is stored as "100%25
    // %5C". Escaping the percent sign keeps the mapping reversible: a name that literally contains
    // "%5C" cannot be mistaken for an escaped backslash.
    EXPECT_EQ(KeyNames(Product),
        (QStringList {QStringLiteral("100%25 %5C"), QStringLiteral("Alpha"), QStringLiteral("Alpha%5CEmailSettings")}));
    // Unescaped, the name "Alpha\EmailSettings" would have led into Alpha's own mail key; its
    // single account shows that nothing was added there.
    EXPECT_EQ(KeyNames(Product + QStringLiteral("\\Alpha\\EmailSettings")),
        QStringList {QStringLiteral("jane.a@example.test")});
    // Lookups that return names undo the escaping, so callers see the profile name and the address
    // as they were given.
    EXPECT_EQ(TSQL_FrameWorkSettings::GetConnectionByDBGUID(QStringLiteral("{GUID-o}")), QStringLiteral("100% \\"));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetFirstEmailFromRegistry(QStringLiteral("100% \\")),
        QStringLiteral("x\\..\\y@example.test"));
    TSQL_FrameWorkSettings loaded;
    loaded.LoadFromRegistry(QStringLiteral("Alpha\\EmailSettings"));
    ExpectSameProfile(odd, loaded);

    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QString()));
    EXPECT_EQ(MessageOf([&] { odd.SaveToRegistry(QStringLiteral(" ")); }),
        QStringLiteral("Empty connection name is not allowed."));
    // An empty name must be ignored here, since taken as a path it would address the product key
    // and remove every profile. The lone backslash is escaped to a key that does not exist, and
    // the empty copy source would have copied the whole tree into "All". The count of three shows
    // that none of this happened.
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(QString());
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(QStringLiteral("\\"));
    TSQL_FrameWorkSettings::CopyConnectionInRegistry(QString(), QStringLiteral("All"), false);
    EXPECT_EQ(KeyNames(Product).size(), 3);

    // Deletion uses the same escaping: the odd profile goes while Alpha keeps its mail settings,
    // as the final load confirms.
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(QStringLiteral("Alpha\\EmailSettings"));
    EXPECT_EQ(KeyNames(Product), (QStringList {QStringLiteral("100%25 %5C"), QStringLiteral("Alpha")}));
    loaded.LoadFromRegistry(QStringLiteral("Alpha"));
    ExpectSameProfile(SampleProfile(QStringLiteral("a")), loaded);
}

// ValidateConnectionName returns an empty string for an acceptable name and otherwise the message
// of the first rule broken, so the order of the checks is part of the result.
TEST_F(ProfileRegistryTest, ConnectionNamesAreValidatedInThePartsOrder)
{
    SampleProfile().SaveToRegistry(QStringLiteral("Office"));
    const QString taken = QStringLiteral("Another connection with the same name already exists.");
    const QString tooLong = QStringLiteral("Connection name is too long.");
    const QString badChars
        = QStringLiteral("Connection name must consist of letters, numbers, spaces or the following symbols: .,()_-&");
    // NewName is the wish and PreviousName the name being edited, empty for a new connection. "
    // Office " trims to its previous name and passes. "office" does not equal "Office", so the
    // exemption fails, yet the registry finds the existing key without regard to case: taken. 212
    // characters pass and 213 do not. The 300 percent signs break two rules and report the length,
    // which is therefore checked before the characters. Letters means ASCII letters, so an
    // accented one is refused.
    const struct {
        QString NewName;
        QString PreviousName;
        QString Expected;
    } cases[] = {
        {QStringLiteral("   "), QString(), QStringLiteral("Empty connection name is not allowed.")},
        {QStringLiteral(" Office "), QStringLiteral("Office"), QString()},
        {QStringLiteral("office"), QStringLiteral("Office"), taken},
        {QStringLiteral("Office"), QString(), taken},
        {QStringLiteral("Home (new), A&B - 2.0_x"), QString(), QString()},
        {QString(212, QLatin1Char('a')), QString(), QString()},
        {QString(213, QLatin1Char('a')), QString(), tooLong},
        {QString(300, QLatin1Char('%')), QString(), tooLong},
        {QStringLiteral("a\\b"), QString(), badChars},
        {QStringLiteral("50%"), QString(), badChars},
        {QStringLiteral("Caf\u00e9"), QString(), badChars},
        {QStringLiteral("Tab\tName"), QString(), badChars},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSQL_FrameWorkSettings::ValidateConnectionName(c.NewName, c.PreviousName), c.Expected)
            << S(c.NewName);
}

TEST_F(ProfileRegistryTest, SameDatabaseConnectionComparesTheDatabaseAndTheUserOnly)
{
    // The comparison asks whether two profiles reach the same database as the same user, so a
    // different update server or mail account must not count.
    const TSQL_FrameWorkSettings base = SampleProfile();
    TSQL_FrameWorkSettings other = base;
    other.UpdateServer = QStringLiteral("elsewhere");
    other.EmailAccountSettings.Clear();
    EXPECT_TRUE(base.HasSameDatabaseConnection(other));

    // Each entry alters one field that does count. The last one works because the sample's driver
    // is not SQL Server.
    const std::function<void(TSQL_FrameWorkSettings &)> changes[] = {
        [](TSQL_FrameWorkSettings &s) { s.UserLogin += QLatin1Char('0'); },
        [](TSQL_FrameWorkSettings &s) { s.UserPassword += QLatin1Char('0'); },
        [](TSQL_FrameWorkSettings &s) { s.DomainAuthentication = false; },
        [](TSQL_FrameWorkSettings &s) { s.DatabaseConnectionSettings.DBGUID += QLatin1Char('0'); },
        [](TSQL_FrameWorkSettings &s) { s.DatabaseConnectionSettings.DBDriver = sdtSqlServer; },
    };
    for (const auto &change : changes) {
        // A fresh copy for every change leaves exactly one difference, so no entry can hide behind
        // an earlier one.
        TSQL_FrameWorkSettings changed = base;
        change(changed);
        EXPECT_FALSE(base.HasSameDatabaseConnection(changed));
    }
}

// ---- The ini form -------------------------------------------------------------------------------

using ProfileIniTest = ProfileFixture;

// Saving merges into an existing ini file instead of replacing it, and leaves it readable by its
// owner alone, since it holds the login and password.
TEST_F(ProfileIniTest, AProfileRoundTripsThroughAPrivateIniFileKeepingOtherSections)
{
    const QString file = TempPath(QStringLiteral("office.ini"));
    SaveTextToFile(file, QStringLiteral("[Service]\r\nPort=8080\r\n"));
    // Opens the file to other readers first, so the 0600 found afterwards must come from saving
    // and not from the way the file was created.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);

    TSQL_FrameWorkSettings saved = SampleProfile();
    saved.SaveToIniFile(file, false);
    EXPECT_EQ(FileMode(file), 0600);

    TIniStringList ini;
    ini.LoadFromFile(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Service"), QStringLiteral("Port"), QString()), QStringLiteral("8080"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("User"), QStringLiteral("Login"), QString()), saved.UserLogin);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Global"), QStringLiteral("DomainAuthentication"), QString()),
        QStringLiteral("1"));
    // Connection security is written under ConnSecurity, and the older AuthMethod key is left out.
    // Port in this section is the SMTP port.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Email"), QStringLiteral("ConnSecurity"), QString()), QStringLiteral("3"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Email"), QStringLiteral("AuthMethod")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Email"), QStringLiteral("Port"), QString()), QStringLiteral("587"));

    TSQL_FrameWorkSettings loaded;
    loaded.LoadFromIniFile(file, false);
    // The ini form keeps neither the POP port nor the authentication method.
    saved.EmailAccountSettings.PortPOP = 0;
    saved.EmailAccountSettings.AuthenticationMethod = amNormalPassword;
    ExpectSameProfile(saved, loaded);

    // Enciphered once more on the way out, deciphered on the way in: the held values come back.
    const QString twice = TempPath(QStringLiteral("service.ini"));
    // The second argument adds a layer of enciphering in the file; loading has to be given the
    // same value, or the record would be left holding that extra layer.
    saved.SaveToIniFile(twice, true);
    EXPECT_EQ(FileMode(twice), 0600);
    loaded.LoadFromIniFile(twice, true);
    ExpectSameProfile(saved, loaded);

    // An ini file that does not exist raises nothing, but the record is cleared, so earlier values
    // do not survive.
    loaded.LoadFromIniFile(TempPath(QStringLiteral("missing.ini")), false);
    ExpectSameProfile(TSQL_FrameWorkSettings(), loaded);

    // Mail settings saved on their own get the same private mode as a whole profile.
    const QString mailFile = TempPath(QStringLiteral("mail.ini"));
    saved.EmailAccountSettings.SaveToIniFile(mailFile);
    EXPECT_EQ(FileMode(mailFile), 0600);
}

TEST_F(ProfileIniTest, TheEmailSectionTakesItsDefaultsForMissingAndMalformedValues)
{
    // Two different defaults apply to the port: 25 when the key is absent, 465 when its text is no
    // number; spaces around a number are accepted. The AuthMethod key in this section carries the
    // connection security, so 0 gives csNone and 3 gives csSSL_ETLS, while 7 and -1 are out of
    // range and give csSSL_ITLS.
    const struct {
        const char *Section;
        qint32 PortSMTP;
        TEmailConnSecurity Security;
    } cases[] = {
        {"[Email]\nEmail=a@b\n", 25, csSSL_ITLS},
        {"[Email]\nPort=abc\nAuthMethod=x\n", 465, csSSL_ITLS},
        {"[Email]\nPort=2525\nAuthMethod=0\n", 2525, csNone},
        {"[Email]\nPort= 587 \nAuthMethod=3\n", 587, csSSL_ETLS},
        {"[Email]\nAuthMethod=7\n", 25, csSSL_ITLS},
        {"[Email]\nAuthMethod=-1\n", 25, csSSL_ITLS},
        {"[Email]\nConnSecurity=3\n", 25, csSSL_ETLS},
        {"[Email]\nConnSecurity=x\n", 25, csSSL_ITLS},
        {"[Email]\nConnSecurity=0\nAuthMethod=3\n", 25, csNone}, // the newer key wins
        {"[Other]\n", 25, csSSL_ITLS},
    };
    for (const auto &c : cases) {
        TIniStringList ini;
        ini.SetText(QString::fromLatin1(c.Section));
        TSQL_FrameWorkEmailAccountSettings mail;
        mail.LoadFromIniFile(ini);
        EXPECT_EQ(mail.PortSMTP, c.PortSMTP) << c.Section;
        EXPECT_EQ(mail.ConnectionSecurity, c.Security) << c.Section;
        // Neither field is read from the section, so both have these values in every row, even
        // where AuthMethod is present.
        EXPECT_EQ(mail.PortPOP, 0);
        EXPECT_EQ(mail.AuthenticationMethod, amNormalPassword);
    }
}

TEST_F(ProfileIniTest, TheDefaultIniFileBesideTheProgramGivesTheDefaultProfileOnlyWhenComplete)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The file sits beside the executable and shares its name with the last suffix removed, so a
    // program "app.exe" would look for "app.ini".
    const QString file = program.path() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".ini");
    // A file left by an interrupted run would spoil the first expectation, which needs the file to
    // be absent.
    QFile::remove(file);
    // Removal in a destructor also happens when the test ends early, so the file cannot influence
    // other tests that run from the same program folder.
    struct Cleanup {
        QString File;
        ~Cleanup() { QFile::remove(File); }
    } cleanup {file};

    TSQL_FrameWorkSettings settings = SampleProfile();
    EXPECT_EQ(settings.TryLoadFromDefaultIniFile(), QString());
    ExpectSameProfile(SampleProfile(), settings); // untouched without the file

    TSQL_FrameWorkSettings complete = SampleProfile(QStringLiteral("ini"));
    // A profile counts as complete without a mail account, so the mail part is cleared before the
    // successful load.
    complete.EmailAccountSettings.Clear();
    complete.SaveToIniFile(file, false);
    EXPECT_EQ(settings.TryLoadFromDefaultIniFile(), QStringLiteral("Default"));
    EXPECT_EQ(settings.DatabaseConnectionSettings.DBCatalogue, complete.DatabaseConnectionSettings.DBCatalogue);
    EXPECT_EQ(settings.UserLogin, complete.UserLogin);

    // Without a catalogue the profile is incomplete. The result is an empty name, as with no file,
    // but the record is cleared this time; refilling it with the sample beforehand makes that
    // visible.
    complete.DatabaseConnectionSettings.DBCatalogue.clear();
    complete.SaveToIniFile(file, false);
    settings = SampleProfile();
    EXPECT_EQ(settings.TryLoadFromDefaultIniFile(), QString());
    ExpectSameProfile(TSQL_FrameWorkSettings(), settings);
}

// ---- Invitations --------------------------------------------------------------------------------

using InvitationTest = ProfileFixture;

// Runs the four combinations of line breaking and marker lines, because the reader is not told
// which form it receives.
TEST_F(InvitationTest, AnInvitationRoundTripsInEveryFormAndBreaksIntoEvenLines)
{
    const TSQL_FrameWorkSettings inviter = SampleProfile();
    for (const bool breakLines : {false, true})
        for (const bool tags : {false, true}) {
            SCOPED_TRACE(testing::Message() << "break " << breakLines << ", tags " << tags);
            const QString invitation = inviter.SaveToInvitationString(QStringLiteral("Main Office"), breakLines, tags);
            const QStringList lines = invitation.split(QStringLiteral("\r\n"));
            // Without breaks and markers the invitation is a single line; either option brings in
            // CR LF.
            EXPECT_EQ(invitation.contains(QLatin1Char('\n')), breakLines || tags);
            if (tags) {
                EXPECT_EQ(lines.first(), QStringLiteral("<-- INVITATION STRING BEGIN -->"));
                EXPECT_EQ(lines.last(), QStringLiteral("<-- INVITATION STRING END -->"));
            }
            if (breakLines) {
                // Drops the first and last line when they are markers: of five lines, mid(1, 3)
                // leaves the three in between. The following checks ask for equal lengths on all
                // lines but the last, and at least ten characters on that one too.
                const QStringList body = tags ? lines.mid(1, lines.size() - 2) : lines;
                ASSERT_GT(body.size(), 2);
                for (const QString &line : body)
                    EXPECT_GE(line.size(), 10);
                for (int i = 0; i + 1 < body.size(); ++i)
                    EXPECT_EQ(body[i].size(), body.first().size());
            }

            // The target starts as a different profile, so a field that the reader failed to set
            // or clear would show up as a leftover.
            TSQL_FrameWorkSettings invited = SampleProfile(QStringLiteral("previous"));
            QString name;
            ASSERT_TRUE(invited.LoadFromInvitationString(invitation, name));
            EXPECT_EQ(name, QStringLiteral("Main Office"));
            // An invitation carries the user and the database connection. Update server, DBGUID
            // and mail account are not part of it: the first takes the configured default and the
            // other two end up empty.
            TSQL_FrameWorkSettings expected = inviter;
            expected.UpdateServer = GetDefaultUpdateServer();
            expected.DatabaseConnectionSettings.DBGUID.clear();
            expected.EmailAccountSettings.Clear();
            ExpectSameProfile(expected, invited);
        }
}

TEST_F(InvitationTest, MarkerLinesInAnyCaseAndExtraBlankLinesReadTheSame)
{
    const QString body = SampleProfile().SaveToInvitationString(QStringLiteral("Office"), true, false);
    // Simulates what mail programs do to pasted text: changed case in the markers, bare LF line
    // ends, indentation, blank lines around the body, and in the last variant spaces and a blank
    // line at every break.
    const QString variants[] = {
        QStringLiteral("<-- invitation string begin -->\r\n") + body
            + QStringLiteral("\r\n<-- Invitation String End -->"),
        QStringLiteral("\r\n\r\n  <-- INVITATION STRING BEGIN -->\n\n") + body
            + QStringLiteral("\n\n<-- INVITATION STRING END -->\n"),
        QStringLiteral("\n") + body + QStringLiteral("\n\n"),
        QString(body).replace(QStringLiteral("\r\n"), QStringLiteral(" \r\n\r\n ")),
    };
    for (const QString &text : variants) {
        TSQL_FrameWorkSettings invited;
        QString name;
        ASSERT_TRUE(invited.LoadFromInvitationString(text, name)) << S(text);
        EXPECT_EQ(name, QStringLiteral("Office"));
        EXPECT_EQ(invited.UserPassword, SampleProfile().UserPassword);
    }
}

TEST_F(InvitationTest, AnInvitationThatDoesNotReadGivesFalseAndAClearedRecord)
{
    const QString name = EncryptSettingsString(QStringLiteral("Office"));
    // Plain is the text before encoding: nine fields parted by eight bars, namely the enciphered
    // name, login, password, domain flag, four database fields ending with the catalogue, and the
    // driver code. With a ninth bar the last field takes the rest, "1|5", which is no integer.
    const struct {
        QString Plain; ///< before encoding; empty: the body below is used as it is
        QString Body;
        bool Reads;
    } cases[] = {
        {name + QStringLiteral("|AB|CD|-1|01|02|03|04|1"), {}, true},
        {name + QStringLiteral("|AB|CD|0|01|02|03|04|0"), {}, true},
        {name + QStringLiteral("|AB|CD|-1|01|02|03|04"), {}, false}, // seven separators
        {name + QStringLiteral("|AB|CD|-1|01|02|03|04|1|5"), {}, false}, // a ninth one: the last field is no integer
        {name + QStringLiteral("|AB|CD||01|02|03|04|1"), {}, false}, // the flag is no integer
        {name + QStringLiteral("|AB|CD|-1|01|02|03|04|"), {}, false}, // nor the driver code
        {{}, QStringLiteral("not an invitation"), false},
        {{}, QString(), false},
    };
    for (const auto &c : cases) {
        const QString text = c.Plain.isEmpty() ? c.Body : EncodeInvitationText(c.Plain);
        TSQL_FrameWorkSettings invited = SampleProfile();
        // Filled beforehand to show that a failed read empties the proposed name as well as the
        // record.
        QString proposed = QStringLiteral("stale");
        EXPECT_EQ(invited.LoadFromInvitationString(text, proposed), c.Reads) << S(c.Plain + c.Body);
        if (c.Reads) {
            EXPECT_EQ(proposed, QStringLiteral("Office"));
            // Login and password fields are taken over as they stand in the text, in their stored
            // form; only the name is deciphered.
            EXPECT_EQ(invited.UserLogin, QStringLiteral("AB"));
            EXPECT_EQ(invited.DatabaseConnectionSettings.DBCatalogue, QStringLiteral("04"));
        } else {
            EXPECT_EQ(proposed, QString());
            ExpectSameProfile(TSQL_FrameWorkSettings(), invited);
        }
    }
    TSQL_FrameWorkSettings invited;
    QString proposed;
    // Reads the first two rows again for their converted fields, so those rows must stay in place.
    // Flag -1 gives true and 0 false; driver code 1 gives MySQL and 0 SQL Server.
    ASSERT_TRUE(invited.LoadFromInvitationString(EncodeInvitationText(cases[0].Plain), proposed));
    EXPECT_TRUE(invited.DomainAuthentication);
    EXPECT_EQ(invited.DatabaseConnectionSettings.DBDriver, sdtMySql);
    ASSERT_TRUE(invited.LoadFromInvitationString(EncodeInvitationText(cases[1].Plain), proposed));
    EXPECT_FALSE(invited.DomainAuthentication);
    EXPECT_EQ(invited.DatabaseConnectionSettings.DBDriver, sdtSqlServer);
}

TEST_F(InvitationTest, TheLinkFormIsTheFormUrlEncodedInvitation)
{
    const QString invitation = SampleProfile().SaveToInvitationString(QStringLiteral("Office"), true, true);
    const QString link = TSQL_FrameWorkSettings::CreateInvitationLink(invitation);
    EXPECT_THAT(S(link), StartsWith("bcx:Invite=%3C--+INVITATION+STRING+BEGIN+--%3E%0D%0A"));
    EXPECT_THAT(S(link), EndsWith("%0D%0A%3C--+INVITATION+STRING+END+--%3E"));
    // The link is the prefix "bcx:Invite=", eleven characters long, followed by the encoded
    // invitation, so everything from position 11 on must equal UrlEncode's result.
    EXPECT_EQ(UrlEncode(invitation), link.mid(11));

    // Form encoding writes a space as "+", which is why a literal plus has to become %2B. Letters,
    // digits and the four signs in the first row pass unchanged.
    const struct {
        QString Text;
        QString Encoded;
    } cases[] = {
        {QStringLiteral("Az09_*-."), QStringLiteral("Az09_*-.")},
        {QStringLiteral("a b+c/d=e"), QStringLiteral("a+b%2Bc%2Fd%3De")},
        {QStringLiteral("%\r\n|"), QStringLiteral("%25%0D%0A%7C")},
        {QStringLiteral("\u00e9\u20ac"), QStringLiteral("%E9%AC")}, // the low byte of each character
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlEncode(c.Text), c.Encoded) << S(c.Text);
}

// The default update server is shared by the whole process. It is stored without surrounding
// spaces, and a record picks it up when it is cleared.
TEST(ProfileRecordTest, ClearPutsTheConfiguredUpdateServerIntoAProfile)
{
    EXPECT_EQ(TSQL_FrameWorkSettings().UpdateServer, QString()) << "none until an office sets one";
    SetDefaultUpdateServer(QStringLiteral(" updates.office.test "));
    TSQL_FrameWorkSettings settings = SampleProfile();
    settings.Clear();
    EXPECT_EQ(settings.UpdateServer, QStringLiteral("updates.office.test"));
    // Put back to empty so that tests running later in this process do not find this server in
    // their cleared records.
    SetDefaultUpdateServer(QString());
    EXPECT_EQ(TSQL_FrameWorkSettings().UpdateServer, QString());
}

// Tests both sides of each range: 3 is the last valid security code and 4 the last authentication
// code. Numbers beyond or below give the default instead of an invalid enumeration value.
TEST(EmailEngineServicesTest, EnumerationsMapOutOfRangeNumbersToTheirDefaults)
{
    EXPECT_EQ(IntToEmailConnSecurity(0), csNone);
    EXPECT_EQ(IntToEmailConnSecurity(3), csSSL_ETLS);
    EXPECT_EQ(IntToEmailConnSecurity(4), csSSL_ITLS);
    EXPECT_EQ(IntToEmailConnSecurity(-1), csSSL_ITLS);
    EXPECT_EQ(IntToEmailAuthMethod(4), amTLSCertificate);
    EXPECT_EQ(IntToEmailAuthMethod(5), amNormalPassword);
    EXPECT_EQ(IntToEmailAuthMethod(-3), amNormalPassword);

    TSQL_FrameWorkEmailAccountSettings mail = SampleProfile().EmailAccountSettings;
    EXPECT_TRUE(mail.IsEmailAccountAvailable());
    // The record handed on for sending takes the SMTP port, the method and the password unchanged,
    // the password still in its stored form.
    const TSendEmailAccountRecord record = mail.GetSendEmailAccountRecord();
    EXPECT_EQ(record.PortSMTP, 587);
    EXPECT_EQ(record.AuthenticationMethod, amNTLM);
    EXPECT_EQ(record.AuthenticationPassword, mail.AuthenticationPassword);
    // A server address of spaces counts as none, which makes the account unavailable even though
    // its other fields are filled.
    mail.ServerAddress = QStringLiteral(" ");
    EXPECT_FALSE(mail.IsEmailAccountAvailable());
}

} // namespace
