// Connection security of a mail account, with the captions the account editors show.
#pragma once

#include <QList>
#include <QString>

namespace bcv {

enum class TEmailConnSecurity : quint8 { csNone = 0, csDefault = 1, csSSL_ITLS = 2, csSSL_ETLS = 3 };

/// Outside 0..3 gives csSSL_ITLS.
TEmailConnSecurity IntToEmailConnSecurity(qint32 AValue);
qint32 EmailConnSecurityToInt(TEmailConnSecurity AValue);
/// The captions in ordinal order ("None", "Default", "SSL / implicit TLS", "SSL / explicit TLS").
QList<QString> EmailConnSecurityCaptions();

} // namespace bcv
