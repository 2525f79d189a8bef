#include "parser/reading/EntityCheck.h"

#include "tests/parser/reading/FailingLibxmlAllocator.h"

#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <string>

namespace {

using Result = VEKT::EntityCheck::Result;

Result checkWhole(const std::string& document)
{
    VEKT::EntityCheck check;
    check.feed(document.data(), document.size());
    return check.finish();
}

// Fed byte by byte, as a file read in pieces may be; the answer, once
// known, stops the reading.
Result checkBytes(const std::string& document, size_t* read)
{
    VEKT::EntityCheck check;
    *read = 0;
    for (char byte : document) {
        ++*read;
        if (!check.feed(&byte, 1))
            break;
    }
    return check.finish();
}

TEST(EntityCheck, FindsDeclarationsOnlyInTheDocumentType)
{
    struct Case {
        std::string document;
        Result result;
    };
    const std::string tail = "<nta><system>system P;</system></nta>";
    const Case cases[] = {
        {"<!DOCTYPE nta [<!ENTITY a 'b'>]>" + tail, Result::declares},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE nta [<!-- x --><!ENTITY % a 'b'>]>" + tail,
         Result::declares},
        {"<!DOCTYPE nta PUBLIC '-//A//EN' 'a.dtd' [<!ATTLIST nta x CDATA 'y'><!ENTITY a SYSTEM 'a'>]>" + tail,
         Result::declares},
        {"<!DOCTYPE nta PUBLIC '<!ENTITY a \"b\">' 'a.dtd'>" + tail, Result::clean},
        {"<!DOCTYPE nta [<!ELEMENT nta ANY><!-- <!ENTITY a 'b'> -->]>" + tail, Result::clean},
        // After the first element nothing counts: a declaration there is an
        // error the reader meets.
        {"<nta><!DOCTYPE nta [<!ENTITY a 'b'>]>", Result::clean},
        {"<nta><![CDATA[<!DOCTYPE nta [<!ENTITY a 'b'>]>]]></nta>", Result::clean},
        // So does an error before a declaration.
        {"<!DOCTYPE nta [<!ELEMENT>]><!DOCTYPE nta [<!ENTITY a 'b'>]>" + tail, Result::clean},
        {"", Result::clean},
        // First bytes that name an encoding libxml2 cannot switch to: the
        // error comes while its parser is made.
        {std::string("\0<\0\0\0m", 6), Result::clean},
        {std::string("\0\0<\0", 4) + "<!DOCTYPE nta [<!ENTITY a 'b'>]>", Result::clean},
        {"<!DOCTYPE nta [<!ENTITY a 'b'>]>", Result::declares},
        // A declaration past the first pieces that libxml2 is given.
        {"<!--" + std::string(200000, ' ') + "--><!DOCTYPE nta [<!ENTITY a 'b'>]>" + tail, Result::declares},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkWhole(c.document), c.result) << c.document;
        size_t read = 0;
        EXPECT_EQ(checkBytes(c.document, &read), c.result) << c.document;
    }

    // A declaration after what exceeds libxml2's default limits (a name of more
    // than 50 000 bytes, a text of more than 10 000 000) is found too: the
    // reader, which reads past these, would meet it.
    const std::string longName(60000, 'n');
    const std::string longText(10000001, 'x');
    const std::string beyondLimits[] = {
        "<!DOCTYPE nta [<!ELEMENT " + longName + " ANY><!ENTITY a 'b'>]>" + tail,
        "<!DOCTYPE nta [<!ATTLIST nta x CDATA '" + longText + "'><!ENTITY a 'b'>]>" + tail,
    };
    for (const std::string& document : beyondLimits)
        EXPECT_EQ(checkWhole(document), Result::declares) << document.substr(0, 40);

    // Nothing after the first element's start tag is read.
    size_t read = 0;
    const std::string document = "<!DOCTYPE nta><nta a='1'>" + std::string(100000, 'x');
    EXPECT_EQ(checkBytes(document, &read), Result::clean);
    EXPECT_LT(read, 1000u);
    EXPECT_EQ(checkBytes("<!DOCTYPE nta [<!ENTITY a 'b'>]>" + std::string(100000, ' '), &read), Result::declares);
    EXPECT_LT(read, 1000u);
}

void ignoreReport(void*, const char*, ...) {}

// Memory that runs out in libxml2 while the document type is read leaves
// the answer unknown, never clean: a declaration it has not reached yet
// must not pass.
TEST(EntityCheck, MemoryRunningOutIsNeverClean)
{
    const std::string document = "<?xml version='1.0'?>\n<!DOCTYPE nta [<!ELEMENT nta ANY>"
                                 "<!ATTLIST nta x CDATA 'y'>\n<!ENTITY a 'b'>]><nta/>";
    testing_xml::FailingLibxmlAllocator allocator;
    // What libxml2 reports without a context goes nowhere.
    const xmlGenericErrorFunc generic = xmlGenericError;
    void* const genericContext = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, ignoreReport);
    for (long failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        allocator.arm(failing);
        const Result result = checkWhole(document);
        const bool failed = testing_xml::FailingLibxmlAllocator::failed();
        allocator.arm(-1);
        EXPECT_NE(result, Result::clean);
        if (!failed) {
            EXPECT_EQ(result, Result::declares);
            break;
        }
    }
    xmlSetGenericErrorFunc(genericContext, generic);
}

} // namespace
