// The desktop's answer to the temp-file manager's upload question (ClassTempFileManager.h).
#pragma once

#include <QString>

namespace bcv {

/// Brings the main window to the foreground and asks the question with Yes, No and Cancel; the modal
/// result (6 Yes, 7 No, 2 Cancel). Main thread. Give it to TTempFileManager::SetAskUploadProc.
int AskUploadOfModifiedFile(const QString &AQuestion);

} // namespace bcv
