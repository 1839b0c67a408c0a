// Authentication method of a mail account, with the captions the account editors show.
#pragma once

#include <QList>
#include <QString>

namespace bcv {

enum class TEmailAuthMethod : quint8 {
    amNormalPassword = 0,
    amEncryptedPassword = 1,
    amKerberos = 2,
    amNTLM = 3,
    amTLSCertificate = 4,
};

/// Outside 0..4 gives amNormalPassword.
TEmailAuthMethod IntToEmailAuthMethod(qint32 AValue);
qint32 EmailAuthMethodToInt(TEmailAuthMethod AValue);
/// The captions in ordinal order.
QList<QString> EmailAuthMethodCaptions();

} // namespace bcv
