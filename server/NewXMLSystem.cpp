#include "server/Commands.h"

#include "base/Exceptions.h"
#include "model/tables/ClockInfo.h"
#include "model/FreeMemory.h"
#include "model/system/InitialiserSites.h"
#include "model/tables/VariableInfo.h"
#include "server/FrontEnd.h"
#include "server/ModelUpload.h"
#include "server/ProcessList.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// The integer variables in table order, each followed by a blank.
void writeIntegerNames(std::ostream& answer)
{
    for (const VariableInfoEntry& row : VariableInfo::integers().rows())
        answer << row.name << ' ';
    answer << '\n';
}

// The clocks in table order, the reference clock first and the time clock
// left out, each followed by a blank.
void writeClockNames(std::ostream& answer)
{
    const int timeClock = ClockInfo::timeClock();
    for (const ClockInfoEntry& row : ClockInfo::rows()) {
        if (row.index != timeClock)
            answer << row.name << ' ';
    }
    answer << '\n';
}

// Once the upload's and the replaced model's memory is freed, whatever the
// outcome, hands the freed pages back to the system.
struct FreedMemoryReturned {
    FreedMemoryReturned() = default;
    FreedMemoryReturned(const FreedMemoryReturned&) = delete;
    FreedMemoryReturned& operator=(const FreedMemoryReturned&) = delete;
    ~FreedMemoryReturned() { returnFreeMemoryToSystem(); }
};

// The path of an element named by a text.
class FixedPath : public VEKT::XPath {
public:
    explicit FixedPath(std::string path) : path_(std::move(path)) {}
    std::string get() const override { return path_; }

private:
    std::string path_;
};

// Compiles `system` into `installed`, which makes it and `arena`, the one
// it was allocated in, current until it is dropped unkept. When its
// initial state cannot be computed (an initialiser out of range) the
// failure is recorded in `errors`, at the initialiser or argument it comes
// from when that is known, and `installed` stays empty; then, as after
// any other failure, which passes, the previous model stays current,
// without a checker.
void install(std::optional<ModelInstallation>& installed, std::unique_ptr<VEKT::TimedAutomataSystem> system,
             base::MemoryArena& arena, VEKT::ErrorCollector& errors)
{
    try {
        installed.emplace(std::move(system), std::move(arena));
    } catch (const InitialiserFault& failure) {
        const FixedPath path(failure.origin().path);
        errors.setPath(&path);
        errors.setPosition(failure.origin().position);
        errors.addError("%s", failure.what());
        errors.setPath(nullptr);
    } catch (const CannotEvaluateExpression& failure) {
        errors.setPath(nullptr);
        errors.addError("%s", failure.what());
    }
}

// The model of the block's text; the text is freed before the model is
// compiled.
std::unique_ptr<VEKT::TimedAutomataSystem> loadText(std::string text, VEKT::ErrorCollector& errors)
{
    auto system = std::make_unique<VEKT::TimedAutomataSystem>();
    loadModel(text, errors, *system);
    return system;
}

} // namespace

// The checker goes first, whatever the upload's outcome; a model with
// errors leaves the previous one current. The whole block is read before
// anything is made for it, and the new model stays current only once its
// whole answer has been written. The model is allocated in an arena of its
// own, which goes with it.
void newXMLSystem2(std::istream& request, std::ostream& answer)
{
    const FreedMemoryReturned afterwards;
    dropChecker();
    std::string text = readModelBlock(request);
    ReadingArena reading;
    VEKT::ErrorCollector errors;
    std::unique_ptr<VEKT::TimedAutomataSystem> system = loadText(std::move(text), errors);
    std::optional<ModelInstallation> installed;
    if (!errors.hasErrors())
        install(installed, std::move(system), reading.arena, errors);
    writeModelMessages(answer, errors);
    if (errors.hasErrors()) {
        answer << ".\n";
        return;
    }
    writeIntegerNames(answer);
    writeClockNames(answer);
    writeProcessList(answer, *frontEnd().currentSystem);
    answer << ".\n";
    installed->keep();
}
