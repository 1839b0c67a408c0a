/*
 * Checks what a reset of the upload state drops and what it leaves, by filling the fields with
 * values that differ from the expected ones and comparing them after Clear.
 */
#include "gui/DocumentUploadState.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(DocumentUploadStateTest, ClearForgetsTheTargetButKeepsHooksDescriptionAndContext)
{
    int calls = 0;
    TDocumentUploadState state;
    state.HasPreviousValues = true;
    state.ForcePreviousState = true;
    // Above 4294967295, the largest unsigned 32-bit value, so the field has to be 64 bits wide.
    state.CustomerID = 5000000000LL;
    state.FolderID = 7;
    state.SubFolderName = "2024";
    state.DeliveryOptions = {domManual, true, true, true};
    state.AssignCustomerMode = TDocumentUploadState::acmFixedCustomers;
    state.CustomerCount = 3;
    state.ForeignKeys.append(TNamedVariant::Create("EMAILID", Variant(qint64(12))));
    state.Description = "Scanned letter";
    state.Context = "scan";
    state.OnUpload = [&](TDocumentUploadState &) { ++calls; };

    state.Clear();

    EXPECT_FALSE(state.HasPreviousValues);
    EXPECT_FALSE(state.ForcePreviousState);
    EXPECT_EQ(state.CustomerID, 0);
    EXPECT_EQ(state.FolderID, 0);
    EXPECT_TRUE(state.SubFolderName.isEmpty());
    EXPECT_EQ(state.DeliveryOptions.Mode, domNotInitialized);
    // The flags are joined with or, so a single one left set fails the check.
    EXPECT_FALSE(state.DeliveryOptions.PublishToClientPortal || state.DeliveryOptions.SendPortalPublicationEmail
        || state.DeliveryOptions.EmailDocumentAsAttachment);
    EXPECT_EQ(state.AssignCustomerMode, TDocumentUploadState::acmAllowed);
    EXPECT_EQ(state.CustomerCount, 0);
    EXPECT_TRUE(state.ForeignKeys.isEmpty());
    EXPECT_EQ(state.Description, "Scanned letter");
    EXPECT_EQ(state.Context, "scan");
    // The hook is called next, so the test stops here if Clear dropped it.
    ASSERT_TRUE(state.OnUpload);
    state.OnUpload(state);
    EXPECT_EQ(calls, 1);
}
