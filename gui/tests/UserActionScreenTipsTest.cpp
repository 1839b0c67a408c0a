/*
 * Compares the tips of two modules, for entity kinds and for error indicators, with the expected
 * headers in index order, and checks whether each module shows descriptions.
 */
#include "gui/UserActionScreenTips.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(UserActionScreenTipsTest, EntityKindTipsCarryTheKindTextsAndShowDescriptions)
{
    // The position in the list is the index of the tip, so a kind added in the middle shifts those
    // after it. Index 0 is a tip without header.
    const QStringList headers = {"", "User", "Client", "Document", "Task", "Project", "Payment", "Deposit", "Invoice",
        "Note", "Task Template", "Project Template", "Work Time", "DocuSign Template", "RightSignature Template",
        "Problem", "Problem Template", "Problem Trigger", "Document Folder", "Billing Category", "Problem Category",
        "Report", "Office", "Invoice Item", "Billing Account", "Return Type", "Services Provided",
        "Outgoing Email Account", "Synced Email Account", "Invoice Template", "Email Template", "Relationship Type"};
    auto *module = TScreenTipRepositoryDataModule::GetDataModule<TdmUserActionEntityType>();
    EXPECT_TRUE(module->ShowDescriptions());
    // Must stop on a different count, since the loop would otherwise ask for tips that are not
    // there.
    ASSERT_EQ(module->strRepository.Count(), headers.size());
    for (int i = 0; i < headers.size(); ++i)
        EXPECT_EQ(module->strRepository.Item(i).Header.Text, headers[i]) << i;
}

TEST(UserActionScreenTipsTest, ErrorIndicatorTipsShowNoDescriptions)
{
    auto *module = TScreenTipRepositoryDataModule::GetDataModule<TdmErrorIndicator>();
    EXPECT_FALSE(module->ShowDescriptions());
    ASSERT_EQ(module->strRepository.Count(), 3);
    EXPECT_EQ(module->strRepository.Item(0).Header.Text, QString());
    EXPECT_EQ(module->strRepository.Item(1).Header.Text, QStringLiteral("Warning"));
    EXPECT_EQ(module->strRepository.Item(2).Header.Text, QStringLiteral("Error"));
}
