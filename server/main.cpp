#include "server/CommandLoop.h"
#include "server/FrontEnd.h"

int main()
{
    const int status = runServer();
    shutDownFrontEnd();
    return status;
}
