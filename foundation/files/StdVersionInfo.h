// The running program's version (compiled in from the build's generated header) with its text and
// packed forms, the program's fixed format settings, and the registration of the "bcx" link scheme
// with the desktop.
#pragma once

#include "foundation/core/DateTime.h"

#include <QString>

namespace bcv {

/// Where a version number came from.
enum TVersionSource : int {
    vsNone = 0, ///< nothing read: 1.0.0.0
    vsExecutable = 1, ///< the program's version information
    vsLibrary = 2,
    vsConsole = 3,
};

/// A four-part version. A value type.
struct TVersionNumber {
    TVersionSource Source = vsNone;
    quint16 Major = 1;
    quint16 Minor = 0;
    quint16 Release = 0;
    quint16 Build = 0;
};

/// The version information of one of the program's executables. Only the running executable
/// carries it (written in at build time); any other file raises EOSError (ENOENT when it does not
/// exist, ENODATA when it has no version information). A value holder; any thread.
class TBuildVersionInfo
{
public:
    explicit TBuildVersionInfo(const QString &AModuleFileName);

    const QString &FileName() const { return FFileName; }

    /// Text properties by index: 0 Language, 1 CompanyName, 2 FileDescription, 3 FileVersion,
    /// 4 InternalName, 5 LegalCopyright, 6 LegalTrademarks, 7 OriginalFileName, 8 ProductName,
    /// 9 ProductVersion, 10 Comments. Empty when the value is absent; at most 254 characters.
    QString GetText(int index) const;
    QString Language() const { return GetText(0); }
    QString CompanyName() const { return GetText(1); }
    QString FileDescription() const { return GetText(2); }
    QString FileVersion() const { return GetText(3); }
    QString InternalName() const { return GetText(4); }
    QString LegalCopyright() const { return GetText(5); }
    QString LegalTrademarks() const { return GetText(6); }
    QString OriginalFileName() const { return GetText(7); }
    QString ProductName() const { return GetText(8); }
    QString ProductVersion() const { return GetText(9); }
    QString Comments() const { return GetText(10); }

    quint16 MajorVersion() const { return FVersion.Major; }
    quint16 MinorVersion() const { return FVersion.Minor; }
    quint16 ReleaseVersion() const { return FVersion.Release; }
    quint16 Build() const { return FVersion.Build; }

    /// Flags by index: 0 DebugBuild, 1 PreRelease, 2 Patched, 3 PrivateBuild, 4 InfoInferred, 5 SpecialBuild.
    bool GetFlag(int index) const { return (FFileFlags >> index) & 1; }
    bool DebugBuild() const { return GetFlag(0); }
    bool PreRelease() const { return GetFlag(1); }
    bool Patched() const { return GetFlag(2); }
    bool PrivateBuild() const { return GetFlag(3); }
    bool InfoInferred() const { return GetFlag(4); }
    bool SpecialBuild() const { return GetFlag(5); }

private:
    QString FFileName;
    QString FTexts[11];
    TVersionNumber FVersion;
    quint32 FFileFlags = 0;
};

/// The running program's version; 1.0.0.0 of source vsNone until InitApplicationVersion. Written
/// once at start-up on the main thread, read by any thread afterwards.
const TVersionNumber &ApplicationVersion();
/// Fills ApplicationVersion from the executable's version information (source vsExecutable); when
/// it cannot be read the record stays 1.0.0.0 (vsNone). Never throws.
void InitApplicationVersion(const QString &AExecutablePath);

/// "%d.%.2d.%.2d.%.2d" (2.05.03.07) when the release part is 50 or less, else "%d.%d.%d.%d".
QString VersionNumberToText(const TVersionNumber &AVersion);
QString GetApplicationVersionText();
/// ((a × 100 + b) × 100 + c) × K + d with K = 100 when the build d is 50 or less, else 100000.
qint64 PackVersionNumber(qint64 AMajor, qint64 AMinor, qint64 ARelease, qint64 ABuild);
qint64 VersionNumberToInt64(const TVersionNumber &AVersion);
qint64 GetApplicationVersionInt64();
/// PackVersionNumber of a four-part text ("3.1.7.50"; blanks separate too, double quotes group);
/// 0 for any other number of parts or a part that is not a 32-bit integer.
qint64 VersionTextToInt64(const QString &AText);
/// The day the running program was built (midnight).
TDateTime GetApplicationBuildDate();

/// The program's own number and date forms, independent of the user's regional settings.
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QString ShortDateFormat = QStringLiteral("YYYY-MM-DD");
    QString LongDateFormat = QStringLiteral("YYYY-MM-DD");
    QString ShortTimeFormat = QStringLiteral("hh:mm");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
};
/// The process-wide format settings (set by ApplyProgramSettings; read-only afterwards).
const TFormatSettings &ProgramFormatSettings();

/// Start-up, main thread, before any window: the default locale becomes the invariant one (so
/// numbers use "." whatever the user's region), the version is read, the fixed formats are set and
/// the application name becomes "Brindlecove".
void ApplyProgramSettings();

/// Where the link-scheme registration is written: the desktop file into ApplicationsFolder, the
/// handler entry into ConfigFolder/mimeapps.list.
struct TLinkSchemeFolders {
    QString ApplicationsFolder;
    QString ConfigFolder;
};
/// $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME (with their defaults).
TLinkSchemeFolders DefaultLinkSchemeFolders();
/// The name of the desktop file that handles "bcx" links.
inline constexpr char LinkSchemeDesktopFileName[] = "brindlecove-bcx.desktop";
/// Registers the running executable as the handler of "bcx" links in the user's folders.
bool RegisterLinkScheme();
/// Writes a desktop file whose Exec line starts the executable (quoted) with the link as one
/// argument, and makes it the default handler of x-scheme-handler/bcx in mimeapps.list, keeping
/// every other entry of that file; a file that already says so is not written again. Failures are
/// swallowed: false when anything could not be written.
bool RegisterLinkScheme(const QString &AExecutablePath, const TLinkSchemeFolders &AFolders);

} // namespace bcv
