// Every example session of the manual (README.md and docs/*.md) is what the
// real server answers, byte for byte, and every link between the pages
// leads to a page that exists.
#include "tests/docs/ManualSessions.h"
#include "tests/server/fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both paths are macros defined outside this file: `server` is the program each session is piped
// into, and `root` is the tree the pages are read from.
const char* const server = VAKORU_SERVER;
const std::filesystem::path root = VAKORU_SOURCE_ROOT;

// README.md always comes first. Only the docs pages after it are sorted, so the order of sessions
// and test names does not depend on the order directory iteration yields. The iterator is not
// recursive, so only .md files directly in docs count.
std::vector<std::filesystem::path> pages()
{
    std::vector<std::filesystem::path> found = {root / "README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md")
            found.push_back(entry.path());
    std::sort(found.begin() + 1, found.end());
    return found;
}

// The path relative to the root, such as "docs/x.md", names the page in faults, traces and test
// names.
std::string pageName(const std::filesystem::path& page)
{
    return std::filesystem::relative(page, root).string();
}

// Sessions follow page order. A page that breaks the fence rules still adds a session with its
// fault set, so the parameterized test reports the fault instead of the page dropping out
// silently.
std::vector<manual::Session> allSessions()
{
    std::vector<manual::Session> sessions;
    for (const std::filesystem::path& page : pages()) {
        std::vector<manual::Session> found = manual::parseSessions(pageName(page), manual::readFile(page));
        sessions.insert(sessions.end(), found.begin(), found.end());
    }
    return sessions;
}

class ManualSession : public testing::TestWithParam<manual::Session> {};

} // namespace

namespace manual {

// Argument-dependent lookup finds this PrintTo in namespace manual, so a failing parameter prints
// as "page:line" rather than as raw bytes.
void PrintTo(const Session& session, std::ostream* out)
{
    *out << session.page << ":" << session.line;
}

} // namespace manual

namespace {

// All the session's requests, joined, form the input of a single server run. The output must be
// the greeting, then each answer in order and nothing more, and the exit status must match the
// session's.
TEST_P(ManualSession, IsWhatTheServerAnswers)
{
    const manual::Session& session = GetParam();
    // A fault means the page broke the fence rules, so the server is not started for it.
    ASSERT_TRUE(session.fault.empty()) << session.fault;
    ASSERT_FALSE(session.exchanges.empty());
    std::string input;
    for (const manual::Exchange& exchange : session.exchanges)
        input += exchange.request;
    const testing_server::ServerRun run = testing_server::runServerProcess(server, input);
    ASSERT_FALSE(run.timedOut);
    const std::string greeting = "ok\n.\n";
    ASSERT_EQ(run.output.substr(0, greeting.size()), greeting);
    // Each answer in turn, so that a difference names its request.
    std::size_t at = greeting.size();
    for (const manual::Exchange& exchange : session.exchanges) {
        // The loop stops at the first mismatch, so `at` never passes the end of the output. A
        // short output just gives a shorter `written`, and the failure names that request.
        const std::string written = run.output.substr(at, exchange.answer.size());
        ASSERT_EQ(written, exchange.answer)
            << session.page << ":" << exchange.line << ": the request's answer differs";
        at += exchange.answer.size();
    }
    EXPECT_EQ(run.output.substr(at), "") << session.page << ": the server wrote more than the last answer";
    EXPECT_EQ(run.status, session.status) << session.page << ":" << session.line;
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualSession, testing::ValuesIn(allSessions()),
                         [](const testing::TestParamInfo<manual::Session>& info) {
                             std::string name = info.param.page + "_" + std::to_string(info.param.line);
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(Manual, HasExampleSessionsOnEveryReferencePage)
{
    for (const std::filesystem::path& page : pages()) {
        if (page.filename() == "README.md")
            continue;
        SCOPED_TRACE(pageName(page));
        EXPECT_FALSE(manual::parseSessions(pageName(page), manual::readFile(page)).empty());
    }
}

// The README's first session is the example session a newcomer runs first,
// examples/sessions/lamp.txt, and its answer is that session's .expected.
TEST(Manual, FirstSessionIsTheLampExample)
{
    // Only the README is parsed here. Its first session's requests, joined, must equal lamp.txt,
    // and the greeting plus its answers must equal lamp.expected.
    const std::vector<manual::Session> sessions =
        manual::parseSessions("README.md", manual::readFile((root / "README.md").string()));
    ASSERT_FALSE(sessions.empty());
    std::string request;
    std::string answer = "ok\n.\n";
    for (const manual::Exchange& exchange : sessions.front().exchanges) {
        request += exchange.request;
        answer += exchange.answer;
    }
    EXPECT_EQ(request, manual::readFile((root / "examples/sessions/lamp.txt").string()));
    EXPECT_EQ(answer, manual::readFile((root / "examples/sessions/lamp.expected").string()));
}

// The anchor a heading gets: lower case, blanks as hyphens, other
// punctuation dropped.
std::string anchorOf(const std::string& heading)
{
    std::string anchor;
    for (char c : heading) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Worked example: "Requests & answers" becomes "requests--answers", because the '&' is
        // dropped while both blanks around it become hyphens.
        if (std::isalnum(u) || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

std::vector<std::string> anchorsOf(const std::string& text)
{
    std::vector<std::string> anchors;
    std::istringstream in(text);
    bool fenced = false;
    for (std::string line; std::getline(in, line);) {
        // A line starting with ``` toggles fence state, so '#' lines inside code blocks are not
        // headings. The substring skips the hashes and the one character after them, so "## Exit
        // status" gives "exit-status".
        if (line.compare(0, 3, "```") == 0)
            fenced = !fenced;
        else if (!fenced && line.compare(0, 1, "#") == 0)
            anchors.push_back(anchorOf(line.substr(line.find_first_not_of('#') + 1)));
    }
    return anchors;
}

// `written` is the whole "](...)" text, kept for messages. `file` is the part before '#', and
// `anchor` is the part after it, present only when there is a '#'.
struct Link {
    std::string written;
    std::string file;
    std::optional<std::string> anchor;
};

// The links "](file#anchor)" of a page that lead into the project (no
// scheme such as "https:" in the file part).
std::vector<Link> linksOf(const std::string& text)
{
    std::vector<Link> links;
    // The first ')' after "](" closes the target, so a target containing ')' is cut there. A "]("
    // with no later ')' ends the scan.
    for (size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
        const size_t close = text.find(')', at + 2);
        if (close == std::string::npos)
            break;
        const std::string target = text.substr(at + 2, close - at - 2);
        const size_t hash = target.find('#');
        Link link{text.substr(at, close + 1 - at), target.substr(0, hash), std::nullopt};
        // A colon in the file part marks a scheme such as "https:", so the link is skipped. A
        // target like "docs/a.md#b" is kept with file "docs/a.md" and anchor "b".
        if (link.file.find(':') != std::string::npos)
            continue;
        if (hash != std::string::npos)
            link.anchor = target.substr(hash + 1);
        links.push_back(link);
    }
    return links;
}

TEST(Manual, LinksLeadToExistingPagesAndHeadings)
{
    for (const std::filesystem::path& page : pages()) {
        const std::string text = manual::readFile(page);
        for (const Link& link : linksOf(text)) {
            // An empty file part, as in "#heading", points at the same page. Any other file part
            // resolves against the linking page's directory.
            const std::filesystem::path target = link.file.empty() ? page : page.parent_path() / link.file;
            // ASSERT stops the test at the first missing file, since its anchors could not be
            // read.
            ASSERT_TRUE(std::filesystem::exists(target)) << pageName(page) << " links to " << link.file;
            if (!link.anchor)
                continue;
            const std::vector<std::string> anchors = anchorsOf(manual::readFile(target));
            EXPECT_NE(std::find(anchors.begin(), anchors.end(), *link.anchor), anchors.end())
                << pageName(page) << " links to " << link.written;
        }
    }
}

} // namespace
