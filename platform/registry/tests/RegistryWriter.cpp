// Helper process of the registry tests: writes to a registry folder while another process does, or
// dies between writing the new file and putting it in place.
//   platform_registry_writer FOLDER write PREFIX COUNT
//   platform_registry_writer FOLDER crash NAME VALUE
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"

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
        TRegistry reg;
        if (mode == QLatin1String("write")) {
            const int count = b.toInt();
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("%1-%2").arg(a).arg(i);
                reg.OpenKey(QStringLiteral("Software\\Brindlecove\\Shared"), true);
                reg.WriteInteger(name, i);
                reg.OpenKey(QStringLiteral("Software\\Brindlecove\\") + name, true);
            }
            return 0;
        }
        if (mode == QLatin1String("crash")) {
            TRegistryStore::SetBeforeReplaceHook([] { ::_exit(3); });
            reg.OpenKey(QStringLiteral("Software\\Brindlecove"), true);
            reg.WriteString(a, b);
            return 0;
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
