/*
 * Checks how an action description turns the names of a command and its object into captions,
 * sentences and count templates. Create and Init normalise the names when they are stored, and the
 * getters build the text from them, choosing singular or plural by the count. A description with a
 * custom action name keeps that name and can take the object names from the caller.
 */
#include "gui/VdcActionDescription.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Shared by the tests, which only read it. The blanks and capitals are there to be removed: "
// Delete " is stored as "delete".
const TVdcActionDescription DeleteClients = TVdcActionDescription::Create(
    QStringLiteral("  Delete "), QStringLiteral("Deleted"), QStringLiteral("Client"), QStringLiteral("clients"));

} // namespace

TEST(VdcActionDescriptionTest, NamesAreStoredTrimmedInSentenceCase)
{
    EXPECT_EQ(DeleteClients.ActionNameActive, QStringLiteral("delete"));
    EXPECT_EQ(DeleteClients.ActionNamePassive, QStringLiteral("deleted"));
    EXPECT_EQ(DeleteClients.ObjectNameSingle, QStringLiteral("client"));
    TVdcActionDescription pdf;
    pdf.Init(QStringLiteral("Save And Close"), QStringLiteral("Export"), QStringLiteral("exported"),
        QStringLiteral("PDF file"), QStringLiteral("PDF files"));
    // A word in capitals keeps its case, while "Client" is stored as "client".
    EXPECT_EQ(pdf.ObjectNameSingle, QStringLiteral("PDF file"));
    EXPECT_EQ(pdf.CustomActionName, QStringLiteral("Save And Close"));
    EXPECT_TRUE(pdf.IsCustom());
    EXPECT_FALSE(DeleteClients.IsCustom());
}

TEST(VdcActionDescriptionTest, TextsOfADescribedCommand)
{
    const TVdcActionDescription &d = DeleteClients;
    // Passed where a caller may give generic names; the expected texts use the description's own
    // names instead.
    const QString g;
    // The template's three parts serve the counts 0, 1 and more. Captions show the number for the
    // third alone, as in 3 giving "Delete 3 Clients"; the count template uses the plural for 0 as
    // well.
    const struct {
        QString Actual;
        const char *Expected;
    } cases[] = {
        {d.GetActionCaption(), "Delete Client"},
        {d.GetActionCaptionTemplate(), "{Delete Client|Delete Client|Delete %0:d Clients}"},
        {d.GetActiveActionCaption(0), "Delete Client"},
        {d.GetActiveActionCaption(1), "Delete Client"},
        {d.GetActiveActionCaption(3), "Delete 3 Clients"},
        {d.GetObjectNameCountTemplate(g, g), "%0:d {clients|client|clients}"},
        {d.GetObjectNameCountOfTotalTemplate(5, g, g), "%0:d of 5 {clients|client|clients}"},
        {d.GetActiveActionName(3, g, g, g), "delete 3 clients"},
        {d.GetActiveActionName(1, g, g, g), "delete 1 client"},
        {d.GetActiveActionSentence(3, g, g, g), "Delete 3 clients."},
        {d.GetPassiveActionSentence(3, g, g, g), "Deleted 3 clients."},
        {d.GetPassiveActionSentence(3, 5, g, g, g), "Deleted 3 of 5 clients."},
        {d.GetPleaseWaitSentence(3, g, g, g), "Please wait while 3 clients are deleted."},
        {d.GetPleaseWaitSentence(1, g, g, g), "Please wait while 1 client is deleted."},
        {d.GetObjectName(g), "client"},
        {d.GetObjectNameCaption(g), "Client"},
        {d.GetObjectName(2, 5, g), "client #2 of 5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Actual, QString::fromUtf8(c.Expected));
}

TEST(VdcActionDescriptionTest, CustomDescriptionsUseTheGenericNames)
{
    TVdcActionDescription d;
    d.Init(QStringLiteral("mark as read"), QString(), QString(), QString(), QString());
    const QString verb = QStringLiteral("marked as read");
    const QString single = QStringLiteral("record");
    const QString plural = QStringLiteral("records");
    EXPECT_EQ(d.GetActionCaption(), QStringLiteral("Mark As Read"));
    // A custom name carries no count, so 3 changes nothing.
    EXPECT_EQ(d.GetActiveActionCaption(3), QStringLiteral("Mark As Read"));
    EXPECT_EQ(d.GetPassiveActionSentence(2, 4, verb, single, plural), QStringLiteral("Marked As Read 2 of 4 records."));
    EXPECT_EQ(d.GetObjectName(2, 5, single), QStringLiteral("record #2 of 5"));
    d.Clear();
    EXPECT_FALSE(d.IsCustom());
    EXPECT_TRUE(d.ActionNameActive.isEmpty());
}
