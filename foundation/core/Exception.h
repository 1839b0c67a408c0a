// The base of every exception the system raises, carrying its exact English message.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace bcv {

/// An error with the exact English text that windows show and logs record. Any thread may throw
/// and catch it; it is copyable so that a failure can be carried from a worker to the main thread.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    ~Exception() override;

    /// The message as written, for message boxes and logs.
    const QString &Message() const noexcept { return FMessage; }
    /// The message in UTF-8, for code that only knows std::exception.
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

/// The silent exception: it ends an operation without a message to the user.
class EAbort : public Exception
{
public:
    explicit EAbort(const QString &message = QStringLiteral("Operation aborted"));
};

/// The text of a caught exception: Message() of an Exception, what() of another std::exception, else
/// "Unknown exception". AIsAbort, when given, tells whether it was the silent EAbort. Any thread; never
/// throws for a non-null AError.
QString ExceptionMessage(const std::exception_ptr &AError, bool *AIsAbort = nullptr);

} // namespace bcv
