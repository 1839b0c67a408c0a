// Naming connections: asking until a proposed name is acceptable, and preparing an exported
// connection's registry file for import under a name that no other connection has.
#pragma once

#include <QString>
#include <QStringList>

namespace bcv {

/// Asks (information box, then the input box "Enter New Connection Name" / "Connection name:") until
/// the trimmed name passes TSQL_FrameWorkSettings::ValidateConnectionName; AKeepName is the name the
/// connection may keep. The accepted name, empty when the user cancelled. Main thread.
QString ValidateConnectionNameWithPrompt(const QString &AProposedName, const QString &AKeepName = QString());

/// Checks the lines of an exported connection file and renames its connection key (and its own
/// sub-keys) when its name is taken; the accepted name. The file may hold one connection key with its
/// values and the keys below it (its mail accounts, its file-dialog folders); any other key is
/// refused. Raises bcv::Exception with the defect; the lines are changed only on success. Main thread.
QString RenameConnectionInRegistryFile(QStringList &ALines);

/// The same on a file: "File not found: NAME" when it does not exist; the file is written back in
/// the encoding it was read in (UTF-16LE with a byte-order mark, or UTF-8) only after the check
/// succeeded. Main thread.
QString PrepareRegistryFileForImport(const QString &AFileName);

/// The names of the stored connections of the current user, in the store's order. Main thread.
QStringList StoredConnectionNames();

} // namespace bcv
