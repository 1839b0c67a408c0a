// Facts about the test run that fixtures share: CI or not, and how a missing service is treated.
#pragma once

#include <QString>

namespace bcv::test {

/// True when the run is CI's (`CI=true`): a test that needs a missing service fails there, never skips.
bool RunningInCI();

/// The value of an environment variable, or an empty text.
QString EnvText(const char *name);

/// Creates the application object for the tests; called once by the test mains.
void InitTestApplication(int &argc, char **argv, bool gui);

} // namespace bcv::test
