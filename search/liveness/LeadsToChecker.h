#ifndef SEARCH_LIVENESS_LEADS_TO_CHECKER_H
#define SEARCH_LIVENESS_LEADS_TO_CHECKER_H

#include "model/property/TCTLExpression.h"
#include "search/FilterConfiguration.h"
#include "search/liveness/LivenessChecker.h"
#include "search/pipeline/CompoundFilter.h"
#include "search/reachability/ReachabilityFilter.h"

#include <utility>

// Checks p --> q: every reachable state satisfying p is put, as the
// reachability stage finds it, into a liveness search for a path on which
// not q holds forever. The first such path goes to the output as the pair
// (trace id where its loop, deadlock or unbounded delay starts, trace id
// where it ends); the prefix runs from the search's start through the
// p-state. The property holds exactly when no pair arrives.
//
// option::EXPRESSION takes the OrExpr whose left is p and right is q: the
// reachability stage receives p, the liveness search the negation of q
// (and forgets its passed states). Every other key reaches the
// reachability stage, then the liveness search; so option::STOP, set by
// the output, stops both. The liveness search's passed list is shared by
// every p-state of one check.
class LeadsToChecker : public pipeline::CompoundFilter<GlobalState, std::pair<int, int>> {
public:
    // `reachability` stays the caller's and must outlive this checker; the
    // liveness search is made from `configuration` (throws Bug when it
    // makes no transition stage).
    LeadsToChecker(ReachabilityFilter* reachability, const FilterConfiguration& configuration);
    // Disconnects the reachability stage's output from the liveness search.
    ~LeadsToChecker() override;

    // Connects the reachability stage to the liveness search and that to
    // the output, then starts the reachability stage and the liveness
    // search.
    void start() override;
    // Finishes the reachability stage, then the liveness search.
    void finish() override;
    // Throws Bug, passing the key to no stage, when option::EXPRESSION is
    // not an OrExpr with both sides.
    void setProperty(const char* key, void* value) override;
    // The reachability stage's put: a state (borrowed) searches from it,
    // null goes on with the reachability stage's stored states.
    bool put(GlobalState* state) override;

private:
    ReachabilityFilter* reachability_;
    LivenessChecker* liveness_;
    // The negation of q, kept for as long as the liveness search may use it.
    TCTLExpressionHandle notQ_;
};

// A new LeadsToChecker over `reachability` (not owned) and a liveness
// search made from `configuration`; the caller owns it.
LeadsToChecker* createLeadsToChecker(ReachabilityFilter* reachability, const FilterConfiguration& configuration);

#endif
