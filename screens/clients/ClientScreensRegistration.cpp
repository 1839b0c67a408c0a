#include "screens/clients/ClientScreensRegistration.h"

#include "app/CommandLineParameters.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FormEditNoteModal.h"

namespace bcv {

void RegisterClientScreens()
{
    RegisterEditNoteModalBehavior();
    CommandLineOpenHooks().OpenNote = [](qint64 AID) { ShowFormEditNote(AID); };
}

} // namespace bcv
