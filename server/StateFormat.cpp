/*
 * Converts between the protocol's state block and a GlobalState. readState clones the discrete
 * part of a default state, then fills locations, zone and integer values in that order. Each
 * section is checked against the owning System and closed by a "." line. skipState follows the
 * same line pattern without a model, and writeState hands the output to the state's own writer.
 * When a ProtocolError is raised partway, the PooledState holder sends the half-filled state back
 * to its pool as the exception leaves readState.
 */
#include "server/StateFormat.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "model/state/GlobalState.h"
#include "model/system/Process.h"
#include "model/state/Region.h"
#include "model/system/System.h"
#include "server/PooledState.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"

#include <cstdint>
#include <new>

namespace {

ArgumentLine readArgument(std::istream& request)
{
    ArgumentLine line;
    readLine(request, line);
    return line;
}

// A missing or empty line holds no digit and so raises "Bad integer value".
int readNumber(std::istream& request) { return readInt(readArgument(request).text); }

void expectFullStop(std::istream& request, const char* message)
{
    if (!readArgument(request).isFullStop())
        throw ProtocolError("%s", message);
}

void readLocations(std::istream& request, GlobalState& state)
{
    const System& system = *state.getOwner();
    for (int p = 0; p < state.getProcessCount(); ++p) {
        const Process& process = *system.getProcess(p);
        int number = readNumber(request);
        if (number < 0)
            throw ProtocolError("Bad control state");
        if (number >= process.getLocationCount())
            throw ProtocolError("State inconsistent with current system");
        state.setLocation(p, process.getLocation(number));
    }
    expectFullStop(request, "No terminating . after control state");
}

uint32_t readClockIndex(const char* line, uint32_t dim)
{
    int index = readInt(line);
    if (index < 0)
        throw ProtocolError("Bad constraint");
    // Index 0 is the reference clock: with dim 3, indices 0, 1 and 2 pass and 3 is rejected.
    if (uint32_t(index) >= dim)
        throw ProtocolError("State inconsistent with current system");
    return uint32_t(index);
}

// The raw bound of a sent w, within the zone library's range: at or beyond
// the infinite bound it is no bound; x_i - x_i and x_0 - x_i are at most 0,
// so that no clock goes below 0.
dbm_bound_t rawBound(int w, uint32_t i, uint32_t j)
{
    // XOR with 1 undoes the bit-0 flip that the protocol applies, and saturation clamps values at
    // or beyond the infinite bound.
    dbm_bound_t raw = dbm_bound_saturate(int64_t(w) ^ 1);
    if ((i == j || i == 0) && raw > DBM_ZERO_WEAK)
        raw = DBM_ZERO_WEAK;
    return raw;
}

// Reads the constraint groups into the zone; true when the closed zone is
// not empty.
bool readZone(std::istream& request, Region& zone)
{
    const uint32_t dim = zone.dimension();
    // Entries that no constraint names keep the bound given by dbm_init; a pair sent twice keeps
    // its last value, because each one is a plain assignment.
    dbm_init(zone.bounds(), dim);
    for (;;) {
        ArgumentLine line = readArgument(request);
        if (line.isFullStop())
            break;
        uint32_t i = readClockIndex(line.text, dim);
        uint32_t j = readClockIndex(readArgument(request).text, dim);
        zone.bound(i, j) = rawBound(readNumber(request), i, j);
        expectFullStop(request, "No terminating . after constraint");
    }
    // dbm_close tightens every bound and returns false when the constraints contradict each other,
    // for example x_1 - x_0 "< 0" against the initial x_0 - x_1 "<= 0".
    if (dbm_close(zone.bounds(), dim))
        return true;
    dbm_init(zone.bounds(), dim);
    zone.bound(0, 0) = DBM_ZERO_STRICT;
    return false;
}

void readIntegers(std::istream& request, GlobalState& state)
{
    VariableVector& integers = *state.getIntegers();
    for (uint32_t k = 0; k < integers.size(); ++k)
        integers.values()[k] = readNumber(request);
    expectFullStop(request, "No terminating . after integer assignment");
}

} // namespace

ReceivedState readState(std::istream& request, const GlobalState& defaults)
{
    PooledState state;
    try {
        // Only the clone is guarded: no part of the block has been read yet, so skipState consumes
        // all of it before rethrowing; later failures leave the rest unread.
        state.reset(defaults.cloneDiscrete());
    } catch (const std::bad_alloc&) {
        skipState(request);
        throw;
    }
    readLocations(request, *state);
    bool nonEmpty = readZone(request, *state->getZone());
    readIntegers(request, *state);
    return {state.release(), !nonEmpty};
}

void skipState(std::istream& request)
{
    skipToFullStop(request);
    ArgumentLine line;
    // The first line of each constraint group is read here and its other three are skipped; a "."
    // in that position ends the zone section.
    while (readLine(request, line) && !line.isFullStop())
        skipLines(request, 3);
    skipToFullStop(request);
}

void writeState(std::ostream& answer, const GlobalState& state, int zoneFormat)
{
    // The format is checked before any output, so an invalid one writes nothing to the answer.
    if (zoneFormat != 0 && zoneFormat != 1)
        throw Bug("Invalid zone format");
    state.write(answer, zoneFormat == 1);
}
