// The XML model upload: the input is the model document. It is loaded and
// type-checked, its messages and process list are written, and a model
// without errors is compiled into the engine model and its processes
// analysed.

#include "model/compile/CommonBuilder.h"
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "server/ModelUpload.h"
#include "server/ProcessList.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

namespace {

void clearTables()
{
    ClockInfo::clear();
    ChannelInfo::clear();
    VariableInfo::integers().clear();
    VariableInfo::metas().clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string document(reinterpret_cast<const char*>(data), size);
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    std::ostringstream answer;
    VEKT::loadXMLBuffer(document, &errors, &system, true);
    writeModelMessages(answer, errors);
    if (errors.hasErrors())
        return 0;
    writeProcessList(answer, system);
    clearTables();
    try {
        base::Handle<CommonBuilder> builder = new CommonBuilder(&system);
        builder->build()->analyseProcesses();
    } catch (const std::exception&) {
        // Bug and RuntimeError are the compiler's specified answers.
    }
    clearTables();
    return 0;
}
