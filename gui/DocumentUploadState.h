// What a caller of the document upload dialog tells it: the target client and folder, what the user
// may change, how the new document is delivered, the keys it carries and the hooks around the upload,
// together with the choices of the previous upload that the next one offers again.
#pragma once

#include "foundation/files/VariantArray.h"

#include <QString>
#include <QVector>
#include <functional>

namespace bcv {

enum TDocumentDeliveryOptionsMode : quint8 { domNotInitialized = 0, domDefault = 1, domManual = 2 };

/// How a new document reaches the client. A value type of four bytes; any thread.
struct TDocumentDeliveryOptions {
    TDocumentDeliveryOptionsMode Mode = domNotInitialized;
    bool PublishToClientPortal = false;
    bool SendPortalPublicationEmail = false;
    bool EmailDocumentAsAttachment = false;

    /// Sets the mode and clears the three flags.
    void Clear(TDocumentDeliveryOptionsMode AMode);
};
static_assert(sizeof(TDocumentDeliveryOptions) == 4);

/// The description of one upload. A value type; the upload dialog calls the hooks on the main thread.
struct TDocumentUploadState {
    enum TAssignCustomerMode : quint8 {
        acmNotAllowed = 0,
        acmAllowed = 1,
        acmFixedCustomer = 2,
        acmFixedCustomers = 3,
    };
    // The upload dialog gives the hooks the state it works with; this record only carries them.
    using TOnGuiPromptEvent = std::function<void(TDocumentUploadState &AState)>;
    using TOnBeforeUploadEvent = std::function<void(TDocumentUploadState &AState)>;
    using TOnUploadEvent = std::function<void(TDocumentUploadState &AState)>;
    using TOnAfterUploadEvent = std::function<void(TDocumentUploadState &AState)>;

    bool HasPreviousValues = false;
    bool ForcePreviousState = false;
    qint64 CustomerID = 0; ///< 0: none
    qint64 FolderID = 0; ///< 0: none
    QString SubFolderName;
    TDocumentDeliveryOptions DeliveryOptions;
    TAssignCustomerMode AssignCustomerMode = acmAllowed;
    int CustomerCount = 0;
    QVector<TNamedVariant> ForeignKeys;
    QString Description;
    QString Context;
    TOnGuiPromptEvent OnGuiPrompt;
    TOnBeforeUploadEvent OnBeforeUpload;
    TOnUploadEvent OnUpload;
    TOnAfterUploadEvent OnAfterUpload;

    /// Forgets the target and the previous choices; Description, Context and the hooks stay.
    void Clear();
};

} // namespace bcv
