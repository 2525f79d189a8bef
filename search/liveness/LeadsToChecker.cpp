/*
 * Feeds each p-state that the reachability stage finds into a liveness search for not q, wiring
 * the two together at start and splitting the property between them.
 */
#include "search/liveness/LeadsToChecker.h"

#include "base/Exceptions.h"
#include "model/property/TCTLExpressions.h"
#include "search/OptionKeys.h"

LeadsToChecker::LeadsToChecker(ReachabilityFilter* reachability, const FilterConfiguration& configuration)
    : reachability_(reachability), liveness_(createLivenessChecker(configuration))
{
    // Only the liveness search joins the collection; the reachability stage is started, finished
    // and given settings directly.
    collection.add(liveness_);
}

LeadsToChecker::~LeadsToChecker() { reachability_->connect(nullptr); }

void LeadsToChecker::start()
{
    reachability_->connect(liveness_);
    liveness_->connect(next);
    // The connections are made first, so the reachability stage has its output before it starts.
    reachability_->start();
    collection.start();
}

void LeadsToChecker::finish()
{
    reachability_->finish();
    collection.finish();
}

void LeadsToChecker::setProperty(const char* key, void* value)
{
    if (key == option::EXPRESSION) {
        auto* pair = dynamic_cast<OrExpr*>(static_cast<TCTLExpression*>(value));
        if (!pair || !pair->getLeft() || !pair->getRight())
            throw Bug("A leads-to check needs the pair of its two properties.");
        reachability_->setProperty(key, pair->getLeft());
        // Kept in notQ_ because the liveness search receives only a raw pointer to it.
        notQ_ = pair->getRight()->negate();
        collection.setProperty(key, notQ_.get());
        return;
    }
    reachability_->setProperty(key, value);
    collection.setProperty(key, value);
}

bool LeadsToChecker::put(GlobalState* state) { return reachability_->put(state); }

LeadsToChecker* createLeadsToChecker(ReachabilityFilter* reachability, const FilterConfiguration& configuration)
{
    return new LeadsToChecker(reachability, configuration);
}
