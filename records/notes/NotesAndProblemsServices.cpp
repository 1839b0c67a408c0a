/*
 * Connects the workflow's service interface to the static functions of the note, problem and
 * office records, and registers the note and problem controllers at start-up. The service object
 * keeps no state: each call hands its arguments on, with the factory to work in and, for writes,
 * the caller's write frame. Controllers and descriptors are registered by entity type first, then
 * the service object is installed in TWF_Services, from where the workflow reaches it.
 */
#include "records/notes/NotesAndProblemsServices.h"

#include "datacache/DBC_Factory.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ClassDBC_Problems.h"

namespace bcv {

// The note functions take the frame's mutex, broadcaster and thread one by one, where the problem
// functions below take the frame whole. The result is the id of the new note. Ids passed as 0 are
// stored as Null links.
qint64 TNotesAndProblemsServices::CreateNewNoteForTask(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote,
    qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    const TWF_WriteFrame &AFrame)
{
    return TDBC_NoteRecord::CreateNewNoteForTask(ADBC_Factory, ANote, ACustomerID, ATaskID, ATaskTemplateID, AProjectID,
        AProjectTemplateID, AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
}

// Without a task argument the note becomes one of kind Project, linked to the project, its
// template and the customer.
qint64 TNotesAndProblemsServices::CreateNewNoteForProject(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote,
    qint64 ACustomerID, qint64 AProjectID, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame)
{
    return TDBC_NoteRecord::CreateNewNoteForProject(ADBC_Factory, ANote, ACustomerID, AProjectID, AProjectTemplateID,
        AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
}

void TNotesAndProblemsServices::SolveProblemsByTask(
    TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame)
{
    TDBC_ProblemRecordTable::SolveProblemsByTask(ADBC_Factory, ATaskID, AFrame);
}

void TNotesAndProblemsServices::ReassignProblemOwner(TDBC_Factory *ADBC_Factory, qint64 AOldOwnerID, qint64 ANewOwnerID,
    qint64 ATaskID, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    TDBC_ProblemRecordTable::ReassignProblemOwner(
        ADBC_Factory, AOldOwnerID, ANewOwnerID, ATaskID, AOwnerAssignmentMode, AFrame);
}

void TNotesAndProblemsServices::RunProblemTriggersOnTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID,
    qint64 ATaskTemplateID, qint64 AProjectID, qint64 ACustomerID, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame)
{
    TDBC_ProblemTriggerRecordTable::RunProblemTriggersOnTask(
        ADBC_Factory, ATaskID, ATaskTemplateID, AProjectID, ACustomerID, ATaskOwnerID, AFrame);
}

void TNotesAndProblemsServices::DeleteProblemTriggersByTaskTemplate(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame)
{
    TDBC_ProblemTriggerRecordTable::DeleteProblemTriggersByTaskTemplate(ADBC_Factory, ATaskTemplateID, AFrame);
}

// Whether the problems are solved as well is the caller's choice here, unlike in the delete by
// project template below.
void TNotesAndProblemsServices::DisableProblemTriggersByProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool ASolveProblems, const TWF_WriteFrame &AFrame)
{
    TDBC_ProblemTriggerRecordTable::DisableProblemTriggersByProjectTemplate(
        ADBC_Factory, AProjectTemplateID, ASolveProblems, AFrame);
}

void TNotesAndProblemsServices::DeleteProblemTriggersByProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame)
{
    // The flag is fixed to false, so callers of this service have no say in it.
    TDBC_ProblemTriggerRecordTable::DeleteProblemTriggersByProjectTemplate(
        ADBC_Factory, AProjectTemplateID, false, AFrame);
}

// A lookup without a write frame, the one service here that takes none.
QString TNotesAndProblemsServices::GetOfficeDescription(
    TDBC_Factory *ADBC_Factory, qint64 AOfficeID, bool APartOfSentence, bool AShowDeleted)
{
    return TDBC_OfficeRecord::GetOfficeDescription(ADBC_Factory, AOfficeID, APartOfSentence, AShowDeleted);
}

void RegisterNoteRecords()
{
    TDBC_Factory::RegisterClass<TDBC_Notes>();
    // GetNoteDescription is overloaded: a member form with two flags describes a record at hand,
    // the static form reads the note by id. The cast picks the static one, the shape a descriptor
    // needs.
    TDBC_Factory::RegisterDescriptor(
        etNote, static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_NoteRecord::GetNoteDescription));
}

// Each of the four controllers is paired with a descriptor under its own entity type. A further
// problem controller needs both calls, and the cast again picks the static overload that takes a
// factory and an id.
void RegisterProblemRecords()
{
    TDBC_Factory::RegisterClass<TDBC_ProblemCategories>();
    TDBC_Factory::RegisterClass<TDBC_ProblemTemplates>();
    TDBC_Factory::RegisterClass<TDBC_Problems>();
    TDBC_Factory::RegisterClass<TDBC_ProblemTriggers>();
    TDBC_Factory::RegisterDescriptor(etProblemCategory,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(
            &TDBC_ProblemCategoryRecord::GetProblemCategoryDescription));
    TDBC_Factory::RegisterDescriptor(etProblemTemplate,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(
            &TDBC_ProblemTemplateRecord::GetProblemTemplateDescription));
    TDBC_Factory::RegisterDescriptor(etProblem,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_ProblemRecord::GetProblemDescription));
    TDBC_Factory::RegisterDescriptor(etProblemTrigger,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(
            &TDBC_ProblemTriggerRecord::GetProblemTriggerDescription));
}

// The services go in last, once the controllers they work with are registered. TWF_Services takes
// ownership of the object. The two halves are separate functions so that notes can also be
// registered alone, as the notes tests do.
void RegisterNoteAndProblemRecords()
{
    RegisterNoteRecords();
    RegisterProblemRecords();
    TWF_Services::InstallNotesAndProblems(std::make_unique<TNotesAndProblemsServices>());
}

} // namespace bcv
