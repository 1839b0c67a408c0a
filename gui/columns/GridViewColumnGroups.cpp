/*
 * Holds the default column groups as constant data and hands them out as one read-only span. Each
 * row has a numeric code, a frame name, a number, an order mode and a text of sections parted by
 * semicolons; a section is V, H or S followed by column names parted by commas, and a letter may
 * come back later in the same text. The compiler joins neighbouring literals with nothing between
 * them, so the space at the end of a piece counts: without it, "V " and "WorkTimeOwnerName" would
 * become "VWorkTimeOwnerName". In group 37 some names also carry "=0" to "=3".
 */
#include "gui/columns/GridViewColumnGroups.h"

namespace bcv {

namespace {

// clang-format off
constexpr TDefaultColumnGroup Groups[] = {
        {1, "FrameWorkTimes", 75, TColumnGroupOrder::Fixed,
            "V WT_ID, WorkTimeEntityTypeIcon, WT_DATE; H WT_BEGIN_TIMESTAMP_UTC, WT_END_TIMESTAMP_UTC; V "
            "WorkTimeOwnerName, ConsolidatedClientName; H TASK_ID; S TASK_INFO; H TaskInfo, TaskTemplateName, "
            "TaskOwnerName, TICKET_ID, ProjectInfo, ProjectTemplateName, ProjectOwnerName, DOC_ID, DOC_TITLE; V "
            "WorkTimeBillingStatusName, WorkTimeDuration, WorkTimeBudgetedRate, WorkTimeActualAmount, "
            "WorkTimeBilledDuration, WorkTimeBilledRate, WorkTimeAmount, WorkTimeBillingCategoryName, "
            "WorkTimeAccountName, WT_BILLING_DESCRIPTION, WT_INFO, WorkTimeComments, InvoiceDescription; H "
            "WT_CREATED_TIMESTAMP_UTC, WT_DELETED, CUSTOMER_NAME, CUSTOMER_POSITION, CUSTOMER_TP_FIRST_NAME, "
            "CUSTOMER_TP_LAST_NAME, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_LAST_NAME, CUSTOMER_ID; S "
            "CUSTOMER_SERVICED_BY_OFFICE_ID; H CustomerServicedByOffice; S WT_COMMENTS, WT_COMMENTS_RTF, "
            "WorkTimeDurationForExcel, WT_BILLING_STATUS, WT_OWNER, I_ID, II_ID, WorkTimeDurationValue, "
            "WT_BILLING_CATEGORY, WT_ENTITY_TYPE, TICKET_OWNER, TASK_TYPE_ID, TASK_OWNER, TaskOwnerType, "
            "TICKET_TYPE_ID, INVOICE_STATUS, INVOICE_TYPE, INVOICE_DELETED, INVOICE_ITEMS, INVOICE_PAID, "
            "INVOICE_ISSUED, INVOICE_CREATED_TIMESTAMP_UTC, BC_CATEGORY_NAME, BC_DELETED, A_ID, "
            "WorkTimeDateValue; H ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek; S TICKET_YEAR, "
            "TICKET_QUARTER, TICKET_MONTH, TICKET_WEEK"},
        {2, "FrameInvoiceItems", 18, TColumnGroupOrder::Fixed,
            "V II_ID, InvoiceItemAccountName, InvoiceItemAccountOfficeName, InvoiceItemAmount, II_RATE, II_QTY, "
            "II_WEEK, II_MONTH, II_QUARTER, II_YEAR, II_BILLING_DESCRIPTION; H II_COMMENTS; V II_SERVICED; H "
            "II_CREATED_TIMESTAMP_UTC, II_UPDATED_TIMESTAMP_UTC; S ACCOUNT_ID, WT_ID, REFERRAL_CREDIT_ID"},
        {3, "FrameInvoices", 80, TColumnGroupOrder::Fixed,
            "V InvoiceAlert, InvoicePublishedIcon, INVOICE_ID, InvoiceIssuedDateString, InvoiceStatusName, "
            "INVOICE_NUMBER, OfficeName, ConsolidatedClientName; H InvoiceCurrency; V InvoiceTotalAmount, "
            "INVOICE_PAID, InvoiceAmountDue, InvoiceItemsCount, INVOICE_COMMENTS, INVOICE_FOR; H "
            "INVOICE_TEMPLATE_ID; V InvoiceTemplateNameForInvoice; H InvoiceCreatedTimestampUtcDateString, "
            "InvoiceUpdatedTimestampUtcDateString, INVOICE_DELETED; S INVOICE_ISSUED, "
            "INVOICE_CREATED_TIMESTAMP_UTC; H InvoiceDescription, CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, "
            "CUSTOMER_POSITION, CUSTOMER_ENTITY_TYPE, Manager, CUSTOMER_LANGUAGE, CUSTOMER_FILING_STATUS, "
            "CUSTOMER_TAX_YEAR_END, CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, CUSTOMER_TP_LAST_NAME, "
            "CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, CUSTOMER_TP_EMAIL, "
            "CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_OTHER_PHONE, "
            "CUSTOMER_TP_FAX, CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, CUSTOMER_SP_PREFIX, "
            "CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_SUFFIX, "
            "CUSTOMER_SP_EMAIL, CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, CUSTOMER_SP_HOME_PHONE, "
            "CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, CUSTOMER_SP_SSN4, "
            "ClientFullAddress, ClientAddress, CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, "
            "CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY, Master, MasterGroup; S CUSTOMER_ID, CO_ID, "
            "INVOICE_TYPE, INVOICE_STATUS, INVOICE_ITEMS, CUSTOMER_SERVICED_BY_USER_ID, PRIMARY_CUSTOMER_ID, "
            "INVOICE_PUBLISHED"},
        {4, "FramePaymentInvoices", 3, TColumnGroupOrder::Fixed,
            "V InvoiceAmountToBePaid; H InvoiceDifference, InvoiceAction"},
        {5, "FramePayments", 74, TColumnGroupOrder::Fixed,
            "V P_ID, P_DATE, ConsolidatedClientName, OfficeName; H PaymentCurrency; V PaymentTypeName, "
            "PaymentStatusName, P_NET_PAYMENT, P_SERVICE_CHARGES, P_GROSS_PAYMENT, P_REFERENCE, "
            "P_APPLIED_DEPOSIT_AMOUNT, P_DEPOSIT, P_REFUND, P_UNDER_PAYMENT, P_WRITE_OFF, P_COMMENTS, "
            "PaymentInvoicesCount; H P_DELETED, P_APPLIED_DEPOSIT_ID, CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, "
            "CUSTOMER_POSITION, CUSTOMER_ENTITY_TYPE, Manager, CUSTOMER_LANGUAGE, CUSTOMER_FILING_STATUS, "
            "CUSTOMER_TAX_YEAR_END, CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, CUSTOMER_TP_LAST_NAME, "
            "CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, CUSTOMER_TP_EMAIL, "
            "CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_OTHER_PHONE, "
            "CUSTOMER_TP_FAX, CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, CUSTOMER_SP_PREFIX, "
            "CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_SUFFIX, "
            "CUSTOMER_SP_EMAIL, CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, CUSTOMER_SP_HOME_PHONE, "
            "CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, CUSTOMER_SP_SSN4, "
            "ClientFullAddress, ClientAddress, CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, "
            "CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY, Master, MasterGroup; S P_STATUS, P_INVOICES, "
            "CUSTOMER_ID, CO_ID, CUSTOMER_SERVICED_BY_USER_ID, PRIMARY_CUSTOMER_ID"},
        {6, "FrameGlAccounts", 17, TColumnGroupOrder::Fixed,
            "V A_ID, A_NAME, A_COST, AccountTypeName, A_INVOICEABLE, AccountUserName, AccountOfficeName, "
            "AccountBillingCategoryName, A_BILLING_DESCRIPTION; H A_CREATED_TIMESTAMP_UTC, "
            "A_UPDATED_TIMESTAMP_UTC, A_DELETED; S A_USER_ID, A_TYPE, A_BILLING_CATEGORY, BC_CATEGORY_NAME, "
            "BC_DELETED"},
        {7, "FrameEmails", 10, TColumnGroupOrder::Fixed,
            "V EE_Attributes; H EE_ID; V EE_Timestamp, EE_FROM; H EE_TO, EE_CC, EE_BCC; V EE_Recipients, "
            "EE_SUBJECT, EE_Body"},
        {8, "FrameCustomers", 70, TColumnGroupOrder::Fixed,
            "V CUSTOMER_ID, ClientStatus; H CustomerProspect; V ConsolidatedClientName; H CUSTOMER_CODE, "
            "CUSTOMER_EIN, CUSTOMER_NAME, CUSTOMER_POSITION; V CUSTOMER_ENTITY_TYPE, CUSTOMER_RETURN_TYPE; H "
            "CUSTOMER_NEIGHBORHOOD, ServicesProvided; S CUSTOMER_SERVICED_BY_USER_ID, "
            "CUSTOMER_SERVICED_BY_OFFICE_ID; H Manager, CustomerServicedByOffice, Master, MasterGroup, "
            "SecondaryOrPrimary, CUSTOMER_FILING_STATUS, CUSTOMER_LANGUAGE, CUSTOMER_TAX_YEAR_END, "
            "CUSTOMER_NOTES, CUSTOMER_CREATED_TIMESTAMP_UTC, CUSTOMER_UPDATED_TIMESTAMP_UTC, Taxpayer, "
            "CUSTOMER_TP_PREFIX, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, "
            "CUSTOMER_TP_SUFFIX; V CUSTOMER_TP_EMAIL; S CUSTOMER_TP_EMAIL_LIST; V CUSTOMER_TP_CELL_PHONE, "
            "CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE; H CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, "
            "CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, TaxpayerSalutation, Spouse, CUSTOMER_SP_PREFIX, "
            "CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_SUFFIX; V "
            "CUSTOMER_SP_EMAIL; S CUSTOMER_SP_EMAIL_LIST; H CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, "
            "CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, "
            "CUSTOMER_SP_SSN4, SpouseSalutation; V ClientFullAddress; H ClientAddress, CUSTOMER_ADDRESS_CITY, "
            "CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY, CUSTOMER_TP_TWITTER, "
            "CUSTOMER_TP_FACEBOOK, CUSTOMER_TP_LINKEDIN, CUSTOMER_URL, CUSTOMER_SP_TWITTER, CUSTOMER_SP_FACEBOOK, "
            "CUSTOMER_SP_LINKEDIN, CUSTOMER_SYNC_FOLDER_NAME"},
        {9, "FrameProjectTemplates", 26, TColumnGroupOrder::Fixed,
            "H TICKET_TYPE_ID; V ProjectTemplateStatus, TICKET_TYPE_NAME, ProjectTemplateManager, "
            "ProjectTemplateInstructions, ProjectTemplateRequireClient, ProjectTemplateTasksCount, "
            "ProjectTemplateRecurrenceType, ProjectTemplateForceStartDate, ProjectTemplateDeadlineType, "
            "ProjectTemplateTransferDeadline, ProjectTemplateRecurrencyCopyRules, "
            "ProjectTemplateAutoCreateHelperTask, ProjectTemplateAutoLaunchFirstTask, "
            "ProjectTemplateCreateProjectOnComplete, ProjectTemplateInvoiceItemOnCreate, "
            "ProjectTemplateIsEmailOnProjectCreation, ProjectTemplateEmailOnProjectCreationSubject, "
            "ProjectTemplateEmailOnProjectCreationBody, ProjectTemplateIsEmailOnProjectCompletion, "
            "ProjectTemplateEmailOnProjectCompletionSubject, ProjectTemplateEmailOnProjectCompletionBody, "
            "ProjectTemplateRequireAdminToComplete, ProjectTemplateAttachNoteOnComplete, "
            "ProjectTemplateAttachNoteOnDelete, ProjectTemplateReviewInvoiceOnComplete, "
            "ProjectTemplateCreateWorkTimeOnComplete; H TICKET_TYPE_CREATED_TIMESTAMP_UTC, "
            "TICKET_TYPE_UPDATED_TIMESTAMP_UTC"},
        {10, "FrameTaskTemplates", 7, TColumnGroupOrder::Fixed,
            "V TASK_TYPE_ID, TaskTemplateStatus, TaskTemplateOrderAsString, TASK_TYPE_NAME, TaskTemplateOwner, "
            "TaskTemplateInstructions, TaskTemplateUsedInProblemTriggers, "
            "TaskTemplateRequireManagerToCompleteOrFail, TaskTemplateUpgradeProjectOnClose, "
            "TaskTemplateCreateProjectOnComplete, TaskTemplateCreateProjectOnFailure, "
            "TaskTemplateFollowingTaskOnFailure, TaskTemplateCompleteProjectOnFailure, "
            "TaskTemplateAttachFileOnClose, TaskTemplateReviewInvoiceOnClose, TaskTemplateCreateWorkTimeOnClose, "
            "TaskTemplateAttachQuickNoteOnClose, TaskTemplateIsEmailOnTaskCompletion, "
            "TaskTemplateEmailOnTaskCompletionSubject, TaskTemplateEmailOnTaskCompletionBody; H "
            "TASK_TYPE_CREATED_TIMESTAMP_UTC, TASK_TYPE_UPDATED_TIMESTAMP_UTC"},
        {11, "FormEditSettings", 3, TColumnGroupOrder::Fixed,
            "V EXTERNAL_DOC_NAME, EXTERNAL_DOC_FILEMASK, EXTERNAL_DOC_VALUE"},
        {12, "FrameOffices", 23, TColumnGroupOrder::Fixed,
            "V CO_ID, CO_NAME, OfficeAddress; H CO_ADDRESS_LINE1, CO_ADDRESS_LINE2, CO_ADDRESS_LINE3; V "
            "CO_ADDRESS_CITY, CO_ADDRESS_STATE, CO_ADDRESS_ZIP, CO_ADDRESS_COUNTRY, CO_PHONE1, CO_PHONE2, CO_FAX, "
            "CO_EMAIL, CO_WEBSITE; H CO_LOCATION_TYPE, CO_LOCATION_CODE, CO_LATITUDE, CO_LONGITUDE, "
            "CO_CONTACT_PERSON_PREFIX, CO_CONTACT_PERSON_FIRST_NAME, CO_CONTACT_PERSON_MIDDLE_NAME, "
            "CO_CONTACT_PERSON_LAST_NAME, CO_CONTACT_PERSON_SUFFIX, CO_CONTACT_PERSON_POSITION, CO_ACCESS_DETAIL; "
            "S CO_DELETED"},
        {13, "FrameGUIReports", 8, TColumnGroupOrder::Fixed,
            "V REPORT_ID; S REPORT_DELETED; V ReportDeletedStatus; S USER_ID; V ReportOwner, REPORT_NAME, "
            "REPORT_DESCRIPTION, REPORT_FORM_NAME"},
        {15, "FrameUserActions", 5, TColumnGroupOrder::Fixed,
            "V ACTION_ID, ActionErrorIndicator, ActionInputOrigin, ActionEntityType, ActionOwnerName, "
            "ActionTimestamp, ActionInfo; S ACTION_OWNER, ACTION_ENTITY_TYPE, ACTION_TYPE, CUSTOMER_ID, TASK_ID, "
            "TICKET_ID, DOC_ID, ActionPaymentID, ActionInvoiceID, ActionDepositID, ActionNoteID, ActionWorkTimeID"},
        {16, "FormInstallOCRLanguages", 3, TColumnGroupOrder::Fixed,
            "V OCRLanguageLongName, OCRLanguageValue, OCRLanguageAction"},
        {17, "FrameTasks", 100, TColumnGroupOrder::Fixed,
            "V TASK_ID; H TASK_SEQ; V TaskAlert, TaskStatusIcon, TaskStatus, TaskOwnerName, TaskManagerName; H "
            "TaskCreatorName, TaskCloserName, ProjectOwnerName, ProjectTaskOwner; V TaskDescription; H "
            "ProjectTemplateOrderTaskTemplate, ProjectTaskTemplate, ProjectTemplateName, TaskTemplateName, "
            "TaskInfo, ProjectInfo, ProjectTaskInstructions, TaskProjectInstructions; V TaskDeadline, "
            "TaskProblems; H TaskProblemPendingSolutions; V TaskCreatedDaysAgo; H TaskCreatedDate, "
            "TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H TaskUpdatedDate, TaskUpdatedTimestamp, "
            "TaskCompletedDaysAgo, TaskCompletedDate, TaskCompletedTimestamp, TaskOfficeName, ProjectOfficeName; "
            "V ProjectDeadline; H ProjectCreatedDate; V ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek; H "
            "ProjectRecurrencyTypeName; S TASK_TYPE_ID, TASK_OWNER, TASK_MANAGER, TASK_CREATOR, TASK_CLOSER, "
            "CUSTOMER_ID, TASK_SERVICED_BY_OFFICE_ID, TASK_ACTIVE, TASK_COMPLETED, TASK_DUEBY, TASK_INFO, "
            "TASK_INFO_RTF, TASK_CREATED, TASK_UPDATED, TASK_COMPLETED_TIMESTAMP_UTC; H "
            "TASK_CREATED_TIMESTAMP_UTC, TASK_UPDATED_TIMESTAMP_UTC; S TICKET_ID, TICKET_TYPE_ID, TICKET_CREATOR, "
            "TICKET_SERVICED_BY_OFFICE_ID, TICKET_OWNER, TICKET_DELETED, TICKET_CLOSED, TICKET_DUEBY, "
            "TICKET_YEAR, TICKET_QUARTER, TICKET_MONTH, TICKET_WEEK, TICKET_RECURRENCY_TYPE, "
            "TICKET_RECURRENT_BASE, TICKET_INFO, TICKET_INFO_RTF, TaskProblemPendingCount, "
            "TaskProblemSolvedCount, TaskOwnerType, TaskTense, TaskInstructionID, ProjectTaskOrder, "
            "TaskStatusIconForProject"},
        {18, "FrameProjects", 55, TColumnGroupOrder::Fixed,
            "V TICKET_ID, ProjectAlert; S TICKET_TYPE_ID; V ProjectTemplateName, ProjectOwnerName; H "
            "ProjectManagerName, ProjectCreatorName, ProjectCloserName; S CUSTOMER_ID, "
            "TICKET_SERVICED_BY_OFFICE_ID; V ProjectOfficeName; S TICKET_DELETED, ProjectIsDeleted, "
            "TICKET_CLOSED, ProjectIsClosed, TICKET_INFO, TICKET_INFO_RTF; V ProjectInfo; S TICKET_DUEBY; V "
            "ProjectDeadline; S TICKET_CREATED; V ProjectCreatedDaysAgo; H ProjectCreatedDate, "
            "ProjectCreatedTimestamp; S TICKET_UPDATED; V ProjectUpdatedDaysAgo; H ProjectUpdatedDate, "
            "ProjectUpdatedTimestamp, ProjectCompletedDaysAgo, ProjectCompletedDate, ProjectCompletedTimestamp; S "
            "ProjectCompletedDateTime, TICKET_YEAR, TICKET_QUARTER, TICKET_MONTH, TICKET_WEEK; V ProjectYear, "
            "ProjectQuarter, ProjectMonth, ProjectWeek; S TICKET_RECURRENCY_TYPE, TICKET_RECURRENT_BASE, "
            "TICKET_RECURRENT_PREV, TICKET_RECURRENCY_INSTRUCTIONS_RULES; V ProjectRecurrencyTypeName, "
            "ProjectRecurrencyCopyRules, ProjectProgress, ProjectStatus; S ProjectProblemPendingCount, "
            "ProjectProblemSolvedCount, TICKET_CREATOR, TICKET_OWNER, TICKET_CLOSER, TICKET_MANAGER; H "
            "TICKET_CREATED_TIMESTAMP_UTC, TICKET_UPDATED_TIMESTAMP_UTC"},
        {19, "FrameProblemCategories", 2, TColumnGroupOrder::Fixed,
            "V EC_ID, EC_NAME; H ProblemCategoryDeletedStatus, EC_CREATED_TIMESTAMP_UTC, "
            "EC_UPDATED_TIMESTAMP_UTC; S EC_DELETED"},
        {20, "FrameProblemTemplates", 10, TColumnGroupOrder::Fixed,
            "V ET_ID; H ProblemTemplateDeletedStatus; V EC_NAME, ProblemScope, ET_NAME, "
            "ProblemTemplateUsedInProblems, ProblemTemplateUsedInProblemTriggers, ProblemTemplateSolution; S "
            "ET_DELETED, ET_CATEGORY, ProblemsCountByProblemTemplate, ProblemTriggersCountByProblemTemplate; H "
            "ET_CREATED_TIMESTAMP_UTC, ET_UPDATED_TIMESTAMP_UTC"},
        {21, "FrameProblems", 24, TColumnGroupOrder::Fixed,
            "S CUSTOMER_ID, ClientAddress, ClientFullAddress, ClientStatus, ConsolidatedClientName, "
            "CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_COUNTRY, CUSTOMER_ADDRESS_LINE1, CUSTOMER_ADDRESS_LINE2, "
            "CUSTOMER_ADDRESS_LINE3, CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, CUSTOMER_CODE, CUSTOMER_EIN, "
            "CUSTOMER_ENTITY_TYPE, CUSTOMER_FILING_STATUS, CUSTOMER_LANGUAGE, CUSTOMER_NAME, CUSTOMER_NOTES, "
            "CUSTOMER_POSITION, CUSTOMER_RETURN_TYPE, CUSTOMER_SP_BIRTH_DATE, CUSTOMER_SP_CELL_PHONE, "
            "CUSTOMER_SP_EMAIL, CUSTOMER_SP_FAX, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_HOME_PHONE, "
            "CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_PREFIX, "
            "CUSTOMER_SP_SSN4, CUSTOMER_SP_SUFFIX, CUSTOMER_SP_WORK_PHONE, CUSTOMER_TAX_YEAR_END, "
            "CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_EMAIL, CUSTOMER_TP_FAX, "
            "CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, "
            "CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_PREFIX, CUSTOMER_TP_SSN4, CUSTOMER_TP_SUFFIX, "
            "CUSTOMER_TP_WORK_PHONE, CUSTOMER_SERVICED_BY_USER_ID, CUSTOMER_SERVICED_BY_OFFICE_ID, "
            "PRIMARY_CUSTOMER_ID, CUSTOMER_DELETED, CUSTOMER_ACTIVE, CustomerServicedByOffice, EC_NAME, EX_ID, "
            "EX_TIMESTAMP, EX_NOTIFIED, EX_CLEARED, ProblemSolution, EX_INFO, EX_INFO_RTF, EX_TYPE, "
            "EX_CREATED_TIMESTAMP_UTC, EX_UPDATED_TIMESTAMP_UTC, INT_ID, ET_NAME, ET_CATEGORY, ET_INTERNAL, "
            "OWNER_ID, TASK_ID, TASK_SEQ, TASK_TYPE_ID, TASK_OWNER, TASK_MANAGER, TASK_CLOSER, TASK_ACTIVE, "
            "TASK_COMPLETED, TASK_DUEBY, TASK_INFO, TASK_INFO_RTF, TASK_CREATED, TASK_UPDATED, "
            "TASK_COMPLETED_TIMESTAMP_UTC, TICKET_ID, TICKET_TYPE_ID, TICKET_SERVICED_BY_OFFICE_ID, TICKET_OWNER, "
            "TICKET_CREATOR, TICKET_CLOSER, TICKET_MANAGER, TICKET_DELETED, TICKET_CLOSED, TICKET_DUEBY, "
            "TICKET_YEAR, TICKET_QUARTER, TICKET_MONTH, TICKET_WEEK, TICKET_RECURRENCY_TYPE, "
            "TICKET_RECURRENT_BASE, TICKET_INFO, TICKET_INFO_RTF, Manager, Master, MasterGroup, ProblemScope, "
            "ProblemOccurred, ProblemNotified, ProblemStatus, ProblemOwnerName, ProjectCreatedDate, "
            "ProjectDeadline, ProjectInfo, ProjectMonth, ProjectOfficeName, ProjectOwnerName, ProjectQuarter, "
            "ProjectRecurrencyTypeName, ProjectTaskInstructions, ProjectTaskTemplate, ProjectTemplateName, "
            "ProjectTemplateOrderTaskTemplate, ProjectWeek, ProjectYear, Spouse, TaskAlert, TaskCompletedDate, "
            "TaskCompletedDaysAgo, TaskCompletedTimestamp, TaskCreatedDate, TaskCreatedDaysAgo, "
            "TaskCreatedTimestamp, TaskDeadline, TaskDescription, TaskInfo, TaskOfficeName, TaskOwnerName, "
            "TaskProblemPendingSolutions, TaskProblemPendingCount, TaskProblemSolvedCount, "
            "TaskProjectInstructions, TaskStatus, TaskStatusIcon, TaskTemplateName, TaskUpdatedDate, "
            "TaskUpdatedDaysAgo, TaskUpdatedTimestamp, Taxpayer, TaskTense, TaskOwnerType"},
        {22, "FrameProblemTriggers", 29, TColumnGroupOrder::Fixed,
            "V INT_ID, ProblemTriggerStatus, INT_NAME, ProblemTriggerMeetsForTask, ProblemTriggerTimeToLive, "
            "ProblemTriggerCustomerType; S INT_SOURCE_THIS_ONLY, INT_SOURCE_MASTER_ONLY, INT_SOURCE_SLAVE_ONLY, "
            "ET_ID; H ET_NAME; S ET_INTERNAL, ET_CATEGORY; H EC_NAME; V ProblemTemplateName; S TASK_TYPE_ID; H "
            "TASK_TYPE_NAME; S TASK_TYPE_ORDER, TICKET_TYPE_ID; H TICKET_TYPE_NAME; S CUSTOMER_ID, CUSTOMER_NAME, "
            "CUSTOMER_POSITION, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_LAST_NAME, CUSTOMER_SP_FIRST_NAME, "
            "CUSTOMER_SP_LAST_NAME; V ConsolidatedClientName, CUSTOMER_RETURN_TYPE"},
        {23, "FrameProblems", 26, TColumnGroupOrder::Adjusting,
            "V EX_ID, ProblemOccurred, ProblemNotified, ProblemStatus; H EX_CREATED_TIMESTAMP_UTC, "
            "EX_UPDATED_TIMESTAMP_UTC; V ProblemOwnerName; H TaskOwnerName, ProjectOwnerName; V ProblemScope, "
            "EC_NAME, ET_NAME, ProblemSolution; H TASK_ID, TASK_SEQ; V TaskAlert, TaskStatusIcon, TaskStatus, "
            "TaskDescription; H ProjectTemplateOrderTaskTemplate, ProjectTaskTemplate, ProjectTemplateName, "
            "TaskTemplateName, TaskInfo, ProjectInfo, ProjectTaskInstructions, TaskProjectInstructions; V "
            "TaskDeadline, ProjectDeadline; H TaskProblemPendingSolutions; V TaskCreatedDaysAgo; H "
            "TaskCreatedDate, TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H TaskUpdatedDate, "
            "TaskUpdatedTimestamp, TaskCompletedDaysAgo, TaskCompletedDate, TaskCompletedTimestamp, TICKET_ID, "
            "ProjectCreatedDate; V ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek; H "
            "ProjectRecurrencyTypeName, TaskOfficeName, ProjectOfficeName"},
        {24, "FrameProblems", 26, TColumnGroupOrder::Adjusting,
            "V EX_ID, ProblemOccurred, ProblemNotified, ProblemStatus; H EX_CREATED_TIMESTAMP_UTC, "
            "EX_UPDATED_TIMESTAMP_UTC; V ProblemOwnerName; H ProjectOwnerName; V ProblemScope, EC_NAME, ET_NAME, "
            "ProblemSolution, ClientStatus, ConsolidatedClientName; H Manager, CustomerServicedByOffice, Master, "
            "MasterGroup, CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, CUSTOMER_POSITION, CUSTOMER_RETURN_TYPE, "
            "CUSTOMER_ENTITY_TYPE, CUSTOMER_LANGUAGE, CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, "
            "CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, "
            "CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, "
            "CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, "
            "CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, "
            "CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, "
            "CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, "
            "CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress, "
            "CUSTOMER_ADDRESS_LINE1, CUSTOMER_ADDRESS_LINE2, CUSTOMER_ADDRESS_LINE3, CUSTOMER_ADDRESS_CITY, "
            "CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY"},
        {25, "FrameProblems", 26, TColumnGroupOrder::Adjusting,
            "V EX_ID, ProblemOccurred, ProblemNotified, ProblemStatus; H EX_CREATED_TIMESTAMP_UTC, "
            "EX_UPDATED_TIMESTAMP_UTC; V ProblemOwnerName; H TaskOwnerName; V ProblemScope, EC_NAME, ET_NAME, "
            "ProblemSolution; H TASK_ID, TASK_SEQ; V TaskAlert, TaskStatusIcon, TaskStatus, TaskDescription; H "
            "TaskTemplateName, TaskInfo; V TaskDeadline; H TaskProblemPendingSolutions; V TaskCreatedDaysAgo; H "
            "TaskCreatedDate, TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H TaskUpdatedDate, "
            "TaskUpdatedTimestamp, TaskCompletedDaysAgo, TaskCompletedDate, TaskCompletedTimestamp; V "
            "ClientStatus, ConsolidatedClientName; H Manager, CustomerServicedByOffice, Master, MasterGroup, "
            "CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, CUSTOMER_POSITION, CUSTOMER_RETURN_TYPE, "
            "CUSTOMER_ENTITY_TYPE, CUSTOMER_LANGUAGE, CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, "
            "CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, "
            "CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, "
            "CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, "
            "CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, "
            "CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, "
            "CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, "
            "CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress, "
            "CUSTOMER_ADDRESS_LINE1, CUSTOMER_ADDRESS_LINE2, CUSTOMER_ADDRESS_LINE3, CUSTOMER_ADDRESS_CITY, "
            "CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY"},
        {26, "FrameProblems", 27, TColumnGroupOrder::Adjusting,
            "V EX_ID, ProblemOccurred, ProblemNotified, ProblemStatus; H EX_CREATED_TIMESTAMP_UTC, "
            "EX_UPDATED_TIMESTAMP_UTC; V ProblemOwnerName; H TaskOwnerName, ProjectOwnerName; V ProblemScope, "
            "EC_NAME, ET_NAME, ProblemSolution; H TASK_ID, TASK_SEQ; V TaskAlert, TaskStatusIcon, TaskStatus, "
            "TaskDescription; H ProjectTemplateOrderTaskTemplate, ProjectTaskTemplate, ProjectTemplateName, "
            "TaskTemplateName, TaskInfo, ProjectInfo, ProjectTaskInstructions, TaskProjectInstructions; V "
            "TaskDeadline, ProjectDeadline; H TaskProblemPendingSolutions; V TaskCreatedDaysAgo; H "
            "TaskCreatedDate, TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H TaskUpdatedDate, "
            "TaskUpdatedTimestamp, TaskCompletedDaysAgo, TaskCompletedDate, TaskCompletedTimestamp, TICKET_ID, "
            "ProjectCreatedDate; V ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek; H "
            "ProjectRecurrencyTypeName; V ClientStatus, ConsolidatedClientName; H Manager, "
            "CustomerServicedByOffice, Master, MasterGroup, CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, "
            "CUSTOMER_POSITION, CUSTOMER_RETURN_TYPE, CUSTOMER_ENTITY_TYPE, CUSTOMER_LANGUAGE, "
            "CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, "
            "CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, "
            "CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, "
            "CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, "
            "CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, "
            "CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, "
            "CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, "
            "CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress, CUSTOMER_ADDRESS_LINE1, CUSTOMER_ADDRESS_LINE2, "
            "CUSTOMER_ADDRESS_LINE3, CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, "
            "CUSTOMER_ADDRESS_COUNTRY"},
        {27, "FrameReferrals", 20, TColumnGroupOrder::Fixed,
            "V ReferralSourceName, ConsolidatedClientName, REFERRAL_ON, REFERRAL_CREDIT, ReferralStatusName, "
            "REFERRAL_APPLIED, ReferralInvoiceDescription, REFERRAL_COMMENTS; S CUSTOMER_ID, REFERRAL_BY, "
            "REFERRAL_STATUS, REFERRAL_I_ID, REFERRAL_II_ID, INVOICE_STATUS, INVOICE_TYPE, INVOICE_DELETED"},
        {28, "FrameDocuments", 20, TColumnGroupOrder::Fixed,
            "V DOC_ID, DocumentPublishedIconIndex, DocumentTimestamp; S OWNER_ID, CUSTOMER_ID, CATEGORY_ID, "
            "DOC_SUBCATEGORY; V DOC_FILENAME, DOC_EXTENSION, DocumentSize, DocumentFolder, DOC_TITLE, "
            "DocumentAuthor; S DOC_UUID; H DOC_DOCUSIGN_PUBLISHED, DocumentDocuSignSignedLocal, "
            "DOC_DOCUSIGN_SIGNED; S DOC_DELETED, DOC_TIMESTAMP, DOC_PUBLISHED"},
        {29, "FrameCustomers", 10, TColumnGroupOrder::Fixed,
            "V ConsolidatedClientName; H CUSTOMER_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_LAST_NAME, "
            "CUSTOMER_POSITION, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_LAST_NAME"},
        {30, "FrameBillingCategories", 7, TColumnGroupOrder::Fixed,
            "V BC_ID, BC_CATEGORY_NAME, BillingCategoryBillingStatuses; H BillingCategoryDeletedStatus; S "
            "BC_BILLING_STATUS_MASK, BC_DELETED"},
        {31, "FrameDeposits", 75, TColumnGroupOrder::Fixed,
            "V DEPOSIT_ID, DepositStatusName, OfficeName, ConsolidatedClientName, DepositDateString; H "
            "DepositCurrency; V DEPOSIT_AMOUNT, DEPOSIT_PAID, DepositBalance, DepositPaymentsCount, "
            "DEPOSIT_REFUND_AMOUNT, DEPOSIT_WRITE_OFF_AMOUNT; S DEPOSIT_MERGED_AMOUNT; H DepositFromPaymentID, "
            "DepositFromInvoiceID; S DepositMerged, DEPOSIT_MERGED_DEPOSIT_ID; H "
            "DepositCreatedTimestampUtcDateString, DepositUpdatedTimestampUtcDateString, DEPOSIT_DELETED; V "
            "DepositComments; H CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, CUSTOMER_POSITION, "
            "CUSTOMER_ENTITY_TYPE, Manager, CUSTOMER_LANGUAGE, CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, "
            "CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, "
            "CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, "
            "CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, "
            "CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, "
            "CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, "
            "CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, "
            "CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress, "
            "CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY, "
            "Master, MasterGroup; S DEPOSIT_STATUS, DEPOSIT_PAYMENTS, CUSTOMER_ID, CO_ID, "
            "CUSTOMER_SERVICED_BY_USER_ID, PRIMARY_CUSTOMER_ID"},
        {32, "FrameDocuSignTemplates", 15, TColumnGroupOrder::Fixed,
            "V DST_TEMPLATE_ID, DST_TEMPLATE_ENABLED, DST_TEMPLATE_IS_DEFAULT, DST_TEMPLATE_NAME, "
            "DST_TEMPLATE_GUID, DocuSignTemplateUserName; H DST_USER_ID, DocuSignTemplateCreatedLocal, "
            "DocuSignTemplateUpdatedLocal, DST_TEMPLATE_DELETED; S DST_TEMPLATE_CREATED_TIMESTAMP_UTC, "
            "DST_TEMPLATE_UPDATED_TIMESTAMP_UTC"},
        {33, "FrameUsers", 34, TColumnGroupOrder::Fixed,
            "V USER_ID, UserStatus, USER_LOGIN; S USER_PASSWORD; V UserConsolidatedName; H USER_FIRST_NAME, "
            "USER_LAST_NAME, USER_SUFFIX; V USER_TITLE, UserOfficeName, UserRoleMask, USER_EMAIL; S USER_ACTIVE; "
            "V UserActiveStatus; S USER_HIDDEN; V UserHiddenStatus; S USER_PUBLIC; V UserPublicStatus; S "
            "DISABLE_TICKETS_TASKS_COMPLETION; V UserProjectTaskCompletionDisabledStatus; S "
            "USER_SUBSCRIBE_NOTIFICATIONS; V UserEmailNotificationsSubscriptionStatus, USER_CELL_PHONE, "
            "USER_WORK_PHONE, USER_HOME_PHONE, USER_OTHER_PHONE, USER_FAX, UserAddressLines, USER_ADDRESS_CITY, "
            "USER_ADDRESS_STATE, USER_ADDRESS_ZIP, USER_ADDRESS_COUNTRY, USER_IPHONE_UUID"},
        {34, "FrameNotes", 13, TColumnGroupOrder::Fixed,
            "V NOTE_ID, NoteAssociatedEntities; S OWNER_ID; V NoteOwnerName, NoteCreated; H NoteUpdated; V "
            "NoteTextPlain; S NoteTextRTF, CUSTOMER_ID, TICKET_ID, TASK_ID, PAYMENT_ID, INVOICE_ID, DEPOSIT_ID, "
            "NOTE_ENTITY_TYPE"},
        {35, "FrameUsers", 34, TColumnGroupOrder::Fixed,
            "V USER_ID; H UserStatus, USER_LOGIN; S USER_PASSWORD; V UserConsolidatedName; H USER_FIRST_NAME, "
            "USER_LAST_NAME, USER_SUFFIX; V USER_TITLE; H UserOfficeName, UserRoleMask, USER_EMAIL; S "
            "USER_ACTIVE; H UserActiveStatus; S USER_HIDDEN; H UserHiddenStatus; S USER_PUBLIC; H "
            "UserPublicStatus; S DISABLE_TICKETS_TASKS_COMPLETION; V UserProjectTaskCompletionDisabledStatus; S "
            "USER_SUBSCRIBE_NOTIFICATIONS; V UserEmailNotificationsSubscriptionStatus; H USER_CELL_PHONE, "
            "USER_WORK_PHONE, USER_HOME_PHONE, USER_OTHER_PHONE, USER_FAX, UserAddressLines, USER_ADDRESS_CITY, "
            "USER_ADDRESS_STATE, USER_ADDRESS_ZIP, USER_ADDRESS_COUNTRY, USER_IPHONE_UUID"},
        {36, "FrameRightSignatureTemplates", 15, TColumnGroupOrder::Fixed,
            "V RST_TEMPLATE_ID, RST_TEMPLATE_ENABLED, RST_TEMPLATE_IS_DEFAULT, RST_TEMPLATE_NAME, "
            "RST_TEMPLATE_GUID, RightSignatureTemplateUserName; H RST_USER_ID, "
            "RightSignatureTemplateCreatedLocal, RightSignatureTemplateUpdatedLocal, RST_TEMPLATE_DELETED; S "
            "RST_TEMPLATE_CREATED_TIMESTAMP_UTC, RST_TEMPLATE_UPDATED_TIMESTAMP_UTC"},
        {37, "FrameCustomers_EmailCampaign", 75, TColumnGroupOrder::Fixed,
            "V EmailCampaignCustomerEligibility=0; H EmailCampaignTaxpayerEligibility=1, "
            "EmailCampaignSpouseEligibility=2, EmailCampaignAssociatesEligibility=3, CUSTOMER_ID, "
            "CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_OTHER_PHONE, "
            "CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, "
            "ClientFullAddress, CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, "
            "CUSTOMER_ADDRESS_COUNTRY"},
        {38, "FrameProjects_Advanced", 200, TColumnGroupOrder::Adjusting,
            "V TICKET_ID, ProjectAlert; S TICKET_CREATOR, CUSTOMER_ID, TICKET_DELETED, ProjectIsDeleted, "
            "TICKET_CLOSED, ProjectIsClosed, TICKET_OWNER; V ProjectOwnerName; H ProjectManagerName, "
            "ProjectCreatorName, ProjectCloserName; S TICKET_TYPE_ID; V ProjectTemplateName, "
            "ConsolidatedClientName; H CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, CUSTOMER_POSITION; V "
            "CUSTOMER_RETURN_TYPE; H CUSTOMER_ENTITY_TYPE; S CUSTOMER_SERVICED_BY_OFFICE_ID; H "
            "CustomerServicedByOffice; S CUSTOMER_SERVICED_BY_USER_ID; H Manager, CUSTOMER_LANGUAGE, "
            "CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, "
            "CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, "
            "CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, "
            "CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, "
            "CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, "
            "CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, "
            "CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, "
            "CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress; S CUSTOMER_ADDRESS_LINE1, "
            "CUSTOMER_ADDRESS_LINE2, CUSTOMER_ADDRESS_LINE3; H CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, "
            "CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY; S TICKET_SERVICED_BY_OFFICE_ID; V ProjectOfficeName; "
            "S TICKET_INFO, TICKET_INFO_RTF; V ProjectInfo; S TICKET_DUEBY; V ProjectDeadline; S TICKET_YEAR, "
            "TICKET_QUARTER, TICKET_MONTH, TICKET_WEEK; V ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek; "
            "S TICKET_RECURRENCY_TYPE, TICKET_RECURRENT_BASE, TICKET_RECURRENT_PREV, "
            "TICKET_RECURRENCY_INSTRUCTIONS_RULES; V ProjectRecurrencyTypeName; S TICKET_CREATED; V "
            "ProjectCreatedDaysAgo; H ProjectCreatedDate, ProjectCreatedTimestamp; S TICKET_UPDATED; V "
            "ProjectUpdatedDaysAgo; H ProjectUpdatedDate, ProjectUpdatedTimestamp, ProjectCompletedDaysAgo, "
            "ProjectCompletedDate, ProjectCompletedTimestamp; S ProjectCompletedDateTime; V ProjectProgress, "
            "ProjectStatus; S ProjectProblemPendingCount, ProjectProblemSolvedCount, PRIMARY_CUSTOMER_ID; H "
            "Master; S CUSTOMER_DELETED, CUSTOMER_ACTIVE; V ClientStatus, ProjectRecurrencyCopyRules; H "
            "MasterGroup, TICKET_CREATED_TIMESTAMP_UTC, TICKET_UPDATED_TIMESTAMP_UTC"},
        {40, "FrameProblems", 29, TColumnGroupOrder::Adjusting,
            "V EX_ID, ProblemOccurred, ProblemNotified, ProblemStatus; H EX_CREATED_TIMESTAMP_UTC, "
            "EX_UPDATED_TIMESTAMP_UTC; V ProblemOwnerName; H TaskOwnerName, ProjectOwnerName; V ProblemSolution; "
            "H TASK_ID, TASK_SEQ; V TaskAlert, TaskStatusIcon, TaskStatus, TaskDescription; H "
            "ProjectTemplateOrderTaskTemplate, ProjectTaskTemplate, ProjectTemplateName, TaskTemplateName, "
            "TaskInfo, ProjectInfo, ProjectTaskInstructions, TaskProjectInstructions; V TaskDeadline, "
            "ProjectDeadline; H TaskProblemPendingSolutions; V TaskCreatedDaysAgo; H TaskCreatedDate, "
            "TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H TaskUpdatedDate, TaskUpdatedTimestamp, "
            "TaskCompletedDaysAgo, TaskCompletedDate, TaskCompletedTimestamp, ProjectCreatedDate; V ProjectYear, "
            "ProjectQuarter, ProjectMonth, ProjectWeek; H ProjectRecurrencyTypeName; V ClientStatus, "
            "ConsolidatedClientName; H Manager, CustomerServicedByOffice, Master, MasterGroup, CUSTOMER_CODE, "
            "CUSTOMER_EIN, CUSTOMER_NAME, CUSTOMER_POSITION, CUSTOMER_RETURN_TYPE, CUSTOMER_ENTITY_TYPE, "
            "CUSTOMER_LANGUAGE, CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, CUSTOMER_NOTES, Taxpayer, "
            "CUSTOMER_TP_PREFIX, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, "
            "CUSTOMER_TP_SUFFIX, CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, "
            "CUSTOMER_TP_HOME_PHONE, CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, CUSTOMER_TP_BIRTH_DATE, "
            "CUSTOMER_TP_SSN4, Spouse, CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, "
            "CUSTOMER_SP_FIRST_NAME, CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, CUSTOMER_SP_CELL_PHONE, "
            "CUSTOMER_SP_WORK_PHONE, CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, "
            "CUSTOMER_SP_BIRTH_DATE, CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress, CUSTOMER_ADDRESS_LINE1, "
            "CUSTOMER_ADDRESS_LINE2, CUSTOMER_ADDRESS_LINE3, CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, "
            "CUSTOMER_ADDRESS_ZIP, CUSTOMER_ADDRESS_COUNTRY, TaskOfficeName, ProjectOfficeName"},
        {41, "FrameTasks_Advanced", 200, TColumnGroupOrder::Adjusting,
            "V TASK_ID, TASK_SEQ, TaskAlert, TaskStatusIcon, TaskStatus, ClientStatus, ConsolidatedClientName, "
            "TaskOwnerName; H TaskManagerName, TaskCreatorName, TaskCloserName, ProjectOwnerName, "
            "ProjectTaskOwner; V TaskDescription; H ProjectTemplateOrderTaskTemplate, ProjectTaskTemplate, "
            "ProjectTemplateName, TaskTemplateName, TaskInfo, ProjectInfo, ProjectTaskInstructions, "
            "TaskProjectInstructions; V TaskDeadline, TaskProblems; H TaskProblemPendingSolutions; V "
            "TaskCreatedDaysAgo; H TaskCreatedDate, TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H "
            "TaskUpdatedDate, TaskUpdatedTimestamp, TaskCompletedDaysAgo, TaskCompletedDate, "
            "TaskCompletedTimestamp, TaskOfficeName, ProjectOfficeName; V ProjectDeadline; H ProjectCreatedDate; "
            "V ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek; H ProjectRecurrencyTypeName, Manager, "
            "CustomerServicedByOffice, Master, MasterGroup, CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, "
            "CUSTOMER_POSITION, CUSTOMER_RETURN_TYPE, CUSTOMER_ENTITY_TYPE, CUSTOMER_LANGUAGE, "
            "CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, "
            "CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, "
            "CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, "
            "CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, "
            "CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, "
            "CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, "
            "CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, "
            "CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress, CUSTOMER_ADDRESS_LINE1, CUSTOMER_ADDRESS_LINE2, "
            "CUSTOMER_ADDRESS_LINE3, CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, "
            "CUSTOMER_ADDRESS_COUNTRY; S TASK_TYPE_ID, TASK_OWNER, TASK_MANAGER, TASK_CLOSER, CUSTOMER_ID, "
            "TASK_SERVICED_BY_OFFICE_ID, TASK_ACTIVE, TASK_COMPLETED, TASK_DUEBY, TASK_INFO, TASK_INFO_RTF, "
            "TASK_CREATED, TASK_UPDATED, TASK_COMPLETED_TIMESTAMP_UTC; H TASK_CREATED_TIMESTAMP_UTC, "
            "TASK_UPDATED_TIMESTAMP_UTC; S TICKET_ID, TICKET_TYPE_ID, TICKET_CREATOR, "
            "TICKET_SERVICED_BY_OFFICE_ID, TICKET_OWNER, TICKET_DELETED, TICKET_CLOSED, TICKET_DUEBY, "
            "TICKET_YEAR, TICKET_QUARTER, TICKET_MONTH, TICKET_WEEK, TICKET_RECURRENCY_TYPE, "
            "TICKET_RECURRENT_BASE, TICKET_INFO, TICKET_INFO_RTF, TaskProblemPendingCount, "
            "TaskProblemSolvedCount, CUSTOMER_SERVICED_BY_USER_ID, CUSTOMER_SERVICED_BY_OFFICE_ID, "
            "PRIMARY_CUSTOMER_ID, CUSTOMER_DELETED, CUSTOMER_ACTIVE"},
        {43, "FrameTasks_Project", 100, TColumnGroupOrder::Adjusting,
            "H TASK_ID; V ProjectTaskOrder, TaskAlert, TaskStatusIconForProject, TaskStatus; H TASK_SEQ; V "
            "TaskOwnerName; H TaskManagerName, TaskCreatorName, TaskCloserName, ProjectOwnerName, "
            "ProjectTaskOwner; V TaskTemplateName; H TaskDescription, ProjectTemplateOrderTaskTemplate, "
            "ProjectTaskTemplate, ProjectTemplateName; V TaskInfo; H ProjectTaskInstructions, "
            "TaskProjectInstructions; V TaskDeadline, TaskProblems; H TaskProblemPendingSolutions; V "
            "TaskCreatedDaysAgo; H TaskCreatedDate, TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H "
            "TaskUpdatedDate, TaskUpdatedTimestamp, TaskCompletedDaysAgo, TaskCompletedDate, "
            "TaskCompletedTimestamp, TaskOfficeName, ProjectOfficeName; S ProjectDeadline, ProjectCreatedDate, "
            "ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek, ProjectRecurrencyTypeName, ProjectInfo, "
            "TaskInstructionID, TaskTense, TaskStatusIcon"},
        {44, "FrameProblems", 29, TColumnGroupOrder::Adjusting,
            "V EX_ID, ProblemOccurred, ProblemNotified, ProblemStatus; H EX_CREATED_TIMESTAMP_UTC, "
            "EX_UPDATED_TIMESTAMP_UTC; V ProblemOwnerName; H TaskOwnerName, ProjectOwnerName; V ProblemScope, "
            "EC_NAME, ET_NAME, ProblemSolution; H TASK_ID, TASK_SEQ; V TaskAlert, TaskStatusIcon, TaskStatus, "
            "TaskDescription; H ProjectTemplateOrderTaskTemplate, ProjectTaskTemplate, ProjectTemplateName, "
            "TaskTemplateName, TaskInfo, ProjectInfo, ProjectTaskInstructions, TaskProjectInstructions; V "
            "TaskDeadline, ProjectDeadline; H TaskProblemPendingSolutions; V TaskCreatedDaysAgo; H "
            "TaskCreatedDate, TaskCreatedTimestamp; V TaskUpdatedDaysAgo; H TaskUpdatedDate, "
            "TaskUpdatedTimestamp, TaskCompletedDaysAgo, TaskCompletedDate, TaskCompletedTimestamp, "
            "ProjectCreatedDate; V ProjectYear, ProjectQuarter, ProjectMonth, ProjectWeek; H "
            "ProjectRecurrencyTypeName; V ClientStatus, ConsolidatedClientName; H Manager, "
            "CustomerServicedByOffice, Master, MasterGroup, CUSTOMER_CODE, CUSTOMER_EIN, CUSTOMER_NAME, "
            "CUSTOMER_POSITION, CUSTOMER_RETURN_TYPE, CUSTOMER_ENTITY_TYPE, CUSTOMER_LANGUAGE, "
            "CUSTOMER_FILING_STATUS, CUSTOMER_TAX_YEAR_END, CUSTOMER_NOTES, Taxpayer, CUSTOMER_TP_PREFIX, "
            "CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_MIDDLE_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_SUFFIX, "
            "CUSTOMER_TP_EMAIL, CUSTOMER_TP_CELL_PHONE, CUSTOMER_TP_WORK_PHONE, CUSTOMER_TP_HOME_PHONE, "
            "CUSTOMER_TP_OTHER_PHONE, CUSTOMER_TP_FAX, CUSTOMER_TP_BIRTH_DATE, CUSTOMER_TP_SSN4, Spouse, "
            "CUSTOMER_SP_PREFIX, CUSTOMER_SP_LAST_NAME, CUSTOMER_SP_MIDDLE_NAME, CUSTOMER_SP_FIRST_NAME, "
            "CUSTOMER_SP_SUFFIX, CUSTOMER_SP_EMAIL, CUSTOMER_SP_CELL_PHONE, CUSTOMER_SP_WORK_PHONE, "
            "CUSTOMER_SP_HOME_PHONE, CUSTOMER_SP_OTHER_PHONE, CUSTOMER_SP_FAX, CUSTOMER_SP_BIRTH_DATE, "
            "CUSTOMER_SP_SSN4, ClientFullAddress, ClientAddress, CUSTOMER_ADDRESS_LINE1, CUSTOMER_ADDRESS_LINE2, "
            "CUSTOMER_ADDRESS_LINE3, CUSTOMER_ADDRESS_CITY, CUSTOMER_ADDRESS_STATE, CUSTOMER_ADDRESS_ZIP, "
            "CUSTOMER_ADDRESS_COUNTRY, TaskOfficeName, ProjectOfficeName"},
        {45, "FrameReturnTypes", 5, TColumnGroupOrder::Fixed,
            "V RT_ID, RT_NAME; H ReturnTypeDeletedStatus"},
        {46, "FrameServicesProvided", 5, TColumnGroupOrder::Fixed,
            "V SP_ID, SP_NAME; H ServicesProvidedDeletedStatus"},
        {47, "FrameSendEmailAccounts", 10, TColumnGroupOrder::Fixed,
            "V SEA_ID, SendEmailAccountStatus, SendEmailAccountFromName, SendEmailAccountEmailAddress, "
            "SendEmailAccountErrorStatus, SendEmailAccountErrorTimestampLocal, SendEmailAccountErrorMessage; S "
            "SEA_DELETED, SEA_ENABLED"},
        {48, "FrameSyncedEmailAccounts", 10, TColumnGroupOrder::Fixed,
            "V EA_ID, SyncedEmailAccountStatus, SyncedEmailAccountEmailAddress, SyncedEmailAccountErrorStatus, "
            "SyncedEmailAccountErrorTimestampLocal, SyncedEmailAccountErrorMessage; S EA_DELETED, EA_ENABLED"},
        {49, "FrameInvoiceTemplates", 10, TColumnGroupOrder::Fixed,
            "V IT_ID, InvoiceTemplateDefaultStatus, InvoiceTemplateName, InvoiceTemplateOfficeName; H "
            "InvoiceTemplateDeletedStatus, IT_CREATED_TIMESTAMP_UTC, IT_UPDATED_TIMESTAMP_UTC; S IT_NAME, CO_ID, "
            "IT_DELETED, IT_IS_DEFAULT, IT_PARENT_ID"},
        {50, "FrameCalendarAccounts", 10, TColumnGroupOrder::Fixed,
            "V CA_ID, CalendarAccountStatus, CalendarAccountType, CalendarAccountOwner, CalendarAccountLogin, "
            "CalendarAccountErrorStatus, CalendarAccountErrorTimestampLocal, CalendarAccountErrorMessage; S "
            "CA_DELETED, CA_ENABLED"},
        {51, "FrameEmailTemplates", 10, TColumnGroupOrder::Fixed,
            "V EMT_ID, EmailTemplateIsSystem, EmailTemplateName, EmailTemplateOfficeName, "
            "EmailTemplateSendFromEmailAccount, EmailTemplateEmailSubject, EmailTemplateEmailBody; H "
            "EmailTemplateDeletedStatus, EMT_CREATED_TIMESTAMP_UTC, EMT_UPDATED_TIMESTAMP_UTC; S EMT_DELETED, "
            "EMT_SYSTEM, EMT_SEND_EMAIL_ACCOUNT_ID, CO_ID, EMT_SUBJECT, EMT_BODY, EMT_PARENT_ID"},
        {52, "FrameOrgEntityLinkTypes", 10, TColumnGroupOrder::Fixed,
            "V ID, OrgEntityLinkKindName, OrgEntityLinkTypeText, OrgEntityLinkTypeDescription; H "
            "OrgEntityLinkTypeDeletedStatus; S LINK_KIND, LINK_TYPE_TEXT, LINK_TYPE_DESCRIPTION, IS_DELETED"},
};
// clang-format on

} // namespace

// Exposes the groups in table order without copying; the rows live as long as the program. Look a
// group up by code, not by position or name: codes 14, 39 and 42 are not used, so code 15 is at
// index 13 and code 29 at index 27, and "FrameProblems" alone names seven rows. Those rows repeat
// long column runs: 23 has task and project columns, 24 project and client, 25 task and client,
// and 26, 40 and 44 all three. A client column added to one of them therefore has to be added to
// each other row that should offer it.
std::span<const TDefaultColumnGroup> DefaultColumnGroups()
{
    // The span takes its length from the array, now 49 rows with codes up to 52, so a row added to
    // the table is handed out with no count to update. A new row needs a code not yet in use,
    // since the companion's list refers to groups by code alone.
    return Groups;
}

} // namespace bcv
