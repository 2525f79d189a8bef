#include "search/liveness/LoopDetector.h"

#include "LivenessFixture.h"
#include "model/system/Transition.h"

#include <gtest/gtest.h>

namespace {

class WitnessRecorder : public pipeline::PureSink<Witness> {
public:
    bool put(Witness* witness) override
    {
        witnesses.push_back(*witness);
        return true;
    }
    std::vector<Witness> witnesses;
};

// Every round of the self-loop needs a time unit while y stays at most
// `bound`; the states of the path are built by hand, without extrapolation.
class RoundsOfTheSelfLoop : public ::testing::Test {
protected:
    RoundsOfTheSelfLoop()
        : search("clock x, y; process P() { state A { y <= 5 }; init A;"
                 " trans A -> A { guard x >= 1; assign x = 0; }; } system P;\n")
    {
        detector.connect(&recorder);
        detector.setProperty(option::SYSTEM, search.model.system.get());
    }
    ~RoundsOfTheSelfLoop() override
    {
        while (front->pop().getState()) {
        }
        for (GlobalState* state : states)
            state->release();
    }

    // The initial state delayed; each further call one more round.
    GlobalState* next()
    {
        GlobalState* state = states.empty() ? search.model.system->getInitialState() : states.back()->clone();
        if (!states.empty()) {
            EXPECT_TRUE(round()->applyGuard(*state));
            round()->applyAssignment(*state);
        }
        state->delay();
        EXPECT_TRUE(search.model.system->applyInvariants(state));
        state->setTraceId(int(states.size()));
        states.push_back(state);
        return state;
    }
    Transition* round() { return &search.model.edge(0, 0); }
    // Puts the state through the detector as reached by a round.
    std::vector<Witness> check(GlobalState* state)
    {
        const Transition* const edges[] = {round(), nullptr};
        Succ pair{state, edges};
        recorder.witnesses.clear();
        EXPECT_TRUE(detector.put(&pair));
        return recorder.witnesses;
    }
    void push(GlobalState* state)
    {
        const Transition* const edges[] = {states.size() > 1 ? round() : nullptr, nullptr};
        front->push(Step(state, edges), nullptr);
    }

    LivenessSearch search;
    base::Handle<FrontStack> front = new FrontStack;
    LoopDetector detector{front};
    WitnessRecorder recorder;
    std::vector<GlobalState*> states;
};

TEST_F(RoundsOfTheSelfLoop, OverlappingZonesAreNoLoop)
{
    push(next());
    push(next());
    push(next());
    // Each round's zone overlaps the previous ones (y - x grows by one per
    // round), yet no run goes round forever.
    for (int round = 3; round < 6; ++round) {
        EXPECT_EQ(check(next()), std::vector<Witness>{}) << round;
        push(states.back());
    }
}

TEST_F(RoundsOfTheSelfLoop, AStateOfThePathAgainIsALoop)
{
    push(next());
    GlobalState* second = next();
    push(second);
    GlobalState* again = second->clone();
    again->setTraceId(7);
    states.push_back(again);
    EXPECT_EQ(check(again), (std::vector<Witness>{{1, 7}}));
}

} // namespace
