/*
 * Implements the exception types and turns a captured exception into its message, telling an abort
 * apart from errors.
 */
#include "foundation/core/Exception.h"

namespace bcv {

Exception::Exception(const QString &message) : FMessage(message), FUtf8(message.toUtf8()) { }

Exception::~Exception() = default;

EAbort::EAbort(const QString &message) : Exception(message) { }

QString ExceptionMessage(const std::exception_ptr &AError, bool *AIsAbort)
{
    if (AIsAbort)
        *AIsAbort = false;
    try {
        // Rethrowing lets the handlers pick by type; EAbort comes before its base Exception, which
        // would otherwise catch it.
        std::rethrow_exception(AError);
    } catch (const EAbort &e) {
        if (AIsAbort)
            *AIsAbort = true;
        return e.Message();
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace bcv
