/*
 * Keeps an ostream's text in a streambuf whose put area is first the array inside the object, then
 * the last of a vector of heap chunks. seal stores the put position as the current area's length
 * and resume reopens the area after its text; each change of area sits between the two.
 */
#include "server/AnswerBuffer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Chunks grow from 1 KiB to this size, so a large answer wastes at most
// one chunk's tail, which is never touched.
constexpr size_t largestChunk = size_t(1) << 20;

} // namespace

AnswerBuffer::AnswerBuffer() : std::ostream(nullptr)
{
    // chunks_ is built after the std::ostream base, so the stream starts with no buffer and gets
    // it here.
    rdbuf(&chunks_);
    // With badbit in the mask, the stream rethrows the buffer's std::bad_alloc rather than only
    // setting the flag.
    exceptions(std::ios::badbit);
}

void AnswerBuffer::writeTo(std::ostream& out) const { chunks_.writeTo(out); }

void AnswerBuffer::moveTo(std::ostream& out)
{
    if (auto* buffer = dynamic_cast<AnswerBuffer*>(&out))
        buffer->chunks_.take(chunks_);
    else
        chunks_.writeTo(out);
}

void AnswerBuffer::Chunks::writeTo(std::ostream& out) const
{
    // Only seal stores an area's length, so the length of the area being written is read from the
    // put pointer.
    const size_t current = size_t(pptr() - pbase());
    out.write(first_, std::streamsize(chunks_.empty() ? current : firstUsed_));
    for (const Chunk& chunk : chunks_) {
        const bool last = &chunk == &chunks_.back();
        out.write(chunk.data.get(), std::streamsize(last ? current : chunk.used));
    }
}

void AnswerBuffer::Chunks::take(Chunks& from)
{
    from.seal();
    const size_t fromFirst = from.firstUsed_;
    // Text of `from` that fits in the space left is copied in place: with 100 bytes here and 50 in
    // `from`'s array, this area then holds 150.
    if (from.chunks_.empty() && fromFirst <= size_t(epptr() - pptr())) {
        std::memcpy(pptr(), from.first_, fromFirst);
        pbump(int(fromFirst));
    } else {
        // What can fail comes first, so that a failure changes nothing.
        chunks_.reserve(chunks_.size() + from.chunks_.size() + 1);
        // from's array is part of its object and cannot move, so its text goes into a chunk of
        // exactly that size.
        Chunk start;
        if (fromFirst > 0) {
            start.data.reset(new char[fromFirst]);
            std::memcpy(start.data.get(), from.first_, fromFirst);
            start.used = start.capacity = fromFirst;
        }
        seal();
        if (start.data)
            chunks_.push_back(std::move(start));
        std::move(from.chunks_.begin(), from.chunks_.end(), std::back_inserter(chunks_));
        resume();
    }
    from.chunks_.clear();
    from.firstUsed_ = 0;
    from.resume();
}

AnswerBuffer::Chunks::int_type AnswerBuffer::Chunks::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (chunks_.size() == chunks_.capacity())
        chunks_.reserve(std::max<size_t>(8, 2 * chunks_.size()));
    Chunk chunk;
    chunk.data.reset(new char[nextCapacity_]);
    chunk.capacity = nextCapacity_;
    seal();
    chunks_.push_back(std::move(chunk));
    // Capacities run 1024, 2048 and so on up to 1 MiB, which every later chunk keeps.
    nextCapacity_ = std::min(2 * nextCapacity_, largestChunk);
    resume();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

void AnswerBuffer::Chunks::seal()
{
    const size_t current = size_t(pptr() - pbase());
    if (chunks_.empty())
        firstUsed_ = current;
    else
        chunks_.back().used = current;
}

void AnswerBuffer::Chunks::resume()
{
    if (chunks_.empty()) {
        setp(first_, first_ + sizeof first_);
        pbump(int(firstUsed_));
        return;
    }
    Chunk& last = chunks_.back();
    char* start = last.data.get();
    setp(start, start + last.capacity);
    pbump(int(last.used));
}
