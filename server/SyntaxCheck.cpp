#include "server/Commands.h"

#include "server/FrontEnd.h"
#include "server/ModelUpload.h"
#include "server/ProcessList.h"

#include <string>

// Loads the model into a scratch system that dies with the call, in an
// arena of its own: the current model, checker and simulation state stay
// as they are.
void syntaxCheck(std::istream& request, std::ostream& answer)
{
    const std::string text = readModelBlock(request);
    const ReadingArena reading;
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    loadModel(text, errors, system);
    writeModelMessages(answer, errors);
    if (errors.hasErrors()) {
        answer << ".\n";
        return;
    }
    // No variable and clock lines: the model is not compiled.
    answer << "\n\n";
    writeProcessList(answer, system);
    answer << ".\n";
}
