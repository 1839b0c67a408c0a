/*
 * Holds the default services, which write nothing, and the process-wide slots through which
 * callers reach the current ones. Each interface has its own slot: an install stores the object
 * for keeping and then publishes its pointer, and a getter returns the published object or the
 * slot's default. Because a replaced object is kept, a reference obtained before a later install
 * stays valid.
 */
#include "records/WorkflowServices.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace bcv {

qint64 IWF_NotesAndProblems::CreateNewNoteForTask(
    TDBC_Factory *, const TExtRichText &, qint64, qint64, qint64, qint64, qint64, const TWF_WriteFrame &)
{
    return 0;
}

qint64 IWF_NotesAndProblems::CreateNewNoteForProject(
    TDBC_Factory *, const TExtRichText &, qint64, qint64, qint64, const TWF_WriteFrame &)
{
    return 0;
}

void IWF_NotesAndProblems::SolveProblemsByTask(TDBC_Factory *, qint64, const TWF_WriteFrame &) { }

void IWF_NotesAndProblems::ReassignProblemOwner(
    TDBC_Factory *, qint64, qint64, qint64, TWF_OwnerAssignmentMode, const TWF_WriteFrame &)
{ }

void IWF_NotesAndProblems::RunProblemTriggersOnTask(
    TDBC_Factory *, qint64, qint64, qint64, qint64, qint64, const TWF_WriteFrame &)
{ }

void IWF_NotesAndProblems::DeleteProblemTriggersByTaskTemplate(TDBC_Factory *, qint64, const TWF_WriteFrame &) { }

void IWF_NotesAndProblems::DisableProblemTriggersByProjectTemplate(TDBC_Factory *, qint64, bool, const TWF_WriteFrame &)
{ }

void IWF_NotesAndProblems::DeleteProblemTriggersByProjectTemplate(TDBC_Factory *, qint64, const TWF_WriteFrame &) { }

// Nothing is looked up, so the factory and the last flag have no effect. Office 7 with
// APartOfSentence false gives "Unknown office #7".
QString IWF_NotesAndProblems::GetOfficeDescription(TDBC_Factory *, qint64 AOfficeID, bool APartOfSentence, bool)
{
    if (AOfficeID == 0)
        return APartOfSentence ? QStringLiteral("new office") : QStringLiteral("New office");
    return (APartOfSentence ? QStringLiteral("unknown office #") : QStringLiteral("Unknown office #"))
        + QString::number(AOfficeID);
}

void IWF_EmailLinks::SetEmailTaskID(TDBC_Factory *, qint64, qint64, const TWF_WriteFrame &) { }

void IWF_EmailLinks::SetEmailProjectID(TDBC_Factory *, qint64, qint64, const TWF_WriteFrame &) { }

void IWF_Billing::CreateInvoiceOnCreateProject(
    TDBC_Factory *, qint64, qint64, qint64, qint64, qint64, qint64, qint64, qint64, const TWF_WriteFrame &)
{ }

namespace {

// Installed objects are kept for the life of the process, so that a reader on any thread never meets
// one that a later installation freed.
template<class I> struct TSlot {
    // Null means that nothing is installed and Get falls back to Default.
    std::atomic<I *> Installed {nullptr};
    I Default;
    std::mutex Lock;
    std::vector<std::unique_ptr<I>> Kept; // guarded by Lock

    void Install(std::unique_ptr<I> AServices)
    {
        std::lock_guard guard(Lock);
        // The raw pointer is taken first, because moving AServices into Kept leaves it null.
        I *installed = AServices.get();
        if (AServices)
            Kept.push_back(std::move(AServices));
        // Published last, so a reader never sees an object that Kept does not own yet. A null
        // install stores null here and leaves the earlier objects in Kept.
        Installed.store(installed);
    }
    // Takes no lock. The atomic is read once into a local, so an install of null on another thread
    // cannot come between the test and the dereference.
    I &Get()
    {
        I *installed = Installed.load();
        return installed ? *installed : Default;
    }
};

// The slot is built on first use, and the language makes that initialisation thread-safe, so an
// install may come as early as static initialisation.
TSlot<IWF_NotesAndProblems> &NotesSlot()
{
    static TSlot<IWF_NotesAndProblems> slot;
    return slot;
}

TSlot<IWF_EmailLinks> &EmailSlot()
{
    static TSlot<IWF_EmailLinks> slot;
    return slot;
}

TSlot<IWF_Billing> &BillingSlot()
{
    static TSlot<IWF_Billing> slot;
    return slot;
}

} // namespace

void TWF_Services::InstallNotesAndProblems(std::unique_ptr<IWF_NotesAndProblems> AServices)
{
    NotesSlot().Install(std::move(AServices));
}

void TWF_Services::InstallEmailLinks(std::unique_ptr<IWF_EmailLinks> AServices)
{
    EmailSlot().Install(std::move(AServices));
}

void TWF_Services::InstallBilling(std::unique_ptr<IWF_Billing> AServices)
{
    BillingSlot().Install(std::move(AServices));
}

IWF_NotesAndProblems &TWF_Services::NotesAndProblems()
{
    return NotesSlot().Get();
}

IWF_EmailLinks &TWF_Services::EmailLinks()
{
    return EmailSlot().Get();
}

IWF_Billing &TWF_Services::Billing()
{
    return BillingSlot().Get();
}

} // namespace bcv
