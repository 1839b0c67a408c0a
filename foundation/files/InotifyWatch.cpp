/*
 * Turns the kernel's change records for a folder into handler calls, with one inotify descriptor
 * for the records and one eventfd to interrupt a sleeping wait. Open creates both descriptors and
 * adds the watch; Read is then called after a Wait that returned true and takes one buffer of
 * records. Wake touches just the eventfd, so the buffer stays with the reading thread and needs no
 * lock.
 */
#include "foundation/files/InotifyWatch.h"

#include "foundation/core/OSError.h"

#include <QFile>

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace bcv {

namespace {

// Names created, written, or moved in or out: what the folder's users see as a new or changed file.
constexpr quint32 WatchMask = IN_CREATE | IN_MODIFY | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

// Far above one record with the longest file name, since the kernel refuses a read whose buffer
// cannot hold the next record.
constexpr int BufferSize = 65536;

// The first matching bit decides; false for records such as a queue overflow, which describe no
// change to a name.
bool ActionOf(quint32 AMask, TFolderChangeAction &AAction)
{
    if (AMask & IN_CREATE)
        AAction = fcaAdded;
    else if (AMask & IN_DELETE)
        AAction = fcaRemoved;
    else if (AMask & IN_MODIFY)
        AAction = fcaModified;
    else if (AMask & IN_MOVED_FROM)
        AAction = fcaRenamedOldName;
    else if (AMask & IN_MOVED_TO)
        AAction = fcaRenamedNewName;
    else
        return false;
    return true;
}

} // namespace

TInotifyWatch::TInotifyWatch()
{
    FBuffer.resize(BufferSize);
}

TInotifyWatch::~TInotifyWatch()
{
    if (FInotify >= 0)
        ::close(FInotify);
    if (FWake >= 0)
        ::close(FWake);
}

void TInotifyWatch::Open(const QString &AFolder)
{
    if (FInotify < 0) {
        FInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FInotify < 0)
            RaiseLastOSError(QStringLiteral("Cannot watch folder \"") + AFolder + QStringLiteral("\"."));
    }
    if (FWake < 0) {
        FWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (FWake < 0)
            RaiseLastOSError(QStringLiteral("Cannot watch folder \"") + AFolder + QStringLiteral("\"."));
    }
    // IN_ONLYDIR in the mask makes this fail for a path that is not a directory.
    FWatch = ::inotify_add_watch(FInotify, QFile::encodeName(AFolder).constData(), WatchMask);
    if (FWatch < 0)
        RaiseLastOSError(QStringLiteral("Cannot watch folder \"") + AFolder + QStringLiteral("\"."));
}

bool TInotifyWatch::Wait(int ATimeOutMsec)
{
    if (FInotify < 0)
        return false;
    pollfd fds[2] = {{FInotify, POLLIN, 0}, {FWake, POLLIN, 0}};
    const int ready = ::poll(fds, 2, ATimeOutMsec);
    if (ready < 0 && errno != EINTR)
        ::usleep(useconds_t(qBound(0, ATimeOutMsec, 100)) * 1000); // keeps a caller's loop from spinning
    if (ready <= 0)
        return false;
    // Tested before the changes, so a wake wins; pending records stay queued in the kernel for the
    // next Wait. The read resets the counter, so several Wakes before it count as one.
    if (fds[1].revents & POLLIN) {
        quint64 count = 0;
        [[maybe_unused]] const ssize_t got = ::read(FWake, &count, sizeof count);
        return false;
    }
    return (fds[0].revents & POLLIN) != 0;
}

void TInotifyWatch::Wake()
{
    if (FWake < 0)
        return;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t put = ::write(FWake, &one, sizeof one);
}

int TInotifyWatch::Read(const TChangeHandler &AHandler)
{
    ssize_t length;
    do
        length = ::read(FInotify, FBuffer.data(), FBuffer.size());
    while (length < 0 && errno == EINTR);
    if (length < 0)
        return errno == EAGAIN ? 0 : -1;
    int count = 0;
    const char *data = FBuffer.constData();
    for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
        const auto *event = reinterpret_cast<const inotify_event *>(data + offset);
        // The name field is padded with null bytes that len includes: a 16-byte header with len 16
        // moves the offset by 32.
        const ssize_t next = offset + ssize_t(sizeof(inotify_event)) + event->len;
        if (next > length)
            break; // a record that would lie beyond the bytes read
        TFolderChangeAction action;
        // Records about the folder itself carry no name and are skipped, uncounted.
        if (event->len > 0 && ActionOf(event->mask, action)) {
            ++count;
            AHandler(action, QFile::decodeName(QByteArray(event->name)));
        }
        offset = next;
    }
    return count;
}

} // namespace bcv
