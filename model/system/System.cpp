/*
 * Owns the processes and the memory for global states, and answers questions about a state. States
 * are carved from growing aligned chunks at offsets fixed by layout, handed out by newState (free
 * list first) and built by constructState. releaseFreeChunks returns the chunks whose carved
 * blocks are all back on the free list. The queries read a state's locations, variables and zone.
 * computeRegion runs edges against a RegionRecorder and applies the recorded resets and
 * constraints to a zone without changing the state.
 */
#include "model/system/System.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/code/Expressions.h"
#include "model/state/GlobalState.h"
#include "model/system/IncrementMeta.h"
#include "model/state/Region.h"
#include "model/system/RegionRecorder.h"
#include "model/system/Transition.h"
#include "model/tables/VariableInfo.h"
#include "model/state/VariableVector.h"
#include "model/tables/Verbose.h"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <new>

namespace {

// Chunks grow from a few blocks to about this size, then stay there.
constexpr size_t chunkBytesLimit = size_t(1) << 20;

// The smallest multiple of unit that is not below value, e.g. roundUp(44, 16) = 48; unit must be
// nonzero.
constexpr size_t roundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

// The first expression goes into an empty slot as it is; each later one is joined after the
// existing chain in a new CommaExpression.
void chain(ExpressionHandle& slot, ExpressionHandle expression)
{
    if (slot)
        slot = new CommaExpression(slot, std::move(expression));
    else
        slot = std::move(expression);
}

// Only prints in verbose mode; the caller still decides the outcome, so otherwise the failure
// leaves no trace.
void reportFailure(const char* what, const CannotEvaluateExpression& failure)
{
    if (isVerbose())
        std::cerr << what << failure.what() << "\n";
}

// Marks a zone empty the way region::intersect does.
void markEmpty(Region* zone) { zone->bounds()[0] = DBM_ZERO_STRICT; }

} // namespace

// processCount_ keeps the given count, while the process table is clamped to at least zero slots;
// setProcess must fill each slot.
System::System(int processCount, int locationCount)
    : processCount_(processCount), processes_(size_t(std::max(processCount, 0))), locations_(locationCount)
{
}

System::~System()
{
    for (const Chunk& chunk : chunks_)
        ::operator delete(chunk.begin, std::align_val_t(stateAlignment));
}

// Recomputed from the tables' current sizes on every call, so growing VariableInfo, or ClockInfo
// after states exist, changes the block size under them.
System::Layout System::layout() const
{
    Layout l;
    l.integers = uint32_t(VariableInfo::integers().size());
    l.metas = uint32_t(VariableInfo::metas().size());
    l.dimension = uint32_t(ClockInfo::size());
    assert(l.dimension <= region::maxDimension);
    constexpr size_t word = sizeof(uint32_t);
    l.integersOffset = sizeof(GlobalState) + size_t(processCount_) * word;
    l.metasOffset = l.integersOffset + VariableVector::words(l.integers) * word;
    // E.g. if stateAlignment were 16 and zoneStart 40, zoneOffset is roundUp(44, 16) - 4 = 44, so
    // the bounds start at 48.
    size_t zoneStart = l.metasOffset + VariableVector::words(l.metas) * word;
    // The bounds follow the dimension word on an alignment boundary.
    l.zoneOffset = roundUp(zoneStart + word, stateAlignment) - word;
    l.bytes = roundUp(l.zoneOffset + region::words(l.dimension) * word, stateAlignment);
    return l;
}

uint32_t System::getStateSize() const { return uint32_t(layout().bytes / sizeof(uint32_t)); }

size_t System::getStateBytes() const { return layout().bytes; }

// A null block yields null. Otherwise both vectors and the zone are built at their layout offsets,
// then the GlobalState is placed at the block's start.
GlobalState* System::constructState(void* block)
{
    if (!block)
        return nullptr;
    Layout l = layout();
    auto* base = static_cast<char*>(block);
    VariableVector* integers = VariableVector::construct(l.integers, base + l.integersOffset);
    VariableVector* metas = VariableVector::construct(l.metas, base + l.metasOffset);
    Region* zone = region::construct(l.dimension, false, base + l.zoneOffset);
    return new (block) GlobalState(this, processCount_, integers, metas, zone);
}

GlobalState* System::newState()
{
    // A reused state keeps whatever its last use left in it; newInitialState overwrites its
    // locations, zone and variables.
    if (!freeStates_.empty()) {
        GlobalState* state = freeStates_.back();
        freeStates_.pop_back();
        return state;
    }
    return constructState(freshBlock(layout().bytes));
}

void* System::freshBlock(size_t bytes)
{
    // Also true on the first call and after freeChunks drops the current chunk, because both
    // pointers are then null.
    if (size_t(chunkEnd_ - chunkNext_) < bytes) {
        // Large states get chunks of one block: a pool never holds more
        // than a chunk's worth of blocks it has not handed out.
        size_t blocks = std::max<size_t>(1, std::min(nextChunkBlocks_, chunkBytesLimit / bytes));
        // Room for every block on the free list at once, so that release
        // never allocates.
        size_t needed = blocksMade_ + blocks;
        if (freeStates_.capacity() < needed)
            freeStates_.reserve(std::max(needed, 2 * freeStates_.capacity()));
        // Reserving first means the push_back below cannot throw once the chunk has been
        // allocated, which would otherwise leak it.
        chunks_.reserve(chunks_.size() + 1);
        auto* chunk = static_cast<char*>(::operator new(blocks * bytes, std::align_val_t(stateAlignment)));
        chunks_.push_back({chunk, blocks, 0});
        chunkNext_ = chunk;
        chunkEnd_ = chunk + blocks * bytes;
        if (blocks * bytes < chunkBytesLimit)
            nextChunkBlocks_ = blocks * 2;
    }
    void* block = chunkNext_;
    chunkNext_ += bytes;
    ++blocksMade_;
    return block;
}

// Needs chunks_ sorted by begin, with block inside some chunk: upper_bound finds the first chunk
// starting after block, and the chunk before it holds it.
System::Chunk& System::chunkOf(const void* block)
{
    auto after = std::upper_bound(chunks_.begin(), chunks_.end(), static_cast<const char*>(block),
                                  [](const char* address, const Chunk& chunk) { return address < chunk.begin; });
    return *(after - 1);
}

bool System::releaseFreeChunks() noexcept
{
    const bool freed = freeChunks();
    shrinkLists();
    return freed;
}

bool System::freeChunks() noexcept
{
    if (freeStates_.empty())
        return false;
    const size_t bytes = layout().bytes;
    // The newest chunk, while blocks are carved from it, has handed out
    // only those before chunkNext_.
    const char* const current = chunkNext_ ? chunks_.back().begin : nullptr;
    // Sorting lets chunkOf search by address, but it moves the current chunk off the back; the
    // rotate below puts it back.
    std::sort(chunks_.begin(), chunks_.end(), [](const Chunk& a, const Chunk& b) { return a.begin < b.begin; });
    for (Chunk& chunk : chunks_)
        chunk.free = 0;
    for (GlobalState* state : freeStates_)
        ++chunkOf(state).free;
    // The blocks handed out so far: all of them for a finished chunk, fewer for the current one,
    // e.g. 3 of 8 when chunkNext_ sits three blocks in.
    auto made = [&](const Chunk& chunk) {
        return chunk.begin == current ? size_t(chunkNext_ - chunk.begin) / bytes : chunk.blocks;
    };
    auto unused = [&](const Chunk& chunk) { return chunk.free == made(chunk); };
    // Free states in chunks about to go leave the list first, while chunkOf can still find those
    // chunks by begin.
    std::erase_if(freeStates_, [&](GlobalState* state) { return unused(chunkOf(state)); });
    bool keepsCurrent = false;
    for (Chunk& chunk : chunks_) {
        if (!unused(chunk)) {
            keepsCurrent = keepsCurrent || chunk.begin == current;
            continue;
        }
        // Lowering blocksMade_ keeps the free list's reserved room matched to the blocks that can
        // still come back.
        blocksMade_ -= made(chunk);
        ::operator delete(chunk.begin, std::align_val_t(stateAlignment));
        chunk.begin = nullptr;
    }
    const bool freed = std::erase_if(chunks_, [](const Chunk& chunk) { return chunk.begin == nullptr; }) > 0;
    if (keepsCurrent) {
        // Blocks are carved from the newest chunk.
        auto newest = std::find_if(chunks_.begin(), chunks_.end(), [&](const Chunk& c) { return c.begin == current; });
        std::rotate(newest, newest + 1, chunks_.end());
    } else {
        // With the current chunk freed, both pointers become null, so the next freshBlock
        // allocates a new chunk.
        chunkNext_ = chunkEnd_ = nullptr;
    }
    return freed;
}

void System::shrinkLists() noexcept
{
    if (freeStates_.capacity() == blocksMade_ && chunks_.capacity() == chunks_.size())
        return;
    // Smaller lists where memory allows; the larger ones stay otherwise.
    try {
        // Replacements are built first and swapped in only at the end, so a failed allocation
        // leaves the old lists intact; reserving blocksMade_ keeps room for every block to return.
        std::vector<GlobalState*> states;
        states.reserve(blocksMade_);
        states.assign(freeStates_.begin(), freeStates_.end());
        std::vector<Chunk> chunks(chunks_.begin(), chunks_.end());
        freeStates_.swap(states);
        chunks_.swap(chunks);
    } catch (const std::bad_alloc&) {
    }
}

// --- Set-up -------------------------------------------------------------------

void System::setProcess(int i, ProcessHandle process)
{
    processes_[size_t(i)] = std::move(process);
    processes_[size_t(i)]->setIndex(i);
}

void System::addBeforeUpdate(ExpressionHandle expression) { chain(beforeUpdate_, std::move(expression)); }

void System::addAfterUpdate(ExpressionHandle expression) { chain(afterUpdate_, std::move(expression)); }

// A second call finds #depth and adds neither the variable nor a second IncrementMeta; growing the
// meta table changes layout, so this belongs before any state is made.
void System::addDepthCounter()
{
    VariableInfo& metas = VariableInfo::metas();
    if (metas.findVariable("#depth") >= 0)
        return;
    int index = metas.addVariable("#depth", 0, 2147483647, 0);
    addAfterUpdate(new IncrementMeta(index));
}

void System::analyseProcesses()
{
    for (const ProcessHandle& process : processes_)
        process->analyse();
}

void System::accept(ModelVisitor& visitor)
{
    for (const ProcessHandle& process : processes_)
        process->accept(visitor);
    visitor.visitSystem(this);
}

// --- States -------------------------------------------------------------------

GlobalState* System::newInitialState()
{
    GlobalState* state = newState();
    for (int p = 0; p < processCount_; ++p)
        state->setLocation(p, processes_[size_t(p)]->getInitialLocation());
    region::initZero(state->getZone());
    state->getIntegers()->setInitialValues(VariableInfo::integers());
    state->getMetas()->setInitialValues(VariableInfo::metas());
    return state;
}

GlobalState* System::getInitialState()
{
    GlobalState* state = newInitialState();
    if (!initialiser_)
        return state;
    try {
        initialiser_->evaluate(*state);
    } catch (const CannotEvaluateExpression& fault) {
        // An exception thrown inside this handler leaves the function and is not caught by the
        // catch (...) below, so state is released only once.
        state->release();
        if (initialiserSites_.empty())
            throw;
        // Runs the initialiser again, part by part, to find where.
        GlobalState* again = newInitialState();
        const InitialiserSites::Origin* origin = nullptr;
        try {
            origin = initialiserSites_.locate(*again);
        } catch (...) {
            again->release();
            throw;
        }
        again->release();
        // With an origin the fault is rethrown as an InitialiserFault carrying it; without one the
        // original exception propagates.
        if (origin)
            throw InitialiserFault(fault, *origin);
        throw;
    } catch (...) {
        state->release();
        throw;
    }
    return state;
}

// --- Facts about a state ------------------------------------------------------

bool System::isUrgent(const GlobalState* state) const
{
    for (int p = 0; p < processCount_; ++p)
        if (state->getLocation(p)->isUrgent())
            return true;
    return false;
}

int System::countCommitted(const GlobalState* state) const
{
    int count = 0;
    for (int p = 0; p < processCount_; ++p)
        count += state->getLocation(p)->isCommitted() ? 1 : 0;
    return count;
}

bool System::hasEnabledUrgentSync(GlobalState* state)
{
    if (ChannelInfo::urgentCount() == 0)
        return false;

    urgentProcesses_.clear();
    for (int p = 0; p < processCount_; ++p) {
        const ControlState* location = state->getLocation(p);
        // One urgent broadcast sender whose data guard holds is enough; no partner is looked for.
        for (const Transition* sender : location->getUrgentBroadcastSenders())
            if (sender->evaluateDataGuard(*state))
                return true;
        if (location->getUrgentSyncs().any())
            urgentProcesses_.push_back(p);
    }

    // Each unordered pair is tried once, with a before b; the match test w == -v is symmetric, so
    // a's edges against b's covers both directions.
    for (size_t a = 0; a < urgentProcesses_.size(); ++a) {
        const ControlState* la = state->getLocation(urgentProcesses_[a]);
        for (size_t b = a + 1; b < urgentProcesses_.size(); ++b) {
            const ControlState* lb = state->getLocation(urgentProcesses_[b]);
            // A quick filter: the pair is skipped unless one location receives on a channel that
            // the other sends on.
            if (!la->getUrgentSyncs().canSynchronise(lb->getUrgentSyncs()))
                continue;
            for (const Transition* r : la->getUrgentEdges()) {
                // If any evaluation in r's turn throws, the rest of r's partners are skipped and
                // the next r is tried.
                try {
                    int v = r->evaluateSynchronisation(*state);
                    if (!r->evaluateDataGuard(*state))
                        continue;
                    for (const Transition* s : lb->getUrgentEdges()) {
                        int w = s->evaluateSynchronisation(*state);
                        // Partners match when one value is the other's negation, e.g. v = 3 and w
                        // = -3; widening to int64_t keeps -v defined when v is INT_MIN.
                        if (int64_t(w) == -int64_t(v) && s->evaluateDataGuard(*state))
                            return true;
                    }
                } catch (const CannotEvaluateExpression& failure) {
                    reportFailure("Cannot evaluate synchronisation: ", failure);
                }
            }
        }
    }
    return false;
}

bool System::applyInvariants(GlobalState* state) const
{
    // A trivial invariant is skipped, and one that cannot be evaluated counts as violated.
    for (int p = 0; p < processCount_; ++p) {
        const ControlState* location = state->getLocation(p);
        if (location->hasTrivialInvariant())
            continue;
        try {
            if (!location->getInvariant()->evaluate(*state))
                return false;
        } catch (const CannotEvaluateExpression& failure) {
            reportFailure("Cannot evaluate invariant: ", failure);
            return false;
        }
    }
    return true;
}

// edges is a null-terminated array, and a null or empty array is not transient. Otherwise the
// result is true only when no edge's process sits, in state, at a location its process marks.
bool System::isTransient(const Transition* const* edges, const GlobalState* state) const
{
    if (!edges || !*edges)
        return false;
    for (; *edges; ++edges) {
        const Transition* edge = *edges;
        if (edge->getProcess()->isMarked(state->getLocation(edge->getProcessIndex())->getNumber()))
            return false;
    }
    return true;
}

bool System::computeRegion(GlobalState* state, const Transition* const* edges, Region* zone) const
{
    // Integer and meta effects land on the recorder's copies, so state stays as it was; every
    // guard is recorded before any assignment runs.
    RegionRecorder recorder(*state);
    if (edges && *edges) {
        for (const Transition* const* edge = edges; *edge; ++edge)
            (*edge)->applyGuard(recorder);
        for (const Transition* const* edge = edges; *edge; ++edge)
            (*edge)->applyAssignment(recorder);
    }

    const std::vector<RegionRecorder::Reset>& resets = recorder.getResets();
    // Resets are undone newest first: the clock is pinned to its reset value, emptying the zone if
    // that fails, and then freed of all bounds.
    for (auto reset = resets.rbegin(); reset != resets.rend(); ++reset) {
        if (!region::constrainEqual(zone, uint32_t(reset->clock), reset->value)) {
            markEmpty(zone);
            // Emptiness is reported through the zone, never through the result; true is returned
            // on every path.
            return true;
        }
        dbm_free_clock(zone->bounds(), zone->dimension(), uint32_t(reset->clock));
    }

    const std::vector<dbm_constraint_t>& constraints = recorder.getConstraints();
    // Guard constraints are applied after all resets are undone; one constraint goes to
    // dbm_constrain_one, any other count to dbm_constrain_list.
    bool nonEmpty = constraints.size() == 1
        ? dbm_constrain_one(zone->bounds(), zone->dimension(), uint32_t(constraints[0].i),
                            uint32_t(constraints[0].j), constraints[0].raw)
        : dbm_constrain_list(zone->bounds(), zone->dimension(), constraints.data(), constraints.size());
    if (!nonEmpty)
        markEmpty(zone);
    return true;
}

// --- Text ---------------------------------------------------------------------

void System::printLocations(const GlobalState* state, std::ostream& out) const
{
    // Prints one line: "( ", then process.location for each process with a trailing space, then
    // ")".
    out << "( ";
    for (int p = 0; p < processCount_; ++p)
        out << processes_[size_t(p)]->getName() << "." << state->getLocation(p)->getName() << " ";
    out << ")\n";
}

void System::printState(const GlobalState* state, std::ostream& out) const
{
    out << "\n";
    printLocations(state, out);
    region::printConstraints(state->getZone(), out);
    out << " ";
    state->getIntegers()->print(VariableInfo::integers(), out);
    out << " ";
    state->getMetas()->print(VariableInfo::metas(), out);
    out << "\n";
}

void System::print(std::ostream& out) const
{
    out << "The system has " << processCount_ << " processes.\n\n";
    for (const ProcessHandle& process : processes_)
        process->print(out);
}
