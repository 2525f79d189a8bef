#ifndef SERVER_ANSWER_BUFFER_H
#define SERVER_ANSWER_BUFFER_H

#include <ostream>
#include <sstream>
#include <string_view>

// Text of an answer collected in memory, to be written whole or not at
// all. A write that needs more memory than there is raises std::bad_alloc
// (a plain string stream would drop the text and go on).
class AnswerBuffer : public std::ostringstream {
public:
    AnswerBuffer() { exceptions(std::ios::badbit); }

    // What has been collected, without a copy.
    std::string_view text() const { return view(); }
};

#endif
