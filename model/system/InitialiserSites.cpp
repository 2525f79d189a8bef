/*
 * Records where each part of the initialiser starts and which declaration it came from, then,
 * after a fault, replays a copy of the program part by part to find the part that raises
 * CannotEvaluateExpression. Parts from the same path and position share one origin through a map
 * that lives only between begin and end.
 */
#include "model/system/InitialiserSites.h"

#include <utility>

void InitialiserSites::begin(base::Handle<Program> program, int start)
{
    program_ = std::move(program);
    start_ = start;
    halt_ = start;
    parts_.clear();
    origins_.clear();
    known_.clear();
}

void InitialiserSites::add(int start, const std::string& path, const VEKT::position_t& position)
{
    const auto key = std::make_tuple(path, position.first_line, position.first_column, position.last_line,
                                     position.last_column);
    auto found = known_.find(key);
    if (found == known_.end()) {
        // The map value is the origin's position in origins_, which each part stores.
        found = known_.emplace(key, int(origins_.size())).first;
        origins_.push_back({path, position});
    }
    parts_.push_back({start, found->second});
}

void InitialiserSites::end(int halt)
{
    halt_ = halt;
    known_.clear();
}

const InitialiserSites::Origin* InitialiserSites::locate(PublicState& state) const
{
    if (!program_ || parts_.empty())
        return nullptr;
    // Each run ends at a HALT written over the first word of the next part.
    Program copy(*program_);
    auto runUpTo = [&](int from, int stop) {
        int32_t* const word = copy.at(stop);
        const int32_t saved = *word;
        *word = opcode::HALT;
        try {
            copy.run(state, from);
        } catch (...) {
            *word = saved;
            throw;
        }
        *word = saved;
    };
    try {
        // A fault in the code before the first part belongs to no part, so it yields null.
        runUpTo(start_, parts_.front().start);
    } catch (const CannotEvaluateExpression&) {
        return nullptr;
    }
    for (size_t i = 0; i < parts_.size(); ++i) {
        // The last part runs up to the initialiser's HALT.
        const int stop = i + 1 < parts_.size() ? parts_[i + 1].start : halt_;
        try {
            runUpTo(parts_[i].start, stop);
        } catch (const CannotEvaluateExpression&) {
            return &origins_[size_t(parts_[i].origin)];
        }
    }
    return nullptr;
}

InitialiserFault::InitialiserFault(const CannotEvaluateExpression& fault, InitialiserSites::Origin origin)
    : CannotEvaluateExpression("%s", fault.what()), origin_(std::move(origin))
{
}
