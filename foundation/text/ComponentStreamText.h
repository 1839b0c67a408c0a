// The text form of one component of a binary component stream (the stored design of a window), used
// as the fingerprint of a designed bar manager: the text changes exactly when that component's design
// changes.
#pragma once

#include "foundation/core/Exception.h"

#include <QIODevice>
#include <QString>

class QObject;

namespace bcv {

/// A component stream that cannot be read: truncated, or a value type the reader does not know
/// ("Error reading Form1.Caption: 99").
class EReadError : public Exception
{
public:
    using Exception::Exception;
};

/// Reads the binary component stream from `input` (signature "TPF0", then one object tree) and
/// writes to `output` the text of the first object whose object and class names equal the
/// selection, with everything it contains: CR LF line ends, two blanks of indentation per level,
/// preceded by the UTF-8 byte-order mark when the text holds characters beyond ASCII. Writes nothing
/// when no object matches. Throws EReadError. Any thread, one call per pair of devices.
void ComponentStreamToText(QIODevice &input, QIODevice &output, const QString &objectName, const QString &className);

/// The text of the named component in the design of the window's class: the Qt resource
/// ":/designs/<window class name>" holds that design as a binary component stream. Empty when there
/// is no window or its class has no design. Throws EReadError for a damaged design.
QString DesignedComponentText(const QString &componentName, const QString &componentClassName, const QObject *window);

} // namespace bcv
