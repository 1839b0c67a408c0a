// Advice for a failed connection, chosen from the words of the error message: the driver's socket
// error numbers, the database client library's messages and the system's error texts.
#pragma once

#include <QString>

namespace bcv {

/// Values of the installation that the advice names. A value record.
struct TConnectionAdviceSettings {
    /// The hosted database service named by the firewall advice, and its address (may be empty).
    QString ServiceHostName = QStringLiteral("db.brindlecove.com");
    QString ServiceAddress;
    /// The support contact of the "remote host is down" advice.
    QString SupportContact = QStringLiteral("support@brindlecove.com");
};

/// What the outdated-program advice names.
struct TConnectionAdviceVersions {
    int DatabaseVersion = 0;
    QString ApplicationVersionText;
    int ApplicationSchemaVersion = 0;
};

/// The advice for an error message, empty when no rule applies. The message is lower-cased (ASCII
/// letters) and the rules are tested in order; the first whose text it contains decides. Pure.
QString GetRecommendationFromError(const QString &AErrorMessage, const TConnectionAdviceVersions &AVersions,
    const TConnectionAdviceSettings &ASettings = {});

} // namespace bcv
