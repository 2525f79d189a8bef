#ifndef SERVER_ANSWER_BUFFER_H
#define SERVER_ANSWER_BUFFER_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

// Text of an answer collected in memory, to be written whole or not at
// all. The text is kept in chunks that never move, so collecting n bytes
// touches about n bytes of memory (a growing string copies itself and
// holds up to twice its length meanwhile). A write that needs more memory
// than there is raises std::bad_alloc (a plain string stream would drop
// the text and go on); the text collected before it stays. Making a buffer
// allocates nothing, nor does collecting its first 256 bytes.
class AnswerBuffer : public std::ostream {
public:
    AnswerBuffer();
    AnswerBuffer(const AnswerBuffer&) = delete;
    AnswerBuffer& operator=(const AnswerBuffer&) = delete;

    // Writes the text collected to `out`, which allocates nothing of its
    // own; the text stays.
    void writeTo(std::ostream& out) const;
    // Appends the text collected to `out`. Into another AnswerBuffer the
    // chunks move, so the text is held once, and this buffer is left
    // empty; when that needs memory that there is not, std::bad_alloc
    // passes and both buffers stay as they were. Into any other stream the
    // text is written and stays.
    void moveTo(std::ostream& out);

private:
    class Chunks : public std::streambuf {
    public:
        Chunks() { setp(first_, first_ + sizeof first_); }

        void writeTo(std::ostream& out) const;
        // Appends the text of `from` after the text here; `from` is left
        // empty.
        void take(Chunks& from);

    protected:
        int_type overflow(int_type c) override;

    private:
        struct Chunk {
            std::unique_ptr<char[]> data;
            size_t used = 0;
            size_t capacity = 0;
        };

        // Records the put area's end as the length of the chunk it is in.
        void seal();
        // Puts after the text of the last chunk, within its capacity.
        void resume();

        // The text's start, within the buffer: a short answer needs no
        // memory.
        char first_[256];
        size_t firstUsed_ = 0;
        std::vector<Chunk> chunks_;
        size_t nextCapacity_ = 1024;
    };

    Chunks chunks_;
};

#endif
