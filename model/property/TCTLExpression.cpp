/*
 * Helpers that release pool states so none leaks as lists grow or shrink, and the default restrict
 * and toDNF for property classes.
 */
#include "model/property/TCTLExpression.h"

#include "model/state/GlobalState.h"

void releaseAll(StateList& states)
{
    for (GlobalState* state : states)
        state->release();
    states.clear();
}

void appendOwned(StateList& states, GlobalState* state)
{
    try {
        states.push_back(state);
    } catch (...) {
        state->release();
        throw;
    }
}

std::ostream& operator<<(std::ostream& out, const TCTLExpression& expression)
{
    expression.print(out);
    return out;
}

void AbstractTCTLExpression::restrict(StateList& states)
{
    for (auto it = states.begin(); it != states.end();) {
        // erase returns the next position, so the walk goes on without skipping a state.
        if (evaluate(**it)) {
            ++it;
        } else {
            (*it)->release();
            it = states.erase(it);
        }
    }
}

void AbstractTCTLExpression::toDNF(std::vector<Conjunction>& out) { out.push_back(Conjunction{this}); }
