/*
 * Gives a test a real file holding the given text, created with mkstemp and written once by the
 * constructor; the destructor deletes it, and copying is disabled so that one object owns each
 * file.
 */
#ifndef TESTS_PARSER_READING_TEMPORARY_FILE_H
#define TESTS_PARSER_READING_TEMPORARY_FILE_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_xml {

// A file holding `text`, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& text)
    {
        char name[] = "/tmp/vakoru-test-XXXXXX";
        // mkstemp replaces the trailing X's of name in place, so path receives the created file's
        // actual name.
        int descriptor = mkstemp(name);
        path = name;
        if (descriptor >= 0) {
            FILE* file = fdopen(descriptor, "w");
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string path;
};

} // namespace testing_xml

#endif
