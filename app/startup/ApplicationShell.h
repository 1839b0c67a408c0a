// The body of the desktop program: the fixed order of start-up, the release-information mode, the
// link registration and instance marker, the connection road and the shutdown.
#pragma once

#include <QString>

namespace bcv {

/// The whole program; the exit code. Main thread, once per process.
int RunBrindlecove(int argc, char **argv);

/// Writes "BrindlecoveReleaseInfo.txt" into AFolder: "Build=" and the version text, "Database=" and
/// the program's schema version, "Timestamp=" and the build date as YYYY-MM-DD, one per line. False
/// with the reason in AError when the file cannot be written.
bool WriteReleaseInfoFile(const QString &AFolder, QString &AError);

/// Whether the program can open windows here: a platform named by QT_QPA_PLATFORM, or a Wayland or X
/// display whose local socket exists. False with the sentence to show otherwise.
bool DisplayAvailable(QString &AReason);

/// The process-wide registrations of the program's controllers and windows. Main thread, once.
void RegisterApplication();

} // namespace bcv
