// The desktop's answer to the document opener's question before a document that can run as a program is
// handed to the desktop (DocumentOpener.h).
#pragma once

#include <QString>

namespace bcv {

/// Asks with a warning whose Yes opens the document; true only for Yes (closing the box declines).
/// Main thread. Give it to TDocumentOpener::SetConfirmProc.
bool ConfirmOpenOfLaunchableDocument(const QString &AQuestion);

} // namespace bcv
