// The state reader: the input is a protocol state block for a fixed model.
// A state that reads is written back in both zone forms.

#include "model/state/GlobalState.h"
#include "server/ProtocolError.h"
#include "server/StateFormat.h"
#include "tests/fuzz/FuzzModel.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzModel& model = fuzzing::fuzzModel();
    GlobalState* defaults = model.system->getInitialState();
    std::istringstream request(std::string(reinterpret_cast<const char*>(data), size));
    try {
        ReceivedState received = readState(request, *defaults);
        if (!received.emptyZone) {
            std::ostringstream answer;
            writeState(answer, *received.state, 0);
            writeState(answer, *received.state, 1);
        }
        received.state->release();
    } catch (const ProtocolError&) {
        // ProtocolError is the reader's answer to a bad block.
    }
    defaults->release();
    return 0;
}
