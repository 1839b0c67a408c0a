// Start-up registration of the e-mail engine's controllers.
#pragma once

namespace bcv {

/// Registers TDBC_SyncedEmails, TDBC_UnsentEmails and TDBC_SyncedEmailAccounts with the controller factory and
/// installs the problems' e-mail linker. Call once at start-up, before the first factory connects, in every
/// program that stores or shows mail.
void RegisterMailEngine();
/// Registers TDBC_SendEmailAccounts (its cache loads EE_SEND_EMAIL_ACCOUNTS at connect). Call next to
/// RegisterMailEngine in programs that send mail.
void RegisterMailSendAccounts();

} // namespace bcv
