/*
 * Runs the server, shuts down the front end, returns its status.
 */
#include "server/FrontEnd.h"
#include "server/StartUp.h"

int main()
{
    const int status = runServer();
    shutDownFrontEnd();
    return status;
}
