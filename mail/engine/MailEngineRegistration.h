// Start-up registration of the e-mail engine's controllers.
#pragma once

#include <functional>

namespace bcv {

struct TSQL_FrameWorkEmailEngine;

/// Registers TDBC_SyncedEmails, TDBC_UnsentEmails and TDBC_SyncedEmailAccounts with the controller factory,
/// installs the problems' e-mail linker and the document records' attachment rules, and gives the
/// framework object the working mapping routines. Call once at start-up, before the first factory
/// connects, in every program that stores or shows mail.
void RegisterMailEngine();
/// Registers TDBC_SendEmailAccounts (its cache loads EE_SEND_EMAIL_ACCOUNTS at connect) and the outgoing
/// queue TDBC_OutgoingEmails, and gives the framework object the working send-e-mail system and the
/// queue's finish on disconnect. Call next to RegisterMailEngine in programs that send mail.
void RegisterMailSendAccounts();
/// Registers TDBC_EmailTemplates (its load creates the missing system templates) and the templates'
/// description routine. Call once at start-up in programs that make mail from templates.
void RegisterMailTemplates();
/// Changes the framework object's e-mail engine registration, keeping the members set by earlier calls:
/// the send and receive sides each fill their own. Main thread, before any framework object exists.
void AmendFrameWorkEmailEngine(const std::function<void(TSQL_FrameWorkEmailEngine &AEmailEngine)> &AChange);

} // namespace bcv
