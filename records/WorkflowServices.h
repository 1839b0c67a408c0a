// What the workflow writes need of subsystems built after them (notes and problems, stored e-mails,
// billing), as small interfaces those subsystems implement and install at start-up. Until they do, the
// defaults here do nothing, so a workflow write runs without those follow-ups.
#pragma once

#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "security/ClassWF_OwnerAssignmentMode.h"

#include <QString>
#include <memory>

namespace bcv {

class TDBC_Factory;

/// Notes, problems, problem triggers and office descriptions. Every write takes the frame of the
/// workflow write that calls it and behaves as a workflow write: without a worker it forks onto its own
/// controller's pool; with one it runs inline and raises to its caller. The defaults do nothing and
/// answer 0 or the texts stated. Any thread.
class IWF_NotesAndProblems
{
public:
    virtual ~IWF_NotesAndProblems() = default;

    /// The new note's id; 0 by default.
    virtual qint64 CreateNewNoteForTask(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
        qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
        const TWF_WriteFrame &AFrame);
    virtual qint64 CreateNewNoteForProject(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
        qint64 AProjectID, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame);
    virtual void SolveProblemsByTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame);
    virtual void ReassignProblemOwner(TDBC_Factory *ADBC_Factory, qint64 AOldOwnerID, qint64 ANewOwnerID,
        qint64 ATaskID, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    virtual void RunProblemTriggersOnTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ATaskTemplateID,
        qint64 AProjectID, qint64 ACustomerID, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame);
    virtual void DeleteProblemTriggersByTaskTemplate(
        TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame);
    virtual void DisableProblemTriggersByProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool ASolveProblems, const TWF_WriteFrame &AFrame);
    virtual void DeleteProblemTriggersByProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame);
    /// "new office" for 0, "unknown office #N" otherwise (capitalised unless APartOfSentence) by default.
    virtual QString GetOfficeDescription(
        TDBC_Factory *ADBC_Factory, qint64 AOfficeID, bool APartOfSentence, bool AShowDeleted);
};

/// Links of stored e-mails to the workflow; writes as above. The defaults do nothing.
class IWF_EmailLinks
{
public:
    virtual ~IWF_EmailLinks() = default;
    virtual void SetEmailTaskID(
        TDBC_Factory *ADBC_Factory, qint64 AEmailID, qint64 ATaskID, const TWF_WriteFrame &AFrame);
    virtual void SetEmailProjectID(
        TDBC_Factory *ADBC_Factory, qint64 AEmailID, qint64 AProjectID, const TWF_WriteFrame &AFrame);
};

/// The invoice made together with a project; writes as above. The default does nothing.
class IWF_Billing
{
public:
    virtual ~IWF_Billing() = default;
    virtual void CreateInvoiceOnCreateProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID,
        qint64 ACustomerID, qint64 AYear, qint64 AQuarter, qint64 AMonth, qint64 AWeek, qint64 AProjectOfficeID,
        const TWF_WriteFrame &AFrame);
};

/// The installed services, process-wide. Install at start-up, before any factory connects; the registry
/// keeps every object installed for the life of the process, and null restores the default. The getters
/// never return null. Any thread; an installed object must be safe to call from any thread.
struct TWF_Services {
    static void InstallNotesAndProblems(std::unique_ptr<IWF_NotesAndProblems> AServices);
    static void InstallEmailLinks(std::unique_ptr<IWF_EmailLinks> AServices);
    static void InstallBilling(std::unique_ptr<IWF_Billing> AServices);
    static IWF_NotesAndProblems &NotesAndProblems();
    static IWF_EmailLinks &EmailLinks();
    static IWF_Billing &Billing();
};

} // namespace bcv
