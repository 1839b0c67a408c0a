// The action code of an audit row: what a user did, with the verb phrase at the core of the row's
// sentence. Codes 1 to 99 are the legacy codes of databases below schema 196.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

/// An unsigned 16-bit code stored in ACTION_TYPE. Every value from 0 to 341 is valid, including those
/// without a member (they read "updated %s"); the members name the codes the program posts.
enum TUserActionType : quint16 {
    uatUnknown = 0,

    // Generic codes of nearly every entity kind.
    uatCreate = 101,
    uatUpdate = 102,
    uatDelete = 103,
    uatEnable = 104,
    uatDisable = 105,
    uatUndelete = 106,
    uatComplete = 107,
    uatCancel = 108,
    uatRemove = 109,
    uatDocumentRemove = 110,
    uatDocumentRename = 111,

    // Codes of one entity kind each.
    uatDocumentPublishDocuSign = 201,
    uatDocumentPublishRightSignature = 202,
    uatDocumentAddByService = 203,
    uatDocumentAddByClient = 204,
    uatDocumentAddByUser = 205,
    uatProblemSolve = 206,
    uatProblemCreate = 207,
    uatProblemRecreate = 208,
    uatProblemUpdate = 209,
    uatProblemReassign = 210,
    uatUserImpersonate = 211,
    uatUserLogIn = 212,
    uatUserLogOff = 213,
    uatUserDisableAndHide = 214,
    uatUserUpdateFileAssociations = 215,
    uatUserUpdateUsability = 216,
    uatUserCompleteStartupWizard = 217,
    uatWorkTimeBill = 218,
    uatInvoiceChangeStatus = 219,
    uatInvoicePay = 220,
    uatInvoiceRevertPayment = 221,
    uatWithdraw = 222,
    uatDepositTo = 223,
    uatRefund = 224,
    uatWriteOff = 225,
    uatVoid = 226,
    uatLinkCreate = 227,
    uatLinkUpdate = 228,
    uatLinkDelete = 229,
    uatUnlink = 230,
    uatUserLogInFailed = 231,
    uatDatabaseUpgradeStart = 232,
    uatDatabaseUpgradeFinish = 233,
    uatDatabaseUpgradeFail = 234,
    uatDatabaseUpgradeLog = 235,
    uatDocumentReassignClient = 236,
    uatDocumentUnpublishDocuSign = 237,
    uatDocumentUnpublishRightSignature = 238,
    uatPublishToClientPortal = 239,
    uatUnpublishFromClientPortal = 240,
    uatDocumentUploadFail = 241,
    uatClientPortalLogIn = 242,
    uatClientPortalLogInFailed = 243,
    uatClientPortalLogOff = 244,
    uatDocumentEmail = 245,
    uatDocumentEmailFail = 246,
    uatInvoiceChangeTemplate = 247,

    // Tasks and projects, document folders, documents and clients.
    uatClearOffice = 301,
    uatChangeOffice = 302,
    uatClearDeadline = 303,
    uatChangeDeadline = 304,
    uatChangeInstructions = 305,
    uatReopen = 306,
    uatBeginWork = 307,
    uatEndWork = 308,
    uatTaskCreate = 309,
    uatStopRecurrence = 310,
    uatTaskReassign = 311,
    uatChangeRecurrentInitialization = 312,
    uatChangeRecurrentDeadline = 313,
    uatClearPeriod = 314,
    uatChangePeriod = 315,
    uatProjectReassign = 316,
    uatSetProjectAndTaskOwners = 317,
    uatSetTaskOwners = 318,
    uatSetRecurrentProjectAndTaskOwners = 319,
    uatSetRecurrentTaskOwners = 320,
    uatCreateFailed = 321,
    uatRecurrentCreateFailed = 322,
    uatClientNotificationFailed = 323,
    uatClientNotificationSent = 324,
    uatFail = 325,
    uatJumpToAnotherTask = 326,
    uatProjectCreate = 327,
    uatFolderHide = 328,
    uatFolderShow = 329,
    uatFolderDelete = 330,
    uatFolderUndelete = 331,
    uatDocumentDelete = 332,
    uatDocumentUndelete = 333,
    uatFolderMove = 334,
    uatClientChangeRepresentative = 335,
    uatClientActivate = 336,
    uatClientInactivate = 337,
    uatClientChangePortalPassword = 338,
    uatClientGeneratePortalPassword = 339,
    uatClientSelfRegister = 340,
    uatCompleteFailed = 341,
};

/// Conversions and the verb phrase of action codes. Any thread; pure; throws nothing.
struct TUserActionTypeHelper {
    /// The highest valid code; a stored value outside 0 to this reads as uatUnknown.
    static constexpr int MaxCode = 341;
    /// The first code with a verb phrase; 1 to 99 are legacy codes.
    static constexpr int FirstPhraseCode = 100;

    /// Values 0 to 341 unchanged, any other value uatUnknown.
    static TUserActionType FromInt(qint64 AValue);
    static int ToInt(TUserActionType AValue) { return int(AValue); }
    /// The code's pattern ("created %s" …) with the description in place of "%s", or "this item" when the
    /// description is empty; empty for codes 0 to 99 and above 341.
    static QString FormatSentence(TUserActionType AValue, const QString &ADescription);
    /// The pattern alone ("updated %s" for codes without one of their own); empty for codes 0 to 99 and
    /// codes above 341, which read as unknown.
    static QString Pattern(TUserActionType AValue);
};

} // namespace bcv
