// Helper process of the profile tests: saves profiles while another process does, or dies in the middle
// of saving one, between writing the registry's new file and putting it in place.
//   sql_session_profile_writer FOLDER save PREFIX COUNT
//   sql_session_profile_writer FOLDER crash NAME TAG
#include "platform/registry/RegistryStore.h"
#include "sql/session/tests/ProfileFixture.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    using namespace bcv;
    if (argc != 5)
        return 2;
    TRegistry::SetStorageFolder(QString::fromLocal8Bit(argv[1]));
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString a = QString::fromLocal8Bit(argv[3]);
    const QString b = QString::fromLocal8Bit(argv[4]);
    try {
        if (mode == QLatin1String("save")) {
            const int count = b.toInt();
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("%1 %2").arg(a).arg(i);
                test::SampleProfile(name).SaveToRegistry(name);
                // Both processes also add accounts to one shared profile.
                TSQL_FrameWorkEmailAccountSettings mail = test::SampleProfile(name).EmailAccountSettings;
                mail.SaveAllToRegistry(QStringLiteral("Shared"), mail.FromAddress);
            }
            return 0;
        }
        if (mode == QLatin1String("crash")) {
            TRegistryStore::SetBeforeReplaceHook([] { ::_exit(3); });
            test::SampleProfile(b).SaveToRegistry(a);
            return 0;
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
