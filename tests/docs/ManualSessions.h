#ifndef TESTS_DOCS_MANUAL_SESSIONS_H
#define TESTS_DOCS_MANUAL_SESSIONS_H

// The example sessions of a manual page. A fenced block opened with
// ```request holds lines a client sends; the next fenced block must be
// ```answer and holds what the server writes back (the greeting left out).
// The pairs of one page form one session, sent to one server in page
// order; ```request new starts another session. ```answer exit N says
// that the server ends with status N after that answer (0 when the input
// just runs out).

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace manual {

struct Exchange {
    // The line of the request's opening fence, from 1.
    int line = 0;
    std::string request;
    std::string answer;
};

struct Session {
    std::string page;
    // The line of the first request's opening fence.
    int line = 0;
    std::vector<Exchange> exchanges;
    int status = 0;
    // Set when the page breaks the rules above.
    std::string fault;
};

namespace detail {

// The fence's info words after the backticks.
inline std::vector<std::string> infoWords(const std::string& fence)
{
    std::istringstream in(fence.substr(3));
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

inline bool isFence(const std::string& line)
{
    return line.compare(0, 3, "```") == 0;
}

} // namespace detail

// The sessions of the page in `text`, named `page` in messages.
inline std::vector<Session> parseSessions(const std::string& page, const std::string& text)
{
    std::vector<Session> sessions;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // 0 outside fences, 1 in a request, 2 in an answer, 3 in another block.
    int inside = 0;
    bool awaitingAnswer = false;
    auto fail = [&](const std::string& why) {
        Session broken;
        broken.page = page;
        broken.line = number;
        broken.fault = page + ":" + std::to_string(number) + ": " + why;
        sessions.push_back(broken);
    };
    while (std::getline(in, line)) {
        ++number;
        if (inside != 0) {
            if (line == "```") {
                inside = 0;
                continue;
            }
            if (inside == 1)
                sessions.back().exchanges.back().request += line + "\n";
            else if (inside == 2)
                sessions.back().exchanges.back().answer += line + "\n";
            continue;
        }
        if (!detail::isFence(line)) {
            if (awaitingAnswer && !line.empty()) {
                fail("a request must be followed by its answer");
                awaitingAnswer = false;
            }
            continue;
        }
        const std::vector<std::string> words = detail::infoWords(line);
        const std::string kind = words.empty() ? "" : words[0];
        if (kind == "request") {
            if (awaitingAnswer)
                fail("a request must be followed by its answer");
            const bool fresh = words.size() > 1 && words[1] == "new";
            if (sessions.empty() || fresh || sessions.back().page != page || !sessions.back().fault.empty()
                || sessions.back().status != 0) {
                Session session;
                session.page = page;
                session.line = number;
                sessions.push_back(session);
            }
            Exchange exchange;
            exchange.line = number;
            sessions.back().exchanges.push_back(exchange);
            inside = 1;
            awaitingAnswer = true;
        } else if (kind == "answer") {
            if (!awaitingAnswer) {
                fail("an answer without a request");
                inside = 3;
                continue;
            }
            if (words.size() == 3 && words[1] == "exit")
                sessions.back().status = std::stoi(words[2]);
            inside = 2;
            awaitingAnswer = false;
        } else {
            if (awaitingAnswer) {
                fail("a request must be followed by its answer");
                awaitingAnswer = false;
            }
            inside = 3;
        }
    }
    if (awaitingAnswer)
        fail("a request must be followed by its answer");
    if (inside != 0)
        fail("a fenced block is not closed");
    return sessions;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace manual

#endif
