// What the workflow writes need of notes, problems and offices, served by their records, and the start-up
// registration of the note and problem controllers.
#pragma once

#include "records/WorkflowServices.h"

namespace bcv {

/// The workflow's services over the note, problem and office records. Any thread.
class TNotesAndProblemsServices : public IWF_NotesAndProblems
{
public:
    qint64 CreateNewNoteForTask(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
        qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
        const TWF_WriteFrame &AFrame) override;
    qint64 CreateNewNoteForProject(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
        qint64 AProjectID, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame) override;
    void SolveProblemsByTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame) override;
    void ReassignProblemOwner(TDBC_Factory *ADBC_Factory, qint64 AOldOwnerID, qint64 ANewOwnerID, qint64 ATaskID,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame) override;
    void RunProblemTriggersOnTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID,
        qint64 ACustomerID, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame) override;
    void DeleteProblemTriggersByTaskTemplate(
        TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame) override;
    void DisableProblemTriggersByProjectTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID,
        bool ASolveProblems, const TWF_WriteFrame &AFrame) override;
    void DeleteProblemTriggersByProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame) override;
    QString GetOfficeDescription(
        TDBC_Factory *ADBC_Factory, qint64 AOfficeID, bool APartOfSentence, bool AShowDeleted) override;
};

/// The note controller and its descriptor; the problem controllers (categories, templates, problems,
/// triggers) and theirs.
void RegisterNoteRecords();
void RegisterProblemRecords();
/// Registers the note and problem controllers with their descriptors and installs
/// TNotesAndProblemsServices. Once, at start-up, before any factory connects.
void RegisterNoteAndProblemRecords();

} // namespace bcv
