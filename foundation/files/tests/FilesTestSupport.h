// Shared helpers of the file tests: a scratch folder (readable output and message checks come from
// testsupport).
#pragma once

#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace bcv::test {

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
