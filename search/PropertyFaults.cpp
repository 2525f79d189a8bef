/*
 * Notes a failed property evaluation in the record, when there is one, and reports it on standard
 * error when verbose.
 */
#include "search/PropertyFaults.h"

#include "model/tables/Verbose.h"

#include <iostream>

void notePropertyFault(PropertyFaults* faults, const char* what, const CannotEvaluateExpression& failure)
{
    if (faults)
        faults->note();
    if (isVerbose())
        std::cerr << what << failure.what() << '\n';
}
