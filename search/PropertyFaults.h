#ifndef SEARCH_PROPERTY_FAULTS_H
#define SEARCH_PROPERTY_FAULTS_H

#include "base/Exceptions.h"

// Whether a check met a state on which its property could not be
// evaluated. The search counts such a failure as false; a search that then
// finds no witness has not decided the property on every state it met, so
// the check answers maybe. The checker owns the record, clears it when a
// check starts and hands it to the stages that evaluate the property as
// option::PROPERTY_FAULTS.
class PropertyFaults {
public:
    void clear() { met_ = false; }
    void note() { met_ = true; }
    bool met() const { return met_; }

private:
    bool met_ = false;
};

// Whether a failure met now would still tell the check something: none
// noted yet, or no record (a stage used without a checker).
inline bool propertyFaultsWanted(const PropertyFaults* faults) { return !faults || !faults->met(); }

// Notes the failure in `faults` (none: a stage used without a checker) and,
// with the verbose flag set, writes `what`, the failure's message and a
// line end on standard error.
void notePropertyFault(PropertyFaults* faults, const char* what, const CannotEvaluateExpression& failure);

#endif
