#include "server/CommandLoop.h"

#include "base/Exceptions.h"
#include "server/AnswerBuffer.h"
#include "server/FrontEnd.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"

#include <exception>
#include <new>

namespace {

// What the handler wrote before it failed stays written, followed by the
// error answer.
void writeError(std::ostream& out, const AnswerBuffer& answer, const char* message)
{
    answer.writeTo(out);
    out << "error\n" << message << "\n.\n" << std::flush;
}

void writeFatalError(std::ostream& out, const AnswerBuffer& answer, const char* message)
{
    answer.writeTo(out);
    out << "error\nCAUGHT EXCEPTION: " << message << "\n.\n" << std::flush;
}

// Nothing of an answer that ran out of memory is written.
void writeOutOfMemory(std::ostream& out)
{
    out << "error\nOut of memory. See \n" << bugReportAddress << "\nfor more information.\n.\n" << std::flush;
}

[[noreturn]] void raiseUnknownCommand(const CommandLine& line)
{
    // The line is quoted as text: a NUL byte in it is shown as '?'.
    char word[CommandLine::capacity + 1];
    for (std::size_t i = 0; i < line.length; ++i)
        word[i] = line.text[i] == '\0' ? '?' : line.text[i];
    word[line.length] = '\0';
    throw ProtocolError("%s: Unknown command", word);
}

} // namespace

int serve(std::istream& in, std::ostream& out, CommandLookup lookup)
{
    out << "ok\n.\n" << std::flush;
    CommandLine line;
    while (out && readLine(in, line)) {
        if (line.length == 0)
            continue;
        bool refused = false;
        {
            // The answer is written once the handler has returned, so that
            // an answer is never cut short by exhausted memory.
            AnswerBuffer answer;
            try {
                const CommandEntry* entry = lookup(line.text, line.length);
                if (entry == nullptr)
                    raiseUnknownCommand(line);
                if (entry->handler == nullptr)
                    return 0;
                entry->handler(in, answer);
                answer.writeTo(out);
                out << std::flush;
            } catch (const ProtocolError& error) {
                writeError(out, answer, error.what());
            } catch (const InputError& error) {
                writeError(out, answer, error.what());
            } catch (const ClockBoundOutOfRange& error) {
                writeError(out, answer, error.what());
            } catch (const std::bad_alloc&) {
                refused = true;
            } catch (const std::exception& error) {
                writeFatalError(out, answer, error.what());
                return 1;
            } catch (...) {
                writeFatalError(out, answer, "unknown exception");
                return 1;
            }
        }
        if (refused) {
            // Once the request and its answer are gone.
            releaseRefusedMemory();
            writeOutOfMemory(out);
        }
    }
    // An answer that could not be written fails the session.
    return out ? 0 : 1;
}
