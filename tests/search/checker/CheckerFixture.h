#ifndef TESTS_SEARCH_CHECKER_CHECKER_FIXTURE_H
#define TESTS_SEARCH_CHECKER_CHECKER_FIXTURE_H

// A parsed model for a ModelChecker, and a job that records what the
// checker tells it.

#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "search/checker/AbstractJob.h"
#include "search/checker/ModelChecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A model text loaded and type-checked; it must outlive its checkers.
struct ParsedModel {
    explicit ParsedModel(const std::string& text)
    {
        EXPECT_TRUE(VEKT::loadKPLBuffer(text.c_str(), &errors, &parsed, true));
        for (const VEKT::error_t& error : errors.getErrors())
            ADD_FAILURE() << error.toString();
    }
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem parsed;
};

// Starts at the checker's initial state; records status, traces, progress
// and errors. An error returns unless throwOnError is set.
class RecordingJob : public AbstractJob {
public:
    RecordingJob(ModelChecker& checker, const PropertyRecord& record)
        : checker_(checker), type_(record.type), expression_(record.expression)
    {
    }

    void setTraces(TraceHandle prefix, TraceHandle loop) override
    {
        this->prefix = prefix;
        this->loop = loop;
    }
    void setStatus(int status) override { statuses.push_back(status); }
    PropertyType getType() override { return type_; }
    VEKT::expression_t getExpression() override { return expression_; }
    void reportStates(int states) override
    {
        ++reports;
        if (onReport)
            onReport(states);
    }
    void reportWaiting(int) override {}
    void initialState(GlobalState* state) override
    {
        GlobalState* initial = checker_.getSystem()->getInitialState();
        state->copy(initial);
        initial->release();
    }
    void error(const char* message) override
    {
        errors.push_back(message);
        if (throwOnError)
            throw std::runtime_error(message);
    }

    int status() const { return statuses.empty() ? -1 : statuses.back(); }

    std::vector<int> statuses;
    TraceHandle prefix;
    TraceHandle loop;
    int reports = 0;
    std::function<void(int)> onReport;
    std::vector<std::string> errors;
    bool throwOnError = false;

private:
    ModelChecker& checker_;
    PropertyType type_;
    VEKT::expression_t expression_;
};

using JobHandle = base::Handle<RecordingJob>;

// A job for the one property of the text (parsed by the checker's own
// property builder, dropped at once).
inline JobHandle makeJob(ModelChecker& checker, const std::string& property)
{
    base::Handle<PropertyBuilder> builder = checker.createPropertyBuilder();
    builder->parse(property.c_str());
    for (const VEKT::error_t& error : builder->getErrorCollector().getErrors())
        ADD_FAILURE() << property << ": " << error.toString();
    if (builder->getProperties().empty()) {
        ADD_FAILURE() << property << ": no property";
        return nullptr;
    }
    return new RecordingJob(checker, builder->getProperties().front());
}

// The status of checking the property; the job is kept in `job` when given.
inline int checkProperty(ModelChecker& checker, const std::string& property, JobHandle* kept = nullptr)
{
    JobHandle job = makeJob(checker, property);
    if (!job)
        return -1;
    checker.modelCheck(job.get());
    if (kept)
        *kept = job;
    return job->status();
}

inline Options makeOptions(int representation = 0, int trace = 0, int order = 0)
{
    Options options;
    options.representation = representation;
    options.trace = trace;
    options.order = order;
    return options;
}

// Expects the verdict under every search order (0, 1, 2) and both exact
// representations (0, 1); context names the case in a failure.
inline void expectVerdictInEverySearch(ParsedModel& model, const std::string& property, int verdict,
                                       const std::string& context)
{
    for (int order : {0, 1, 2})
        for (int representation : {0, 1}) {
            SCOPED_TRACE(context + property + " order " + std::to_string(order) + " representation " +
                         std::to_string(representation));
            const Options options = makeOptions(representation, 0, order);
            ModelChecker checker(&model.parsed, &options);
            EXPECT_EQ(checkProperty(checker, property), verdict);
        }
}

#endif
