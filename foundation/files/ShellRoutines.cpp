/*
 * Classifies document files by extension and hands files to the desktop's own programs. The row
 * table and the imaging masks fill one dictionary on first use, which the extension and mask
 * lookups then read; a kind's ordinal less one is its bit number throughout. ShellOpenFile fetches
 * the current launcher under a lock, calls it outside the lock and turns a code of 32 or below
 * into an exception. The desktop launcher checks the file first, then uses xdg-mime, xdg-open or
 * the portal, while WaitServing keeps the calling thread's queues moving.
 */
#include "foundation/files/ShellRoutines.h"

#include "foundation/core/Exception.h"
#include "foundation/files/ImagingServices.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdWinSynchronizer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace bcv {

namespace {

// ---- File-type table ---------------------------------------------------------------------------

struct TFileAssociationRow {
    const char *Text;
    std::initializer_list<const char *> Extensions;
};

// Indexed by the kind's ordinal, so the rows must keep the order of TFileAssociation, and a new
// kind needs an enum value, a row and a larger FileAssociationCount. Image lists no extensions
// because CreateExtensionBitDictionary takes them from the imaging masks.
const TFileAssociationRow FileAssociationRows[FileAssociationCount] = {
    {"Unknown", {}},
    {"Internet Email Document", {"eml"}},
    {"Outlook Email Document", {"msg"}},
    {"Plain Text Document", {"txt"}},
    {"Adobe Acrobat Document", {"pdf"}},
    {"Microsoft Word Document", {"doc", "docx"}},
    {"Rich Text Format Document", {"rtf"}},
    {"Microsoft Excel Document", {"xls", "xlsx", "xlt", "xltx"}},
    {"Open Document Spreadsheet", {"ods"}},
    {"Comma Separated Values Spreadsheet", {"csv"}},
    {"Image Document", {}},
    {"XML Document", {"xml"}},
    {"JSON Document", {"json"}},
    {"INI File", {"ini"}},
};

constexpr int ImageBitIndex = static_cast<int>(TFileAssociation::Image) - 1;

// Takes 64 bits so that the range is tested before narrowing; 4294967297 cut to 32 bits would
// become 1 and pass as a kind.
int CheckedOrdinal(qint64 AValue)
{
    if (AValue < 0 || AValue >= FileAssociationCount)
        throw Exception(QStringLiteral("Invalid file associations value: ") + QString::number(AValue));
    return int(AValue);
}

// ---- Shell codes -------------------------------------------------------------------------------

constexpr int SE_ERR_NOASSOC = 31;
// Must stay above 32, the highest code that ShellOpenFile treats as a failure.
constexpr int ShellSuccess = 42;

struct TShellErrorRow {
    int Code;
    const char *Text;
};

const TShellErrorRow ShellErrorRows[] = {
    {0, "The operating system is out of memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied access to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The file is invalid."},
    {27, "The file name association is incomplete or invalid."},
    {28, "The DDE transaction could not be completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
    {31, "There is no application associated with the given file name extension."},
    {32, "The specified DLL was not found."},
};

/// Waits up to ATimeOutMsec for ADone, serving the calling thread's synchronisers meanwhile.
template<class Done> bool WaitServing(Done ADone, int ATimeOutMsec)
{
    // ADone is asked before the deadline is looked at, so work already finished counts as success
    // even with a time-out of 0. The thread sleeps only when ProcessThreadQueues returns false,
    // which keeps the loop from spinning without delaying queued calls.
    QDeadlineTimer deadline(ATimeOutMsec);
    while (!ADone()) {
        if (deadline.hasExpired())
            return false;
        if (!TStdWinSynchronizer::ProcessThreadQueues())
            SleepMsecs(1);
    }
    return true;
}

// Desktop helpers answer within milliseconds; a hung one must not hang the program.
constexpr int HelperTimeOutMsecs = 10000;

/// The desktop's own launcher: the association through xdg-mime, the file through xdg-open, the
/// application chooser through the desktop portal. Only argument lists are passed, never a shell
/// command line, and the path is absolute, so a file name cannot be taken for an option.
class TDesktopShellLauncher final : public TShellLauncher
{
public:
    // The file is checked first, so a missing file is reported as 2 or 3 and not as a missing
    // association. Code 31 makes ShellOpenFile try the chooser; 0 means that xdg-open could not be
    // started. The program runs detached, so its own later failure is not seen here.
    int OpenFile(const QString &AFilePath) override
    {
        const int checked = CheckFile(AFilePath);
        if (checked != ShellSuccess)
            return checked;
        const QString path = QFileInfo(AFilePath).absoluteFilePath();
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty() || !HasDefaultApplication(path))
            return SE_ERR_NOASSOC;
        return QProcess::startDetached(xdgOpen, {path}) ? ShellSuccess : 0;
    }

    int OpenFileWith(const QString &AFilePath) override
    {
        const int checked = CheckFile(AFilePath);
        if (checked != ShellSuccess)
            return checked;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return SE_ERR_NOASSOC;
        // The portal is given an open descriptor instead of a path, so the file must be readable
        // by this process. The open can still fail after CheckFile passed, as the file may change
        // in between.
        const int fd = ::open(QFile::encodeName(AFilePath).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno == EACCES ? 5 : 2;
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.OpenURI"),
            QStringLiteral("OpenFile"));
        // The "ask" option requests the chooser even where a default program exists.
        call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd))
             << QVariantMap {{QStringLiteral("ask"), true}};
        ::close(fd); // the descriptor object holds its own duplicate
        // Sent asynchronously so that WaitServing can run the thread's queues meanwhile. The
        // portal's reply only acknowledges the request, so success does not mean that the user has
        // picked a program.
        QDBusPendingCall pending = bus.asyncCall(call, HelperTimeOutMsecs);
        if (!WaitServing([&] { return pending.isFinished(); }, HelperTimeOutMsecs) || pending.isError())
            return SE_ERR_NOASSOC;
        return ShellSuccess;
    }

private:
    static int CheckFile(const QString &APath)
    {
        const QFileInfo info(APath);
        // For a missing "/a/b.txt" the result is 2 when "/a" is a directory, else 3.
        if (!info.exists())
            return QFileInfo(info.absolutePath()).isDir() ? 2 : 3;
        if (::access(QFile::encodeName(APath).constData(), R_OK) != 0)
            return 5;
        return ShellSuccess;
    }

    // Answers no only when xdg-mime ran to its end and printed nothing. Where the helper is
    // absent, does not start or hangs, the answer is yes, so that a broken helper cannot block
    // opening the file.
    static bool HasDefaultApplication(const QString &APath)
    {
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty())
            return true; // cannot tell: let xdg-open decide
        const QString type = QMimeDatabase().mimeTypeForFile(APath).name();
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
        if (!query.waitForStarted(HelperTimeOutMsecs))
            return true;
        // The state is tested first because waitForFinished returns false for a process that has
        // already ended. Its one-millisecond wait also drives the process object, which has no
        // event loop running here.
        if (!WaitServing([&] { return query.state() == QProcess::NotRunning || query.waitForFinished(1); },
                HelperTimeOutMsecs)) {
            // The short wait lets the killed helper be reaped before the process object is
            // destroyed.
            query.kill();
            query.waitForFinished(1000);
            return true;
        }
        return !Trim(QString::fromLocal8Bit(query.readAllStandardOutput())).isEmpty();
    }
};

std::mutex GLauncherLock;
std::shared_ptr<TShellLauncher> GLauncher; // guarded by GLauncherLock; null: the desktop's own

// The returned shared pointer keeps the launcher alive through a call even if SetShellLauncher
// replaces it meanwhile, and the lock is not held while a program is being started.
std::shared_ptr<TShellLauncher> CurrentLauncher()
{
    std::lock_guard guard(GLauncherLock);
    if (GLauncher)
        return GLauncher;
    static const auto desktop = std::make_shared<TDesktopShellLauncher>();
    return desktop;
}

} // namespace

// ---- File types --------------------------------------------------------------------------------

std::unique_ptr<TExtensionBitDictionary> CreateExtensionBitDictionary(const QString &AImageFileMasks)
{
    auto dictionary = std::make_unique<TExtensionBitDictionary>(64, true);
    // Starts at 1 because Unknown owns no bit; "pdf" of ordinal 4 is stored with bit 3.
    for (int ordinal = 1; ordinal < FileAssociationCount; ++ordinal)
        for (const char *extension : FileAssociationRows[ordinal].Extensions)
            dictionary->Add(QString::fromLatin1(extension), ordinal - 1);
    IterateDelimitedTokens(AImageFileMasks, QLatin1Char(';'), [&](const QString &AToken, bool &) {
        // Table kinds win over image formats; masks may come in either case.
        const QString extension = AsciiLowerCase(Trim(AToken.mid(2)));
        // "*.PNG" has become "png" by now. A token with nothing after its first two characters is
        // skipped, and TryAdd leaves an extension that is already present with its first bit.
        if (!extension.isEmpty())
            dictionary->TryAdd(extension, ImageBitIndex);
    });
    return dictionary;
}

const TExtensionBitDictionary &GetExtensionBitDictionary()
{
    // Initialised once even when several threads arrive together. The image masks are read at that
    // moment, so an imaging library that becomes loadable later adds nothing.
    static const std::unique_ptr<TExtensionBitDictionary> dictionary
        = CreateExtensionBitDictionary(GetImageFileMasks());
    return *dictionary;
}

// " .DOCX " becomes "docx" and gives bit 4. Only a leading dot is removed, so a whole file name
// such as "report.pdf" is not found and gives -1.
int GetExtensionBitIndex(const QString &AExtension)
{
    QString extension = Trim(AsciiLowerCase(AExtension));
    if (extension.startsWith(QLatin1Char('.')))
        extension = Trim(extension.mid(1));
    int bit = -1;
    return GetExtensionBitDictionary().TryGetValueByKey(extension, bit) ? bit : -1;
}

TFileAssociation GetFileAssociationOfExtension(const QString &AExtension)
{
    // Not found is -1, which becomes 0, Unknown; bit 4 becomes 5, MicrosoftWord.
    return static_cast<TFileAssociation>(GetExtensionBitIndex(AExtension) + 1);
}

QString GetFileMasksOfAssociation(TFileAssociation AKind)
{
    // Unknown gives -1, which no entry holds, so its masks come out empty.
    const int bit = static_cast<int>(AKind) - 1;
    const TExtensionBitDictionary &dictionary = GetExtensionBitDictionary();
    QStringList masks;
    for (qsizetype i = 0; i < dictionary.Count(); ++i)
        if (dictionary.GetValueByIndex(i) == bit)
            masks << QStringLiteral("*.") + dictionary.GetKeyByIndex(i);
    return masks.join(QStringLiteral("; "));
}

QString GetPdfFileMasks()
{
    return QStringLiteral("*.pdf");
}

QString GetTextFileMasks()
{
    return QStringLiteral("*.txt;*.ini;*.xml;*.json");
}

QString GetWordFileMasks()
{
    return QStringLiteral("*.rtf;*.doc;*.docx");
}

QString GetSpreadsheetFileMasks()
{
    return QStringLiteral("*.xls;*.xlsx;*.xlt;*.xltx;*.ods;*.csv");
}

QString GetImageFileMasks()
{
    // A non-empty result here leaves images without masks, and so out of both the dictionary and
    // the dialog filter.
    if (!LoadOcrDll().isEmpty())
        return QString();
    return GetImageLibraryFileMasks(false);
}

// The filter is a run of "caption|masks|" pairs, the first of which joins the masks of the others.
// The image parts are left out completely when there are no masks, since an empty list would leave
// a stray ";" and a pair without masks.
QString GetSupportedDocumentsFilter()
{
    const QString pdf = GetPdfFileMasks();
    const QString text = GetTextFileMasks();
    const QString word = GetWordFileMasks();
    const QString sheets = GetSpreadsheetFileMasks();
    const QString images = GetImageFileMasks();
    QString filter = QStringLiteral("All Supported Documents|") + pdf + u';' + text + u';' + word + u';' + sheets;
    if (!images.isEmpty())
        filter += u';' + images;
    filter += QStringLiteral("|Adobe Acrobat Document|") + pdf + QStringLiteral("|Text Document|") + text
        + QStringLiteral("|Word Document|") + word + QStringLiteral("|Excel Document|") + sheets + u'|';
    if (!images.isEmpty())
        filter += QStringLiteral("Image Document|") + images + u'|';
    return filter;
}

QString FileAssociationToText(TFileAssociation AKind)
{
    // The range check must come before the indexing, as an enum value made by a cast may lie
    // outside the table.
    return QString::fromLatin1(FileAssociationRows[CheckedOrdinal(static_cast<int>(AKind))].Text);
}

TFileAssociation CheckFileAssociationValue(qint64 AValue)
{
    return static_cast<TFileAssociation>(CheckedOrdinal(AValue));
}

void ForEachFileAssociation(const std::function<void(TFileAssociation AKind)> &AProc)
{
    for (int ordinal = 0; ordinal < FileAssociationCount; ++ordinal)
        AProc(static_cast<TFileAssociation>(ordinal));
}

QString GetMimeTypeDefaultExtension(const QString &AMimeType)
{
    const QString type = AsciiLowerCase(Trim(AMimeType));
    // Answered here so that mail files get this suffix whatever the MIME database prefers.
    if (type == QLatin1String("message/rfc822"))
        return QStringLiteral(".eml");
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    if (!mime.isValid() || mime.preferredSuffix().isEmpty())
        return QString();
    return u'.' + mime.preferredSuffix();
}

// ---- Special folders ---------------------------------------------------------------------------

QString GetSpecialFolderPath(int ACSIDL)
{
    struct TFolderRow {
        int CSIDL;
        QStandardPaths::StandardLocation Location;
    };
    // Both desktop ids share one folder. An id without a row leaves the path empty.
    static const TFolderRow rows[] = {
        {CSIDL_DESKTOP, QStandardPaths::DesktopLocation},
        {CSIDL_DESKTOPDIRECTORY, QStandardPaths::DesktopLocation},
        {CSIDL_PERSONAL, QStandardPaths::DocumentsLocation},
        {CSIDL_MYMUSIC, QStandardPaths::MusicLocation},
        {CSIDL_MYVIDEO, QStandardPaths::MoviesLocation},
        {CSIDL_MYPICTURES, QStandardPaths::PicturesLocation},
        {CSIDL_FONTS, QStandardPaths::FontsLocation},
        {CSIDL_APPDATA, QStandardPaths::GenericConfigLocation},
        {CSIDL_LOCAL_APPDATA, QStandardPaths::GenericDataLocation},
        {CSIDL_PROFILE, QStandardPaths::HomeLocation},
    };
    QString path;
    if (ACSIDL == CSIDL_COMMON_APPDATA) {
        // The user's own data folder comes first in the search path; the machine's follow.
        const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        // With just one entry there is no machine-wide folder, and the result stays empty.
        if (data.size() > 1)
            path = data.at(1);
    } else if (ACSIDL == CSIDL_PROGRAM_FILES || ACSIDL == CSIDL_PROGRAM_FILESX86) {
        path = QStringLiteral("/opt");
    } else {
        for (const TFolderRow &row : rows)
            if (row.CSIDL == ACSIDL)
                path = QStandardPaths::writableLocation(row.Location);
    }
    // "/usr/share/" becomes "/usr/share", while the root "/" is kept.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// ---- Opening files -----------------------------------------------------------------------------

std::shared_ptr<TShellLauncher> SetShellLauncher(std::shared_ptr<TShellLauncher> ALauncher)
{
    std::lock_guard guard(GLauncherLock);
    // The previous launcher is handed out, not released here, so its destructor does not run under
    // the lock.
    return std::exchange(GLauncher, std::move(ALauncher));
}

QString ShellErrorCodeToText(int ACode)
{
    for (const TShellErrorRow &row : ShellErrorRows)
        if (row.Code == ACode)
            return QString::fromLatin1(row.Text);
    return QStringLiteral("Unknown Error.");
}

void ShellOpenFile(const QString &AFilePath)
{
    const QString path = Trim(AFilePath);
    const std::shared_ptr<TShellLauncher> launcher = CurrentLauncher();
    // Only 31 leads to the chooser, whose code then replaces the first. If the chooser cannot be
    // reached either, that code is 31 again and its text ends up in the exception.
    int code = launcher->OpenFile(path);
    if (code == SE_ERR_NOASSOC)
        code = launcher->OpenFileWith(path);
    if (code <= 32)
        throw Exception(
            QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ") + ShellErrorCodeToText(code));
}

bool GetShellLinkTarget(const QString &ALinkFileName, QString &ATargetPath)
{
    const QString path = Trim(ALinkFileName);
    const QFileInfo info(path);
    // Comes before the file tests so that a link whose target no longer exists still yields its
    // target.
    if (info.isSymLink()) {
        ATargetPath = info.symLinkTarget();
        return true;
    }
    QFile file(path);
    // The size limit of 64 KB keeps a large document from being read whole just to learn that it
    // is no link entry.
    if (!info.isFile() || info.size() > 65536 || !file.open(QIODevice::ReadOnly))
        return false;
    // A desktop link entry: the keys of the "[Desktop Entry]" group up to the next group.
    bool inEntry = false, isLink = false;
    QString url;
    // Trimming removes the CR of CR LF lines. Keys of other groups are ignored, and when "URL="
    // occurs twice in the entry the last one counts.
    for (const QString &rawLine : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = Trim(rawLine);
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        if (line == QLatin1String("Type=Link"))
            isLink = true;
        else if (line.startsWith(QLatin1String("URL=")))
            url = Trim(line.mid(4));
    }
    // ATargetPath is left untouched on the false results.
    if (!isLink)
        return false;
    const QUrl parsed(url);
    ATargetPath = parsed.isLocalFile() ? parsed.toLocalFile() : url;
    return true;
}

} // namespace bcv
