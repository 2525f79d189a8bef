#include "server/Commands.h"

#include "base/Exceptions.h"
#include "server/AnswerBuffer.h"
#include "server/FrontEnd.h"
#include "server/Job.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"
#include "server/ScratchErrorStream.h"
#include "server/TraceFormat.h"

#include <new>
#include <sstream>
#include <string>
#include <utility>

namespace {

// The property block's text. The parser reads text up to a NUL, so a
// block holding one is refused rather than checked in part.
std::string readPropertyBlock(std::istream& request)
{
    std::ostringstream block;
    if (!readBlock(request, block))
        throw ProtocolError("Protocol violation when receiving property");
    std::string text = std::move(block).str();
    if (text.find('\0') != std::string::npos)
        throw InputError("Property text holds a NUL character");
    return text;
}

// The properties of `text`, parsed by a builder of the checker's.
base::Handle<PropertyBuilder> parseProperties(const std::string& text, ModelChecker& checker)
{
    ScratchErrorStream scratch;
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
// from the simulation state. The block is read before the checker is
// built, so that a request refused for memory has been read whole.
void modelCheck(std::istream& request, std::ostream& answer)
{
    if (!frontEnd().currentSystem)
        throw ProtocolError("No system received");
    const std::string text = readPropertyBlock(request);
    ModelChecker& checker = ensureChecker();
    base::Handle<PropertyBuilder> builder = parseProperties(text, checker);
    if (builder->hasErrors())
        raiseFirstError(*builder);
    if (builder->getProperties().size() != 1)
        throw ProtocolError("Can only handle one property at a time");
    base::Handle<Job> job = new Job(checker.getSystem(), builder->getProperties().front());
    checker.modelCheck(job.get());
    // The replay runs before anything is answered: a bound beyond the zone
    // range met there fails the command with no part of its answer written.
    // A check whose answer cannot be had is forgotten, so that the next one
    // starts afresh as after a search that failed.
    try {
        AnswerBuffer whole;
        whole << "ok\n" << verdict(job->getStatus()) << '\n';
        TraceHandle prefix = job->getPrefixTrace();
        if (prefix) {
            TraceHandle loop = job->getLoopTrace();
            if (!loop)
                loop = new NullTrace;
            FrontEndState& front = frontEnd();
            writeTrace(whole, checker, prefix, loop, front.simulationStateEmpty ? nullptr : front.simulationState);
        } else {
            whole << ".\n";
        }
        whole.moveTo(answer);
    } catch (const std::bad_alloc&) {
        checker.forgetCheck();
        throw;
    }
}
