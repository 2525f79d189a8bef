// The sanitizer build's server checks every block it allocates, wherever
// it lies (on the heap, in the current model's arena or in a closed one):
// a leak at exit, a free in another form than the allocation's and a use
// after free across an upload or a syntaxCheck are reported, and end the
// server.

#include "tests/server/fixtures/LampModel.h"
#include "tests/server/fixtures/StartedServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_server::lampModel;

std::string upload(const std::string& document) { return "newXMLSystem2\n" + document + ".\n"; }
std::string syntaxCheck(const std::string& document) { return "syntaxCheck\n" + document + ".\n"; }

// The lamp with an undeclared clock in its guard.
const std::string brokenLamp = [] {
    std::string model = lampModel;
    model.replace(model.find("x &gt;= 2"), 9, "y &gt;= 2");
    return model;
}();

// A session that plants a fault, and the report it must end with.
struct PlantedFault {
    const char* name;
    std::string session;
    const char* report;
};

void expectReported(const PlantedFault& fault)
{
    SCOPED_TRACE(fault.name);
    const testing_server::Started run =
        testing_server::startServer(VAKORU_ARENA_SERVER, fault.session, [] { return true; });
    EXPECT_TRUE(run.status != 0 || run.signal != 0) << run.errors;
    EXPECT_NE(run.errors.find(fault.report), std::string::npos) << run.errors;
}

TEST(PlantedFaults, ALeakIsReportedAtExit)
{
    const PlantedFault faults[] = {
        {"on the heap", "leakBlock\nquit\n", "ERROR: LeakSanitizer: detected memory leaks"},
        {"in the current model's arena", upload(lampModel) + "leakBlock\nquit\n",
         "leak of 24 byte(s) at 0x"},
        {"in a replaced model's arena", upload(lampModel) + "leakBlock\n" + upload(lampModel) + "quit\n",
         "leak of 24 byte(s) at 0x"},
        {"at the end of the input", upload(lampModel) + "leakBlock\n", "leak of 24 byte(s) at 0x"},
    };
    for (const PlantedFault& fault : faults)
        expectReported(fault);
}

TEST(PlantedFaults, AFreeInAnotherFormIsReported)
{
    const struct {
        const char* command;
        const char* report;
    } forms[] = {
        {"freeArrayAsScalar", "alloc-dealloc-mismatch (operator new [] vs operator delete)"},
        {"freeScalarAsArray", "alloc-dealloc-mismatch (operator new vs operator delete [])"},
        {"freeNewByFree", "attempting free on address which was not malloc()-ed"},
        {"freeMallocByDelete", "alloc-dealloc-mismatch (malloc vs operator delete)"},
    };
    for (const auto& form : forms) {
        for (bool inArena : {false, true}) {
            const std::string session = (inArena ? upload(lampModel) : "") + form.command + "\nquit\n";
            expectReported({inArena ? "in the model's arena" : "on the heap", session, form.report});
        }
    }
}

TEST(PlantedFaults, AUseAfterFreeIsReportedAcrossArenaSwitches)
{
    const std::string freed = upload(lampModel) + "keepFreedBlock\n";
    const std::string touched = "touchFreedBlock\nquit\n";
    const PlantedFault faults[] = {
        {"on the heap", "keepFreedBlock\n" + touched, "ERROR: AddressSanitizer: heap-use-after-free"},
        {"across a syntaxCheck", freed + syntaxCheck(lampModel) + touched,
         "ERROR: AddressSanitizer: use-after-poison"},
        {"across an upload refused for an error", freed + upload(brokenLamp) + touched,
         "ERROR: AddressSanitizer: use-after-poison"},
        {"across an upload that replaces the model", freed + upload(lampModel) + touched,
         "ERROR: AddressSanitizer: use-after-poison"},
    };
    for (const PlantedFault& fault : faults)
        expectReported(fault);
}

} // namespace
