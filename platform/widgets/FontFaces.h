// The font faces the program names, mapped to installed faces of the same metrics so that text
// measures as designed and screenshots stay stable.
#pragma once

#include <QFont>
#include <QString>

namespace bcv {

/// The face every control of the program uses.
inline constexpr const char *ProgramFontFace = "Tahoma";

/// Loads the pinned font files and installs substitutions for faces that stay missing. Main thread,
/// once a QGuiApplication exists; idempotent. Never throws: a missing file leaves the fallback face.
void InstallFontFaces();

/// The installed family that draws a named face: "Tahoma" is drawn by "DejaVu Sans Condensed"
/// (package fonts-dejavu-extra), or "DejaVu Sans" without it; other names are returned unchanged.
QString ResolveFontFace(const QString &AFace);

/// A font of the program face at a point size, resolved to the installed family.
QFont ProgramFont(int APointSize);

} // namespace bcv
