// A registry stored in a fresh temporary folder for each test.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bcv::test {

class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        TRegistry::SetStorageFolder(Folder());
    }
    void TearDown() override { TRegistry::SetStorageFolder({}); }

    /// The storage folder, one level below the temporary folder so that its creation is tested too.
    QString Folder() const { return FDir.path() + QStringLiteral("/Brindlecove"); }
    QString UserFile() const { return TRegistryStore::FileName(TRegRoot::HKEY_CURRENT_USER); }
    /// Temporary files of the user root's file left in the folder.
    QStringList TempFiles() const
    {
        return QDir(Folder()).entryList(
            {QStringLiteral("registry-HKEY_CURRENT_USER.json.tmp*")}, QDir::Files | QDir::System | QDir::Hidden);
    }
    QByteArray UserFileBytes() const
    {
        QFile file(UserFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
};

} // namespace bcv::test
