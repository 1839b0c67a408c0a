// The guard that keeps every change of the document sync below its root: stored sync paths and native
// paths against a small tree with links out of the root, links that lead nowhere and links back in.
// The first byte picks the routine, the rest is the path as UTF-8.
#include "documents/sync/DmsSyncPaths.h"
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bcv;

namespace {

struct TFixture {
    QString Root; // as given to the guard
    QByteArray RealRoot; // realpath(3) of it
};

void MakeLink(const QString &ATarget, const QString &ALink)
{
    fuzz::Require(
        ::symlink(QFile::encodeName(ATarget).constData(), QFile::encodeName(ALink).constData()) == 0, "fixture link");
}

char GBase[] = "/tmp/bcv-syncpaths.XXXXXX";

int RemoveEntry(const char *APath, const struct stat *, int, struct FTW *)
{
    return ::remove(APath);
}

// Links are removed as links (FTW_PHYS), never followed.
void RemoveFixture()
{
    ::nftw(GBase, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

const TFixture &Fixture()
{
    static const TFixture fixture = [] {
        fuzz::Require(::mkdtemp(GBase) != nullptr, "fixture folder");
        std::atexit(RemoveFixture);
        const QString base = QFile::decodeName(GBase);
        TFixture f;
        f.Root = base + QStringLiteral("/root");
        const QString outside = base + QStringLiteral("/outside");
        fuzz::Require(QDir().mkpath(f.Root + QStringLiteral("/Smith/Tax")) && QDir().mkpath(outside), "fixture tree");
        QFile file(f.Root + QStringLiteral("/Smith/a.pdf"));
        fuzz::Require(file.open(QIODevice::WriteOnly), "fixture file");
        file.close();
        QFile out(outside + QStringLiteral("/f.pdf"));
        fuzz::Require(out.open(QIODevice::WriteOnly), "fixture file outside");
        out.close();
        MakeLink(outside, f.Root + QStringLiteral("/Escape"));
        MakeLink(QStringLiteral("../../outside"), f.Root + QStringLiteral("/Smith/Relative"));
        MakeLink(outside + QStringLiteral("/later"), f.Root + QStringLiteral("/Dangling"));
        MakeLink(outside + QStringLiteral("/later/deeper"), f.Root + QStringLiteral("/Smith/Deep"));
        MakeLink(f.Root + QStringLiteral("/missing"), f.Root + QStringLiteral("/Inward"));
        MakeLink(QStringLiteral(".."), f.Root + QStringLiteral("/Smith/Up"));
        MakeLink(f.Root + QStringLiteral("/Smith"), f.Root + QStringLiteral("/Smith/Tax/Loop"));
        MakeLink(outside + QStringLiteral("/f.pdf"), f.Root + QStringLiteral("/Smith/Tax/f.pdf"));
        MakeLink(QStringLiteral("Self"), f.Root + QStringLiteral("/Self"));
        char real[PATH_MAX];
        fuzz::Require(::realpath(QFile::encodeName(f.Root).constData(), real) != nullptr, "fixture root");
        f.RealRoot = real;
        return f;
    }();
    return fixture;
}

bool IsBelow(const QByteArray &APath, const QByteArray &ARoot)
{
    return APath == ARoot || APath.startsWith(ARoot + '/');
}

// An accepted target as the system sees it: the deepest entry of its folder that exists as it stands
// (a link counted as itself, ".." taken after the links before it) must resolve, and to the root or
// below it. Written with the C library alone.
void CheckAccepted(const QString &AAbsPath, bool AWriteContents)
{
    const TFixture &f = Fixture();
    QByteArray path = QFile::encodeName(AAbsPath);
    // A trailing slash would make lstat follow the last link.
    while (path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    fuzz::Require(slash > 0, "an accepted target has a folder");
    if (AWriteContents) {
        struct stat st {
        };
        fuzz::Require(::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode), "no write through a link");
    }
    QByteArray folder = path.left(slash);
    struct stat st {
    };
    while (::lstat(folder.constData(), &st) != 0) {
        const qsizetype up = folder.lastIndexOf('/');
        fuzz::Require(up > 0, "an accepted folder has an existing ancestor");
        folder.truncate(up);
    }
    char real[PATH_MAX];
    fuzz::Require(::realpath(folder.constData(), real) != nullptr, "the existing part of an accepted folder resolves");
    fuzz::Require(IsBelow(QByteArray(real), f.RealRoot), "an accepted folder lies below the root");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const TFixture &f = Fixture();
    const QString text = fuzz::Utf8(data + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0: {
            // A stored sync path: its names round-trip, and its native path stays below the root.
            const QStringList names = DmsSyncPathNames(text);
            for (const QString &name : names)
                fuzz::Require(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
                        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                        && !name.contains(QChar(0)),
                    "a sync path name is plain");
            const QString joined = DmsSyncPathFromNames(names);
            fuzz::Require(joined == text || joined + QLatin1Char('\\') == text, "sync path names round-trip");
            const QString abs = DmsSyncAbsPath(f.Root, text);
            if (!names.isEmpty()) {
                fuzz::Require(DmsSyncRelPathOf(f.Root, abs) == joined, "the native path maps back");
                CheckAccepted(abs, false);
            }
            break;
        }
        case 1:
        case 2: {
            // A native path as a caller might build it, judged for a move (1) or a write (2).
            const bool write = data[0] % 3 == 2;
            const QString abs = f.Root + QLatin1Char('/') + text;
            DmsSyncCheckTarget(f.Root, abs, write);
            CheckAccepted(abs, write);
            break;
        }
        }
    } catch (const EDmsSyncPathError &) { }
    return 0;
}
