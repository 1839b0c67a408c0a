// The program's classification of document files by extension (the kinds a user may open in the
// built-in editors, their masks and the open-dialog filter), and the small routines between the program
// and the desktop: opening a file in its desktop program, special folders, shortcut targets and the
// default extension of a MIME type.
//
// Threads: every routine may be called from any thread. The extension dictionary is built once, on
// first use, from the table and the imaging subsystem's masks (ImagingServices.h), and lives until the
// program ends. ShellOpenFile waits for desktop helpers while serving the calling thread's
// synchronisers. Failures raise bcv::Exception with the texts below.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"

#include <QString>
#include <functional>
#include <memory>

namespace bcv {

// ---- File-type classification -----------------------------------------------------------------

/// The kinds of document file a user can choose to open in the built-in editors. Kinds 1 to 13 own
/// bit ordinal - 1 of a user's file-association mask.
enum class TFileAssociation : int {
    Unknown = 0,
    InternetEmail = 1, ///< eml
    OutlookEmail = 2, ///< msg
    PlainText = 3, ///< txt
    AdobeAcrobat = 4, ///< pdf
    MicrosoftWord = 5, ///< doc, docx
    RichText = 6, ///< rtf
    MicrosoftExcel = 7, ///< xls, xlsx, xlt, xltx
    OpenDocumentSpreadsheet = 8, ///< ods
    CommaSeparatedValues = 9, ///< csv
    Image = 10, ///< every extension the imaging library reads
    Xml = 11, ///< xml
    Json = 12, ///< json
    Ini = 13, ///< ini
};

inline constexpr int FileAssociationCount = 14;

/// Extension (lower case, no dot) to bit number (kind ordinal - 1), in table order and then the
/// image extensions.
using TExtensionBitDictionary = TStdUniqueStringKeyValDictionary<int>;

/// The process-wide dictionary, built on first use and never rebuilt.
const TExtensionBitDictionary &GetExtensionBitDictionary();
/// Builds a dictionary from the table and the ";"-separated image masks ("*.png;*.jpg"): each image
/// extension not yet a key is added with bit 9. The caller owns it.
std::unique_ptr<TExtensionBitDictionary> CreateExtensionBitDictionary(const QString &AImageFileMasks);

/// The bit number of an extension given with or without its dot (case and outer blanks ignored), or
/// -1 when it is not one of the kinds.
int GetExtensionBitIndex(const QString &AExtension);
/// The kind of an extension; Unknown when it is none.
TFileAssociation GetFileAssociationOfExtension(const QString &AExtension);
/// "*.xls; *.xlsx; *.xlt; *.xltx": the kind's extensions in dictionary order, joined by "; ".
QString GetFileMasksOfAssociation(TFileAssociation AKind);

QString GetPdfFileMasks();
QString GetTextFileMasks();
QString GetWordFileMasks();
QString GetSpreadsheetFileMasks();
/// The imaging library's masks without PDF; empty when the imaging libraries cannot be loaded.
QString GetImageFileMasks();
/// The open-dialog filter of every supported document, ending with "|".
QString GetSupportedDocumentsFilter();

/// The kind's display text ("Microsoft Word Document"). Raises "Invalid file associations value: N"
/// for a value outside 0 to 13.
QString FileAssociationToText(TFileAssociation AKind);
/// The kind of an ordinal; raises as FileAssociationToText.
TFileAssociation CheckFileAssociationValue(qint64 AValue);
/// Calls the routine for the ordinals 0 to 13 in order.
void ForEachFileAssociation(const std::function<void(TFileAssociation AKind)> &AProc);

/// The default extension, with its dot, of a MIME type: ".eml" for "message/rfc822", else the
/// preferred suffix of the desktop's MIME database; empty for a type it does not know.
QString GetMimeTypeDefaultExtension(const QString &AMimeType);

// ---- Special folders ---------------------------------------------------------------------------

/// Special-folder ids as stored and passed by callers.
enum : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_SENDTO = 0x0009,
    CSIDL_MYMUSIC = 0x000D,
    CSIDL_MYVIDEO = 0x000E,
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_FONTS = 0x0014,
    CSIDL_APPDATA = 0x001A,
    CSIDL_LOCAL_APPDATA = 0x001C,
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_PROGRAM_FILES = 0x0026,
    CSIDL_MYPICTURES = 0x0027,
    CSIDL_PROFILE = 0x0028,
    CSIDL_PROGRAM_FILESX86 = 0x002A,
};

/// The folder's path without a trailing separator (it need not exist yet); empty for an id this
/// desktop has no folder for (CSIDL_SENDTO, unknown ids). The machine-wide application-data folder
/// is the first system data folder of the XDG search path; program files are under "/opt".
QString GetSpecialFolderPath(int ACSIDL);

// ---- Opening files -----------------------------------------------------------------------------

/// Starts desktop programs for files. Implementations return a code above 32 on success, else one of
/// the shell codes ShellOpenFile explains (2 file not found, 3 path not found, 5 access denied, 31 no
/// program for the type …). Called on the thread that called ShellOpenFile; thread-safe.
class TShellLauncher
{
public:
    virtual ~TShellLauncher() = default;
    /// Opens the file in the program the desktop associates with its type.
    virtual int OpenFile(const QString &AFilePath) = 0;
    /// Lets the user choose the program (the desktop's application chooser).
    virtual int OpenFileWith(const QString &AFilePath) = 0;
};

/// Installs the launcher (null: the desktop's own, over xdg-open and the desktop portal) and returns
/// the previous one (null for the desktop's own). Tests install one that records the calls.
std::shared_ptr<TShellLauncher> SetShellLauncher(std::shared_ptr<TShellLauncher> ALauncher);

/// Opens the trimmed path in its desktop program; when no program is associated with its type (31),
/// offers the application chooser instead. Raises "Cannot open file \"path\". " + the code's text
/// ("The specified file was not found.", …) when that fails.
void ShellOpenFile(const QString &AFilePath);
/// The text of a shell code; "Unknown Error." for codes without one.
QString ShellErrorCodeToText(int ACode);

/// The target of a shortcut: a symbolic link's target, or the URL of a desktop link entry ("Type=Link",
/// a local path for file URLs). False when the file is neither; true also for an empty target.
bool GetShellLinkTarget(const QString &ALinkFileName, QString &ATargetPath);

} // namespace bcv
