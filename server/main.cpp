#include "server/CommandLoop.h"

int main()
{
    return runServer();
}
