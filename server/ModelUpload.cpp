/*
 * Reads a request's model block, loads its text with the model-parsing library and writes what
 * loading recorded, the steps the model commands share.
 */
#include "server/ModelUpload.h"

#include "parser/reading/Load.h"
#include "server/Messages.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"
#include "server/ScratchErrorStream.h"

#include <sstream>
#include <string>
#include <utility>

std::string readModelBlock(std::istream& request)
{
    std::ostringstream block;
    if (!readBlock(request, block))
        throw ProtocolError("Protocol violation when receiving system");
    // Moving out of the stream hands over its buffer instead of copying the text.
    return std::move(block).str();
}

void loadModel(const std::string& text, VEKT::ErrorCollector& errors, VEKT::TimedAutomataSystem& system)
{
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
