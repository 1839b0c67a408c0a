// Which table the id of a message belongs to.
#pragma once

#include <QString>

namespace bcv {

/// Stored and compared as its ordinal.
enum class TEmailTableCode : qint32 {
    etcNew = 0, ///< nothing yet: a message being composed
    etcSynced = 1, ///< a stored e-mail row
    etcOutgoing = 2, ///< an item of this workstation's outgoing queue
    etcUnsent = 3, ///< a row of the unsent mail waiting in the database
    etcDocument = 4, ///< a client document holding the message
};

/// 0..4 as they are; any other value raises "Invalid email table code value: " and the value.
TEmailTableCode IntToEmailTableCode(qint32 AValue);
qint32 EmailTableCodeToInt(TEmailTableCode ACode);
/// "new", "synced", "outgoing", "unsent", "document" (first letter capital when asked); empty for an
/// unknown code.
QString EmailTableCodeToText(TEmailTableCode ACode, bool ACapitalize);

} // namespace bcv
