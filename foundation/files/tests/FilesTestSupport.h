// Shared helpers of the file tests: readable QString and QByteArray output, message checks and a
// scratch folder.
#pragma once

#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << bytes.toHex(' ').toStdString();
}
QT_END_NAMESPACE

namespace bcv::test {

/// Runs the statement and returns the message of the bcv::Exception it throws ("" when none).
template<typename F> QString MessageOf(F &&statement)
{
    try {
        statement();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

/// A temporary folder removed with everything in it at the end of the test.
class ScratchFolder
{
public:
    QString Path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? FDir.path() : FDir.path() + QLatin1Char('/') + relative;
    }
    /// Creates the file (and its folders) with the given bytes; returns its path.
    QString Write(const QString &relative, const QByteArray &bytes = QByteArray("x")) const
    {
        const QString path = Path(relative);
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    QString MakeFolder(const QString &relative) const
    {
        QDir().mkpath(Path(relative));
        return Path(relative);
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir FDir;
};

} // namespace bcv::test
