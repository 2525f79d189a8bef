#ifndef BASE_FILE_STREAM_BUFFER_H
#define BASE_FILE_STREAM_BUFFER_H

#include <cstdio>
#include <streambuf>

namespace io {

// An unbuffered output stream buffer over a C stdio stream, so that
// stream-based printers can write to a FILE. Every character goes
// straight to the FILE; the FILE is flushed, not closed, on destruction.
class FileStreamBuffer : public std::streambuf {
public:
    // file must outlive the buffer.
    explicit FileStreamBuffer(FILE* file) : file_(file) {}
    ~FileStreamBuffer() override;
    FileStreamBuffer(const FileStreamBuffer&) = delete;
    FileStreamBuffer& operator=(const FileStreamBuffer&) = delete;

protected:
    // Writes c with fputc and answers its result; end-of-file writes
    // nothing and answers success.
    int_type overflow(int_type c) override;

private:
    FILE* file_;
};

} // namespace io

#endif
