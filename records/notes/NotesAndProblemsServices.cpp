#include "records/notes/NotesAndProblemsServices.h"

#include "datacache/DBC_Factory.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/offices/ClassDBC_Offices.h"

namespace bcv {

qint64 TNotesAndProblemsServices::CreateNewNoteForTask(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote,
    qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    const TWF_WriteFrame &AFrame)
{
    return TDBC_NoteRecord::CreateNewNoteForTask(ADBC_Factory, ANote, ACustomerID, ATaskID, ATaskTemplateID, AProjectID,
        AProjectTemplateID, AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
}

qint64 TNotesAndProblemsServices::CreateNewNoteForProject(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote,
    qint64 ACustomerID, qint64 AProjectID, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame)
{
    return TDBC_NoteRecord::CreateNewNoteForProject(ADBC_Factory, ANote, ACustomerID, AProjectID, AProjectTemplateID,
        AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
}

QString TNotesAndProblemsServices::GetOfficeDescription(
    TDBC_Factory *ADBC_Factory, qint64 AOfficeID, bool APartOfSentence, bool AShowDeleted)
{
    return TDBC_OfficeRecord::GetOfficeDescription(ADBC_Factory, AOfficeID, APartOfSentence, AShowDeleted);
}

void RegisterNoteAndProblemRecords()
{
    TDBC_Factory::RegisterClass<TDBC_Notes>();
    TDBC_Factory::RegisterDescriptor(
        etNote, static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_NoteRecord::GetNoteDescription));
    TWF_Services::InstallNotesAndProblems(std::make_unique<TNotesAndProblemsServices>());
}

} // namespace bcv
