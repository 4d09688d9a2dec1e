#include "clientapp.h"
#include "clientapplication.h"

// Creates the application object and returns runClient's exit code.
int main(int argc, char *argv[])
{
    ClientApplication app(argc, argv);
    return runClient(app);
}
