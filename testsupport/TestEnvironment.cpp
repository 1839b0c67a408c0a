/*
 * Reads facts about the test run from environment variables and selects Qt's offscreen platform
 * for GUI tests unless one is already chosen.
 */
#include "testsupport/TestEnvironment.h"

#include <QByteArray>

namespace bcv::test {

bool RunningInCI()
{
    const QByteArray ci = qgetenv("CI").toLower();
    return ci == "true" || ci == "1";
}

QString EnvText(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

void InitTestApplication(int &argc, char **argv, bool gui)
{
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bcv::test
