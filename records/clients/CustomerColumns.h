// The columns of a TT_CUSTOMERS row after its identity and deleted flag, in declaration order, and the
// positions a client controller keeps of them.
#pragma once

#include "datacache/RecordColumns.h"

namespace bcv {

// COLUMN(name, type, flags, from schema version, accessor kind, accessor); see datacache/RecordColumns.h.
// The referral invoice columns come with schema 179, the change-id column with 196.
#define BCV_CUSTOMER_COLUMNS(COLUMN)                                                                                   \
    COLUMN(CUSTOMER_NAME, ftWideString, cfNull, 0, TextGet, CustomerCompany)                                           \
    COLUMN(CUSTOMER_POSITION, ftWideString, cfNull, 0, None, )                                                         \
    COLUMN(CUSTOMER_TP_FIRST_NAME, ftWideString, cfNull, 0, TextGet, TPFirstName)                                      \
    COLUMN(CUSTOMER_TP_LAST_NAME, ftWideString, cfNull, 0, TextGet, TPLastName)                                        \
    COLUMN(CUSTOMER_SP_FIRST_NAME, ftWideString, cfNull, 0, TextGet, SPFirstName)                                      \
    COLUMN(CUSTOMER_SP_LAST_NAME, ftWideString, cfNull, 0, TextGet, SPLastName)                                        \
    COLUMN(CUSTOMER_TP_SSN4, ftWideString, cfNull, 0, None, )                                                          \
    COLUMN(CUSTOMER_SP_SSN4, ftWideString, cfNull, 0, None, )                                                          \
    COLUMN(CUSTOMER_TP_WORK_PHONE, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_TP_CELL_PHONE, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_TP_HOME_PHONE, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_TP_OTHER_PHONE, ftWideString, cfNull, 0, None, )                                                   \
    COLUMN(CUSTOMER_SP_WORK_PHONE, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_SP_CELL_PHONE, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_SP_HOME_PHONE, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_SP_OTHER_PHONE, ftWideString, cfNull, 0, None, )                                                   \
    COLUMN(CUSTOMER_TP_FAX, ftWideString, cfNull, 0, None, )                                                           \
    COLUMN(CUSTOMER_SP_FAX, ftWideString, cfNull, 0, None, )                                                           \
    COLUMN(CUSTOMER_SP_EMAIL, ftWideString, cfNull, 0, None, )                                                         \
    COLUMN(CUSTOMER_TP_EMAIL, ftWideString, cfNull, 0, None, )                                                         \
    COLUMN(CUSTOMER_RETURN_TYPE, ftWideString, cfNull, 0, TextGet, CustomerReturnType)                                 \
    COLUMN(CUSTOMER_TP_BIRTH_DATE, ftDate, cfNull, 0, None, )                                                          \
    COLUMN(CUSTOMER_SP_BIRTH_DATE, ftDate, cfNull, 0, None, )                                                          \
    COLUMN(CUSTOMER_MAIL_LIST, ftBoolean, cfFalse, 0, None, )                                                          \
    COLUMN(CUSTOMER_SP_EMAIL_LIST, ftInteger, cfNull, 0, None, )                                                       \
    COLUMN(CUSTOMER_TP_EMAIL_LIST, ftInteger, cfNull, 0, None, )                                                       \
    COLUMN(CUSTOMER_TP_PREFIX, ftWideString, cfNull, 0, None, )                                                        \
    COLUMN(CUSTOMER_SP_PREFIX, ftWideString, cfNull, 0, None, )                                                        \
    COLUMN(CUSTOMER_TP_MIDDLE_NAME, ftWideString, cfNull, 0, None, )                                                   \
    COLUMN(CUSTOMER_SP_MIDDLE_NAME, ftWideString, cfNull, 0, None, )                                                   \
    COLUMN(CUSTOMER_TP_SUFFIX, ftWideString, cfNull, 0, None, )                                                        \
    COLUMN(CUSTOMER_SP_SUFFIX, ftWideString, cfNull, 0, None, )                                                        \
    COLUMN(CUSTOMER_ENTITY_TYPE, ftWideString, cfNull, 0, TextGet, CustomerEntityType)                                 \
    COLUMN(CUSTOMER_ADDRESS_LINE1, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_ADDRESS_LINE2, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_ADDRESS_LINE3, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_ADDRESS_CITY, ftWideString, cfNull, 0, None, )                                                     \
    COLUMN(CUSTOMER_ADDRESS_STATE, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_ADDRESS_ZIP, ftWideString, cfNull, 0, None, )                                                      \
    COLUMN(CUSTOMER_ADDRESS_COUNTRY, ftWideString, cfNull, 0, None, )                                                  \
    COLUMN(CUSTOMER_NOTES, ftString, cfNull, 0, None, )                                                                \
    COLUMN(CUSTOMER_NOTES_RTF, ftBlob, cfNull, 0, None, )                                                              \
    COLUMN(CUSTOMER_EIN, ftWideString, cfNull, 0, None, )                                                              \
    COLUMN(CUSTOMER_FILING_STATUS, ftWideString, cfNull, 0, TextGet, CustomerFilingStatus)                             \
    COLUMN(CUSTOMER_PROSPECT, ftBoolean, cfFalse, 0, None, )                                                           \
    COLUMN(WEB_PASSWORD, ftWideString, cfNull, 0, TextGet, CustomerWebPassword)                                        \
    COLUMN(WEB_APPOINTMENT, ftLargeint, cfNull, 0, None, )                                                             \
    COLUMN(WEB_APPOINTMENT_CONFIRMATION, ftBoolean, cfFalse, 0, None, )                                                \
    COLUMN(REFERRAL_BY, ftLargeint, cfNull, 0, IdGet, ReferralBy)                                                      \
    COLUMN(REFERRAL_ON, ftDateTime, cfNull, 0, DateGet, ReferralDate)                                                  \
    COLUMN(REFERRAL_COMMENTS, ftWideString, cfNull, 0, TextGet, ReferralComments)                                      \
    COLUMN(REFERRAL_STATUS, ftInteger, cfZero, 0, None, )                                                              \
    COLUMN(REFERRAL_APPLIED, ftDateTime, cfNull, 0, None, )                                                            \
    COLUMN(WEB_APPOINTMENT_IS_PHONE, ftBoolean, cfFalse, 0, None, )                                                    \
    COLUMN(WEB_APPOINTMENT_PHONE, ftWideString, cfNull, 0, None, )                                                     \
    COLUMN(CUSTOMER_SERVICED_BY_OFFICE_ID, ftLargeint, cfNull, 0, Id, CustomerOfficeID)                                \
    COLUMN(PRIMARY_CUSTOMER_ID, ftLargeint, cfNull, 0, IdGet, PrimaryCustomerID)                                       \
    COLUMN(CUSTOMER_CODE, ftWideString, cfNull, 0, TextGet, CustomerCode)                                              \
    COLUMN(CUSTOMER_LANGUAGE, ftWideString, cfNull, 0, None, )                                                         \
    COLUMN(CUSTOMER_TAX_YEAR_END, ftInteger, cfNull, 0, None, )                                                        \
    COLUMN(CUSTOMER_SERVICED_BY_USER_ID, ftLargeint, cfNull, 0, IdGet, CustomerRepresentativeID)                       \
    COLUMN(CUSTOMER_SERVICES_PROVIDED, ftWideString, cfNull, 0, Text, CustomerServicesProvided)                        \
    COLUMN(CUSTOMER_XLS_IMPORT_TIMESTAMP, ftDateTime, cfNull, 0, None, )                                               \
    COLUMN(CUSTOMER_XLS_IMPORT_SESSION_GUID, ftWideString, cfNull, 0, None, )                                          \
    COLUMN(CUSTOMER_NEIGHBORHOOD, ftWideString, cfNull, 0, TextGet, CustomerNeighborhood)                              \
    COLUMN(CUSTOMER_QUICKBOOKS_LIST_ID, ftWideString, cfNull, 0, None, )                                               \
    COLUMN(CUSTOMER_URL, ftWideString, cfNull, 0, None, )                                                              \
    COLUMN(CUSTOMER_TP_TWITTER, ftWideString, cfNull, 0, None, )                                                       \
    COLUMN(CUSTOMER_TP_FACEBOOK, ftWideString, cfNull, 0, None, )                                                      \
    COLUMN(CUSTOMER_TP_LINKEDIN, ftWideString, cfNull, 0, None, )                                                      \
    COLUMN(CUSTOMER_SP_TWITTER, ftWideString, cfNull, 0, None, )                                                       \
    COLUMN(CUSTOMER_SP_FACEBOOK, ftWideString, cfNull, 0, None, )                                                      \
    COLUMN(CUSTOMER_SP_LINKEDIN, ftWideString, cfNull, 0, None, )                                                      \
    COLUMN(REFERRAL_CREDIT, ftCurrency, cfNull, 0, MoneyGet, ReferralCredit)                                           \
    COLUMN(CUSTOMER_TP_SALUTATION, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_SP_SALUTATION, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(CUSTOMER_TP_SALUTATION_TYPE, ftInteger, cfZero, 0, None, )                                                  \
    COLUMN(CUSTOMER_SP_SALUTATION_TYPE, ftInteger, cfZero, 0, None, )                                                  \
    COLUMN(CUSTOMER_SYNC_FOLDER_NAME, ftWideString, cfNull, 0, None, )                                                 \
    COLUMN(CUSTOMER_QUICKBOOKS_SYNC_STATUS, ftBoolean, cfFalse, 0, None, )                                             \
    COLUMN(CUSTOMER_QUICKBOOKS_SYNC_DIRECTION, ftInteger, cfZero, 0, None, )                                           \
    COLUMN(CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC, ftDateTime, cfNull, 0, None, )                                      \
    COLUMN(CUSTOMER_CREATED_TIMESTAMP_UTC, ftDateTime, cfNull, 0, None, )                                              \
    COLUMN(CUSTOMER_UPDATED_TIMESTAMP_UTC, ftDateTime, cfNull, 0, None, )                                              \
    COLUMN(CUSTOMER_ACTIVE, ftBoolean, cfTrue, 0, None, )                                                              \
    COLUMN(CUSTOMER_MSCRM_SYNC_STATUS, ftBoolean, cfFalse, 0, None, )                                                  \
    COLUMN(CUSTOMER_MSCRM_SYNC_DIRECTION, ftInteger, cfZero, 0, None, )                                                \
    COLUMN(CUSTOMER_MSCRM_SYNC_TIMESTAMP_UTC, ftDateTime, cfNull, 0, None, )                                           \
    COLUMN(CUSTOMER_MSCRM_LIST_ID, ftWideString, cfNull, 0, None, )                                                    \
    COLUMN(REFERRAL_I_ID, ftLargeint, cfNull, TDBC_Customers::kReferralInvoiceVersion, IdGet, ReferralInvoiceID)       \
    COLUMN(REFERRAL_II_ID, ftLargeint, cfNull, TDBC_Customers::kReferralInvoiceVersion, IdGet, ReferralInvoiceItemID)  \
    COLUMN(CUSTOMER_DBCMT_ID, ftLargeint, cfNull, TDBC_Customers::kPollingTablesVersion, None, )

/// The column positions of a TT_CUSTOMERS row, one per column (-1 while the open database lacks it).
/// IDX_CUSTOMER_ID and IDX_CUSTOMER_DELETED stay -1: the row reaches its identity and deleted flag
/// through its own indexes.
struct TCustomerColumnIndexes {
    // These two keep their names beside the generated positions although the column list has no
    // entry for them. Code that needs the identity or the deleted flag must not read them here,
    // since -1 is no usable position.
    int IDX_CUSTOMER_ID = -1, IDX_CUSTOMER_DELETED = -1;
    // Expands the column list into one position member per COLUMN line, so a column added there
    // gets its member without an edit here. Columns with a version above 0 may be missing from an
    // open database: at schema 191 the change-id column, which comes with 196, keeps -1, while the
    // referral invoice columns of 179 can have positions. Code must test for -1 before it uses
    // such a position. ResetColumnIndexes relies on the members' -1 initialisers, because it
    // assigns a freshly constructed struct over the old one.
    BCV_CUSTOMER_COLUMNS(BCV_COLUMN_INDEX)

    /// Every position -1.
    void ResetColumnIndexes() { *this = TCustomerColumnIndexes(); }
};

} // namespace bcv
