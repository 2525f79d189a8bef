#ifndef SEARCH_FILTER_CONFIGURATION_H
#define SEARCH_FILTER_CONFIGURATION_H

#include "base/Object.h"
#include "search/pipeline/Connectable.h"

#include <map>
#include <string>

// Makes a new stage; the caller owns it.
using StageFactory = pipeline::Connectable* (*)();

// Which stage class plays which role (see StageRoles.h) in the chains a
// checker builds. Roles are compared as text, so a lookup by equal text
// succeeds. A role may be registered without a factory; it then makes no
// stage. Every role argument must be a non-null text.
class FilterConfiguration : public base::Object {
public:
    // Registers the standard roles with their stages.
    FilterConfiguration();

    // Registers `role` or replaces its factory (which may be null).
    void set(const char* role, StageFactory factory);
    // Gives `role` the factory `existing` has now, none when `existing` is
    // unknown; later changes of either role do not affect the other.
    void alias(const char* role, const char* existing);

    // A new stage from the role's factory, owned by the caller; null for an
    // unknown role or a role without factory.
    pipeline::Connectable* create(const char* role) const;

    // create converted to the interface Stage; a stage of another interface
    // is deleted and counts as absent (null).
    template <class Stage>
    Stage* createAs(const char* role) const
    {
        pipeline::Connectable* stage = create(role);
        Stage* converted = dynamic_cast<Stage*>(stage);
        if (!converted)
            delete stage;
        return converted;
    }

private:
    std::map<std::string, StageFactory, std::less<>> factories_;
};

#endif
