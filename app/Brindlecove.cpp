// The main desktop program.
#include "app/startup/ApplicationShell.h"
#include "screens/ScreensRegistration.h"

int main(int argc, char **argv)
{
    bcv::RegisterScreens();
    return bcv::RunBrindlecove(argc, argv);
}
