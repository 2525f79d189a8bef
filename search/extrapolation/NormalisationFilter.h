#ifndef SEARCH_EXTRAPOLATION_NORMALISATION_FILTER_H
#define SEARCH_EXTRAPOLATION_NORMALISATION_FILTER_H

#include "base/Handle.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/pipeline/CompoundFilter.h"

// Extrapolation by one maximal constant per clock for the whole system,
// with difference constraints handled by cutting zones along them. Its
// inner chain, built at start from the property's constants and the
// model's invariants and guards:
//
//   active clock reduction -> SplitFilter over the difference constraints,
//   largest first (left out when there is none) -> BasicNormFilter ->
//   the connected downstream.
//
// Keys: option::EXPRESSION_INFO (a NormalisationInfo*, the property's
// constants, copied) and option::SYSTEM (a System*); every key is then
// passed to the inner stages. connect must come before start.
class NormalisationFilter : public pipeline::CompoundFilter<GlobalState, GlobalState> {
public:
    // A fresh info, no system, no chain.
    NormalisationFilter() = default;

    void setProperty(const char* key, void* value) override;
    // Builds the inner chain from the current info and system and starts
    // it. Starting again deletes the chain built before and builds a new
    // one. Bug without a system.
    void start() override;
    // Puts the state into the chain; its result. Only after start.
    bool put(GlobalState* state) override;

private:
    NormalisationInfo info_;
    base::Handle<System> system_;
    pipeline::Sink<GlobalState>* head_ = nullptr;
};

// A new NormalisationFilter; the caller owns it.
pipeline::Connectable* createNormalisationFilter();

#endif
