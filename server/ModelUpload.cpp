#include "server/ModelUpload.h"

#include "base/ErrorStream.h"
#include "parser/Load.h"
#include "server/Messages.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"

#include <sstream>
#include <string>

namespace {

// Points the library's diagnostic stream at a stream of its own while it
// lives.
class ScratchErrorStream {
public:
    ScratchErrorStream() : previous(base::errorStream()) { base::setErrorStream(&scratch); }
    ~ScratchErrorStream() { base::setErrorStream(previous); }
    ScratchErrorStream(const ScratchErrorStream&) = delete;
    ScratchErrorStream& operator=(const ScratchErrorStream&) = delete;

private:
    std::ostream* previous;
    std::ostringstream scratch;
};

} // namespace

void loadModelBlock(std::istream& request, VEKT::ErrorCollector& errors,
                    VEKT::TimedAutomataSystem& system)
{
    std::ostringstream block;
    if (!readBlock(request, block))
        throw ProtocolError("Protocol violation when receiving system");
    const std::string text = block.str();
    ScratchErrorStream scratch;
    VEKT::loadXMLBuffer(text, &errors, &system, true);
}

void writeModelMessages(std::ostream& answer, const VEKT::ErrorCollector& errors)
{
    answer << "ok\n";
    writeMessages(answer, "error", errors.getErrors());
    writeMessages(answer, "warning", errors.getWarnings());
    answer << ".\n";
}
