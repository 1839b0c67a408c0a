/*
 * Resets fields one by one to their initial values (the delivery mode to the caller's choice), so
 * a field added to either struct survives Clear until given a line here.
 */
#include "gui/DocumentUploadState.h"

namespace bcv {

void TDocumentDeliveryOptions::Clear(TDocumentDeliveryOptionsMode AMode)
{
    Mode = AMode;
    PublishToClientPortal = false;
    SendPortalPublicationEmail = false;
    EmailDocumentAsAttachment = false;
}

void TDocumentUploadState::Clear()
{
    HasPreviousValues = false;
    ForcePreviousState = false;
    CustomerID = 0;
    FolderID = 0;
    SubFolderName.clear();
    DeliveryOptions.Clear(domNotInitialized);
    AssignCustomerMode = acmAllowed;
    CustomerCount = 0;
    ForeignKeys.clear();
}

} // namespace bcv
