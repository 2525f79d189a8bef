#include "server/Commands.h"

#include "base/Exceptions.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"
#include "server/FrontEnd.h"
#include "server/ModelUpload.h"
#include "server/ProcessList.h"

#include <memory>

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

// Compiles `system` and makes it current. When its initial state cannot
// be computed (an initialiser out of range) the failure is recorded in
// `errors`; then, as after any other failure, which passes, the previous
// model stays current, without a checker.
void install(std::unique_ptr<VEKT::TimedAutomataSystem> system, VEKT::ErrorCollector& errors)
{
    try {
        installModel(std::move(system));
    } catch (const CannotEvaluateExpression& failure) {
        errors.setPath(nullptr);
        errors.addError("%s", failure.what());
    }
}

} // namespace

// The checker goes first, whatever the upload's outcome; a model with
// errors leaves the previous one current.
void newXMLSystem2(std::istream& request, std::ostream& answer)
{
    dropChecker();
    VEKT::ErrorCollector errors;
    auto system = std::make_unique<VEKT::TimedAutomataSystem>();
    loadModelBlock(request, errors, *system);
    if (!errors.hasErrors())
        install(std::move(system), errors);
    writeModelMessages(answer, errors);
    if (errors.hasErrors()) {
        answer << ".\n";
        return;
    }
    writeIntegerNames(answer);
    writeClockNames(answer);
    writeProcessList(answer, *frontEnd().currentSystem);
    answer << ".\n";
}
