// The main desktop program.
#include "app/ApplicationShell.h"

int main(int argc, char **argv)
{
    return bcv::RunBrindlecove(argc, argv);
}
