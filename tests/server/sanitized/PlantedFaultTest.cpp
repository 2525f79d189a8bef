// The sanitizer build's server checks every block it allocates, wherever
// it lies (on the heap, in the current model's arena or in a closed one):
// a leak at exit or at a fatal error, a free in another form than the
// allocation's, a write past an aligned block and a use after free across
// uploads and syntaxChecks are reported, and end the server; the report of
// an arena's block names it.

#include "bench/models/BenchmarkModels.h"
#include "tests/server/fixtures/LampModel.h"
#include "tests/server/fixtures/StartedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A session that plants a fault, and the texts its report must hold.
struct PlantedFault {
    const char* name;
    std::string session;
    std::vector<const char*> report;
};

testing_server::Started serve(const std::string& session)
{
    return testing_server::startServer(VAKORU_ARENA_SERVER, session, [] { return true; });
}

void expectReported(const PlantedFault& fault)
{
    SCOPED_TRACE(fault.name);
    const testing_server::Started run = serve(fault.session);
    EXPECT_TRUE(run.status != 0 || run.signal != 0) << run.errors;
    for (const char* text : fault.report)
        EXPECT_NE(run.errors.find(text), std::string::npos) << text << " in\n" << run.errors;
}

TEST(PlantedFaults, ALeakIsReportedAtExit)
{
    const PlantedFault faults[] = {
        {"on the heap", "leakBlock\nquit\n", {"ERROR: LeakSanitizer: detected memory leaks"}},
        {"in the current model's arena", upload(lampModel) + "leakBlock\nquit\n", {"leak of 24 byte(s) at 0x"}},
        {"in a replaced model's arena", upload(lampModel) + "leakBlock\n" + upload(lampModel) + "quit\n",
         {"leak of 24 byte(s) at 0x"}},
        {"at the end of the input", upload(lampModel) + "leakBlock\n", {"leak of 24 byte(s) at 0x"}},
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
            expectReported({inArena ? "in the model's arena" : "on the heap", session, {form.report}});
        }
    }
}

TEST(PlantedFaults, AUseAfterFreeIsReportedAcrossArenaSwitches)
{
    const std::string freed = upload(lampModel) + "keepFreedBlock\n";
    const std::string touched = "touchFreedBlock\nquit\n";
    // The report names the arena's block as the sanitizer names the heap's.
    const char* const poisoned = "ERROR: AddressSanitizer: use-after-poison";
    const char* const named = " is located 0 bytes inside of 32-byte region [0x";
    const char* const state = "), a block of a memory arena, freed, made by operator new []\n";
    // Each check of the three trains frees some 1,100 blocks in arenas.
    const std::string fourChecks = [] {
        const std::string check = syntaxCheck(models::trainGate(3).document);
        return check + check + check + check;
    }();
    const PlantedFault faults[] = {
        {"on the heap", "keepFreedBlock\n" + touched, {"ERROR: AddressSanitizer: heap-use-after-free"}},
        {"across a syntaxCheck", freed + syntaxCheck(lampModel) + touched, {poisoned, named, state}},
        {"across an upload refused for an error", freed + upload(brokenLamp) + touched, {poisoned, named, state}},
        {"across an upload that replaces the model", freed + upload(lampModel) + touched, {poisoned, named, state}},
        {"across four syntaxChecks of a larger model", freed + fourChecks + touched, {poisoned, named, state}},
    };
    for (const PlantedFault& fault : faults)
        expectReported(fault);
}

// An aligned block on the heap (outside the arenas, or aligned beyond what
// they serve) is followed by poison up to the end of the C library's
// block, which its alignment rounds up.
TEST(PlantedFaults, AWritePastAnAlignedHeapBlockIsReported)
{
    const PlantedFault faults[] = {
        {"aligned to 64 outside the arenas", "writePastAligned\n64\nquit\n", {"use-after-poison"}},
        {"aligned to 4 KiB outside the arenas", "writePastAligned\n4096\nquit\n", {"use-after-poison"}},
        {"aligned to 64 KiB outside the arenas", "writePastAligned\n65536\nquit\n", {"use-after-poison"}},
        {"aligned to 64 KiB in a model's arena", upload(lampModel) + "writePastAligned\n65536\nquit\n",
         {"use-after-poison"}},
        {"aligned to 64 in a model's arena", upload(lampModel) + "writePastAligned\n64\nquit\n",
         {"use-after-poison", "is located 0 bytes to the right of 24-byte region",
          "a block of a memory arena, live, made by operator new aligned to 64\n"}},
    };
    for (const PlantedFault& fault : faults)
        expectReported(fault);
}

// A fatal error ends the server at once, without its exit functions: the
// model is dropped and the leak checks of the exit run before.
TEST(PlantedFaults, ALeakIsReportedAtAFatalError)
{
    const std::string checked = upload(lampModel) + "modelCheck\nE<> Lamp.On\n.\n";
    const PlantedFault faults[] = {
        {"on the heap", "leakBlock\nraiseFatalError\n", {"ERROR: LeakSanitizer: detected memory leaks"}},
        {"in the model's arena", checked + "leakBlock\nraiseFatalError\n",
         {"detected memory leaks in memory arenas: 24 byte(s) in 1 block(s)", "leak of 24 byte(s) at 0x"}},
    };
    for (const PlantedFault& fault : faults)
        expectReported(fault);
}

TEST(PlantedFaults, AFatalErrorAloneReportsNothing)
{
    for (const std::string& before : {std::string(), upload(lampModel) + "modelCheck\nE<> Lamp.On\n.\n"}) {
        const testing_server::Started run = serve(before + "raiseFatalError\nversion\n");
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.output.find("CAUGHT EXCEPTION: planted"), std::string::npos) << run.output;
        EXPECT_EQ(run.errors, "");
    }
}

} // namespace
