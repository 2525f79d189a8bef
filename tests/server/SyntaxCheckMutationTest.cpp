// Robustness of syntaxCheck: randomly damaged copies of the fixture
// documents (characters and whole tags deleted, duplicated, swapped or
// inserted) never crash or hang the server, and every answer keeps the
// answer format. The seed is fixed, so every run checks the same documents.
#include "fixtures/ModelDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_server::ModelDocument;
using testing_server::splitLines;

// Number of damaged documents. All of them go to a single server process as consecutive
// syntaxCheck requests, so state left over from one request can disturb the next.
constexpr int documentCount = 800;

// Four base documents. The test cycles through them by the count of documents kept so far. The
// broken one fails in its guard and also holds a function with a loop; the two-process one makes
// the accepted answers list more than one process.
std::vector<std::string> fixtures()
{
    ModelDocument broken;
    broken.guard = "x y";
    broken.declaration = "clock x; int i; chan c; int f(int a) { while (a > 0) { a--; } return a; }";
    const ModelDocument rich = ModelDocument::rich();
    ModelDocument twoProcesses;
    twoProcesses.instantiation = "Q = P(i, 2 + 3);\nR = P(i, 4);";
    twoProcesses.system = "system Q, R;";
    return {ModelDocument().text(), broken.text(), rich.text(), twoProcesses.text()};
}

// The document cut into tags ("<" to ">") and the texts between them.
std::vector<std::string> pieces(const std::string& document)
{
    // Each tag piece runs from '<' through its '>'. A text piece runs up to the next '<'. A '<'
    // with no '>' after it becomes one piece reaching the end. Example: "<a>hi</a" gives "<a>",
    // "hi", "</a". The pieces cover the whole string in order, so join(pieces(d)) == d.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start < document.size()) {
        // Both branches return a position after start (a tag's '>' is then included by ++end), so
        // start grows on every pass and the loop ends.
        std::string::size_type end = document[start] == '<' ? document.find('>', start) : document.find('<', start);
        if (end == std::string::npos)
            end = document.size();
        else if (document[start] == '<')
            ++end;
        parts.push_back(document.substr(start, end - start));
        start = end;
    }
    return parts;
}

// Concatenates the pieces in order, the inverse of pieces().
std::string join(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += part;
    return text;
}

// Every choice comes from one mt19937 seeded in the constructor, so the same seed gives the same
// sequence of damaged documents.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random(seed) {}

    std::string mutate(std::string document)
    {
        // One to three damages are applied. The loop stops once the text is empty because each
        // damage picks a position inside the text with pick(size).
        const int count = 1 + pick(3);
        for (int i = 0; i < count && !document.empty(); ++i)
            document = pick(2) == 0 ? mutateCharacters(document) : mutateTags(document);
        return document;
    }

private:
    // Uniform over 0 .. bound-1, so bound must be at least 1.
    std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); }

    std::string mutateCharacters(std::string text)
    {
        static const char inserted[] = {'<', '>', '&', '"', '/', '{', '}', '(', ';', '\n', '\0', '\xff'};
        // at is always a valid index here, because mutate only calls this on a non-empty text.
        const std::size_t at = pick(text.size());
        switch (pick(4)) {
        case 0:
            // Deletes one to five characters. erase clamps the count at the end, so deleting near
            // the end removes fewer.
            text.erase(at, 1 + pick(4));
            break;
        case 1:
            // Duplicates one to eight characters in place. substr also clamps at the end.
            text.insert(at, text.substr(at, 1 + pick(8)));
            break;
        case 2:
            // Swaps two characters. They may be the same one, which leaves the text unchanged.
            std::swap(text[at], text[pick(text.size())]);
            break;
        default:
            // Inserts one character drawn from the table: XML and declaration punctuation, a line
            // break, a NUL, and a byte outside ASCII.
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), inserted[pick(sizeof inserted)]);
            break;
        }
        return text;
    }

    std::string mutateTags(const std::string& text)
    {
        // The text is not empty when this runs, so parts has at least one piece and
        // pick(parts.size()) is valid.
        std::vector<std::string> parts = pieces(text);
        const std::size_t at = pick(parts.size());
        switch (pick(3)) {
        case 0:
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 1:
            // Copies piece at to a random position, which may be right next to itself.
            parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(pick(parts.size())), parts[at]);
            break;
        default:
            // Exchanges two pieces, for example a closing tag with the text before it.
            std::swap(parts[at], parts[pick(parts.size())]);
            break;
        }
        return join(parts);
    }

    std::mt19937 random;
};

// Four integers separated by single blanks.
bool isPositionLine(const std::string& line)
{
    // Accepts lines such as "1 3 1 4" and "-1 -1 -1 -1". It rejects a double blank, a missing
    // number, a lone '-' and any trailing text.
    std::size_t at = 0;
    for (int number = 0; number < 4; ++number) {
        // Before the second, third and fourth number there must be exactly one blank.
        if (number > 0 && (at >= line.size() || line[at++] != ' '))
            return false;
        if (at < line.size() && line[at] == '-')
            ++at;
        const std::size_t digits = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9')
            ++at;
        if (at == digits)
            return false;
    }
    // Anything after the fourth number makes the line invalid.
    return at == line.size();
}

// Reads one syntaxCheck answer from `lines` at `next`; false (with the
// reason) when it is not well formed. `accepted` tells whether the model
// was accepted.
bool readAnswer(const std::vector<std::string>& lines, std::size_t& next, std::string& reason, bool& accepted)
{
    // Hands out the next line and advances next. It fails, without advancing, once the lines run
    // out.
    auto line = [&](std::string& text) {
        if (next >= lines.size())
            return false;
        text = lines[next++];
        return true;
    };
    std::string text;
    // An answer that does not start with "ok" is rejected. On exhausted input, text stays empty in
    // the reason.
    if (!line(text) || text != "ok") {
        reason = "no ok line: " + text;
        return false;
    }
    // Error reports must all come before any warning report; the flags track which kinds have been
    // seen.
    bool errors = false;
    bool warnings = false;
    for (;;) {
        if (!line(text)) {
            reason = "answer cut off in the reports";
            return false;
        }
        if (text == ".")
            break;
        if (text != "error" && text != "warning") {
            reason = "bad report kind: " + text;
            return false;
        }
        if (text == "error" && warnings) {
            reason = "an error after a warning";
            return false;
        }
        (text == "error" ? errors : warnings) = true;
        // Each report is its kind line followed by four lines: path, position, message and a
        // closing ".".
        std::string xpath, where, message, end;
        if (!line(xpath) || !line(where) || !line(message) || !line(end)) {
            reason = "report cut off";
            return false;
        }
        if (!isPositionLine(where) || end != ".") {
            reason = "bad report: " + where + " / " + end;
            return false;
        }
    }
    accepted = !errors;
    // A rejected model ends with one more "." right after the reports, with no process list.
    if (errors)
        return line(text) && text == ".";
    std::string first, second;
    // An accepted model first gives two empty lines. Then come process lines up to a ".", and a
    // final "." ends the answer.
    if (!line(first) || !line(second) || !first.empty() || !second.empty()) {
        reason = "no empty name lines";
        return false;
    }
    // Skips the process lines and consumes the "." that ends them.
    while (line(text) && text != ".") {
    }
    if (!line(text) || text != ".") {
        reason = "process list not ended";
        return false;
    }
    return true;
}

TEST(SyntaxCheckMutations, EveryDamagedDocumentGetsAWellFormedAnswer)
{
    const std::vector<std::string> originals = fixtures();
    // The seed is fixed, so a failing document is the same on every run and is printed in full by
    // the assertion.
    Mutator mutator(20041215);
    std::vector<std::string> documents;
    while (documents.size() < static_cast<std::size_t>(documentCount)) {
        // A document is not kept if it contains a line that is just ".", or if its first line is
        // "." right after the request line. When a document is not kept, the same base fixture is
        // damaged afresh on the next pass.
        std::string document = mutator.mutate(originals[documents.size() % originals.size()]);
        // The block ends at the first line "."; a document holding one
        // would be cut there.
        if ((document + "\n.\n").find("\n.\n") == document.size() && document.rfind(".\n", 0) != 0)
            documents.push_back(document);
    }
    // Each document is framed as a request line, the document, and a line holding only ".".
    std::string input;
    for (const std::string& document : documents)
        input += "syntaxCheck\n" + document + "\n.\n";

    // The trailing version command gives a known answer after the last syntaxCheck answer, so the
    // line count at the end shows nothing extra was written.
    testing_server::ServerRun run = testing_server::runServerProcess(VAKORU_SERVER, input + "version\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = splitLines(run.output);
    // Skips the two greeting lines ("ok" and ".") that the server writes before any request.
    std::size_t next = 2;
    int acceptedCount = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        std::string reason;
        bool accepted = false;
        ASSERT_TRUE(readAnswer(lines, next, reason, accepted)) << "answer " << i << ": " << reason << "\ndocument:\n"
                                                     << documents[i];
        acceptedCount += accepted ? 1 : 0;
    }
    // Some damage leaves a valid model, so the type check and the process
    // list are exercised too.
    EXPECT_GT(acceptedCount, 0);
    // After the last syntaxCheck answer exactly three lines may remain: the version answer's "ok",
    // its text and ".".
    ASSERT_EQ(lines.size(), next + 3);
    EXPECT_EQ(lines[next], "ok");
}

} // namespace
