// The command loop's ends: a failed write to the answer stream ends the
// session with status 1, and no further request is read.
#include "server/CommandLoop.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Takes the first `room` characters, then fails every write.
class FillingBuffer : public std::streambuf {
public:
    explicit FillingBuffer(std::size_t room) : room_(room) {}
    const std::string& taken() const { return taken_; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (taken_.size() >= room_)
            return traits_type::eof();
        taken_.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t room_;
    std::string taken_;
};

struct Ending {
    const char* name;
    std::size_t room;
    const char* input;
    int status;
    // What is left unread of the input.
    const char* unread;
};

TEST(CommandLoopEnds, FailedWriteEndsTheSessionWithStatusOne)
{
    const Ending endings[] = {
        {"room for everything", 1000, "version\nfoo\n", 0, ""},
        {"greeting fails", 0, "version\nfoo\n", 1, "version\nfoo\n"},
        {"answer fails", 5, "version\nfoo\n", 1, "foo\n"},
        {"error answer fails", 5, "foo\nversion\n", 1, "version\n"},
        {"quit after a good answer", 1000, "version\nquit\nfoo\n", 0, "foo\n"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        FillingBuffer buffer(ending.room);
        std::ostream out(&buffer);
        std::istringstream in(ending.input);
        EXPECT_EQ(serve(in, out), ending.status);
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, ending.unread);
    }
}

} // namespace
