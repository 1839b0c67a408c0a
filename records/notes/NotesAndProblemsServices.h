// What the workflow writes need of notes, problems and offices, served by their records, and the start-up
// registration of the note and problem controllers.
#pragma once

#include "records/workflow/WorkflowServices.h"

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
    QString GetOfficeDescription(
        TDBC_Factory *ADBC_Factory, qint64 AOfficeID, bool APartOfSentence, bool AShowDeleted) override;
};

/// Registers the note and problem controllers with their descriptors and installs
/// TNotesAndProblemsServices. Once, at start-up, before any factory connects.
void RegisterNoteAndProblemRecords();

} // namespace bcv
