#include "server/ModelUpload.h"

#include "parser/reading/Load.h"
#include "server/Messages.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"
#include "server/ScratchErrorStream.h"

#include <sstream>
#include <string>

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
