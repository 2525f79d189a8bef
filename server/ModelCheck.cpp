#include "server/Commands.h"

#include "base/Exceptions.h"
#include "server/FrontEnd.h"
#include "server/Job.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"
#include "server/ScratchErrorStream.h"
#include "server/TraceFormat.h"

#include <sstream>
#include <string>

namespace {

// The property block's text, parsed by a builder of the checker's. The
// parser reads text up to a NUL, so a block holding one is refused rather
// than checked in part.
base::Handle<PropertyBuilder> parseProperties(std::istream& request, ModelChecker& checker)
{
    ScratchErrorStream scratch;
    std::ostringstream block;
    if (!readBlock(request, block))
        throw ProtocolError("Protocol violation when receiving property");
    const std::string text = block.str();
    if (text.find('\0') != std::string::npos)
        throw InputError("Property text holds a NUL character");
    base::Handle<PropertyBuilder> builder = checker.createPropertyBuilder();
    builder->parse(text.c_str());
    return builder;
}

// The message of the first error, as one line.
[[noreturn]] void raiseFirstError(PropertyBuilder& builder)
{
    std::string message = builder.getErrorCollector().getErrors().front().message;
    for (char& c : message) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    throw InputError(message.c_str());
}

const char* verdict(int status)
{
    switch (status) {
    case SATISFIED:
        return "T";
    case NOT_SATISFIED:
        return "F";
    case MAYBE_SATISFIED:
        return "M";
    default:
        throw Bug("Internal error");
    }
}

} // namespace

// The check starts at the model's initial state; its traces are replayed
// from the simulation state.
void modelCheck(std::istream& request, std::ostream& answer)
{
    ModelChecker& checker = ensureChecker();
    base::Handle<PropertyBuilder> builder = parseProperties(request, checker);
    if (builder->hasErrors())
        raiseFirstError(*builder);
    if (builder->getProperties().size() != 1)
        throw ProtocolError("Can only handle one property at a time");
    base::Handle<Job> job = new Job(checker.getSystem(), builder->getProperties().front());
    checker.modelCheck(job.get());
    // The replay runs before anything is answered: a bound beyond the zone
    // range met there fails the command with no part of its answer written.
    std::ostringstream trace;
    TraceHandle prefix = job->getPrefixTrace();
    if (prefix) {
        TraceHandle loop = job->getLoopTrace();
        if (!loop)
            loop = new NullTrace;
        FrontEndState& front = frontEnd();
        writeTrace(trace, checker, prefix, loop, front.simulationStateEmpty ? nullptr : front.simulationState);
    } else {
        trace << ".\n";
    }
    answer << "ok\n" << verdict(job->getStatus()) << '\n' << trace.str();
}
