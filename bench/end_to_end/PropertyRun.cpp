/*
 * Loads an XML model, parses one property, checks it in the chosen order and reduction, and
 * gathers the verdict and the engine's counters into a PropertyRun. CountingJob answers the
 * checker's callbacks by keeping the status, the state count and any error, and it supplies the
 * initial state. CountingSuccessorFilter, installed for the new-successor role, counts pairs into
 * a file-level counter. The store statistics are process-wide, so the run records them as
 * differences taken around modelCheck.
 */
#include "bench/end_to_end/PropertyRun.h"

#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "search/Options.h"
#include "search/checker/AbstractJob.h"
#include "search/checker/ModelChecker.h"
#include "search/checker/PropertyBuilder.h"
#include "search/StageRoles.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/storage/StoreStatistics.h"

#include <chrono>
#include <exception>
#include <memory>

namespace {

// Starts at the model's initial state and keeps the verdict and the
// progress count.
class CountingJob : public AbstractJob {
public:
    CountingJob(ModelChecker& checker, const PropertyRecord& record)
        : checker_(checker), type_(record.type), expression_(record.expression)
    {
    }

    void setTraces(TraceHandle, TraceHandle) override {}
    void setStatus(int status) override { status_ = status; }
    PropertyType getType() override { return type_; }
    VEKT::expression_t getExpression() override { return expression_; }
    void reportStates(int states) override { states_ = states; }
    void reportWaiting(int) override {}
    void initialState(GlobalState* state) override
    {
        // Copies the system's initial state into the checker's state, then releases the one
        // getInitialState handed out.
        GlobalState* initial = checker_.getSystem()->getInitialState();
        state->copy(initial);
        initial->release();
    }
    void error(const char* message) override { error_ = message; }

    int status() const { return status_; }
    long states() const { return states_; }
    const std::string& errorMessage() const { return error_; }

private:
    ModelChecker& checker_;
    PropertyType type_;
    VEKT::expression_t expression_;
    int status_ = 0;
    long states_ = 0;
    std::string error_;
};

// Successors put into the successor stages since the run began: the
// liveness search has no progress stage to count them.
long successorsPut = 0;

class CountingSuccessorFilter : public NewSuccessorFilter {
public:
    bool put(Succ* pair) override
    {
        // Counts every pair offered, before and whatever the base filter does with it.
        ++successorsPut;
        return NewSuccessorFilter::put(pair);
    }
};

pipeline::Connectable* createCountingSuccessorFilter() { return new CountingSuccessorFilter; }

// The states the list holds, by its own enumeration; -1 where it has none.
long countStored(PassedWaitingList& list)
{
    // The unique_ptr deletes the enumeration source on every return path.
    std::unique_ptr<pipeline::Source<GlobalStateReference*>> stored(list.enumerate());
    if (!stored)
        return -1;
    long count = 0;
    GlobalStateReference* reference = nullptr;
    while (stored->get(&reference)) {
        // Each reference is released as soon as it is counted; only the count is kept.
        reference->release(false);
        ++count;
    }
    return count;
}

} // namespace

PropertyRun runProperty(const std::string& document, const std::string& property, int order, int reduction)
{
    PropertyRun run;
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem model;
    if (!VEKT::loadXMLBuffer(document, &errors, &model, true)) {
        run.error = "model: " + errors.getErrors().front().toString();
        return run;
    }
    Options options;
    options.order = order;
    options.reduction = reduction;
    // Progress is on so that the searches with a progress stage report a state count through
    // reportStates.
    options.progress = true;
    try {
        base::Handle<ModelChecker> checker = new ModelChecker(&model, &options);
        // Installed before the property builder and any search are made, so the successor stage
        // they build is the counting one.
        checker->getConfiguration().set(role::NEW_SUCCESSOR_FILTER, createCountingSuccessorFilter);
        // successorsPut outlives each call, so it is reset for every run.
        successorsPut = 0;
        base::Handle<CountingJob> job;
        {
            base::Handle<PropertyBuilder> builder = checker->createPropertyBuilder();
            builder->parse(property.c_str());
            if (builder->getErrorCollector().hasErrors()) {
                run.error = "property: " + builder->getErrorCollector().getErrors().front().toString();
                return run;
            }
            // A line holding no property or several is refused.
            if (builder->getProperties().size() != 1) {
                run.error = "property: not one property";
                return run;
            }
            // The job copies the record's type and expression, so the builder may go out of scope
            // before the check.
            job = new CountingJob(*checker, builder->getProperties().front());
        }
        StoreStatistics& statistics = storeStatistics();
        const StoreStatistics before = statistics;
        // Set to -1 so that it stays -1, and stored reports -1, unless the search writes its own
        // count of passed entries.
        statistics.passedEntries = -1;
        const auto start = std::chrono::steady_clock::now();
        checker->modelCheck(job.get());
        // Times modelCheck alone, not loading or parsing.
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.inserts = long(statistics.inserts - before.inserts);
        run.met = long(statistics.met - before.met);
        run.compared = long(statistics.compared - before.compared);
        // An error reported through the job keeps the time and store counters already measured but
        // leaves checked false.
        if (!job->errorMessage().empty()) {
            run.error = "check: " + job->errorMessage();
            return run;
        }
        run.status = job->status();
        const bool liveness = job->getType() == EG || job->getType() == AF;
        run.successors = liveness ? successorsPut : job->states();
        // AG and EF run the reachability search, whose list is counted by enumeration; the other
        // types report passedEntries.
        if (job->getType() == AG || job->getType() == EF)
            run.stored = countStored(*checker->getReachabilityFilter()->getPassedWaitingList());
        else
            run.stored = long(statistics.passedEntries);
        run.checked = true;
    } catch (const std::exception& failure) {
        run.error = std::string("check: ") + failure.what();
    }
    return run;
}
