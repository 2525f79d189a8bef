#include "server/FrontEnd.h"

FrontEndState& frontEnd()
{
    static FrontEndState state;
    return state;
}
