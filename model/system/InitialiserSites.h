#ifndef MODEL_INITIALISER_SITES_H
#define MODEL_INITIALISER_SITES_H

#include "base/Exceptions.h"
#include "base/Handle.h"
#include "model/code/Program.h"
#include "parser/parsed/position.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

class PublicState;

// Where the parts of a model's initialiser come from. The initialiser is
// straight code, one part after the other: the initialisation of each
// declared variable or constant with an initialiser (a template's once per
// process) and of each value parameter from its argument, each beginning
// with its LINE, the stack empty between parts. A part's origin is the
// model element whose text holds the initialiser or argument and the
// position there, so that a fault of the initialiser can be reported
// where it comes from.
class InitialiserSites {
public:
    struct Origin {
        std::string path;
        VEKT::position_t position;
    };

    // The initialiser runs from word `start` of `program`; forgets the
    // parts of any earlier one.
    void begin(base::Handle<Program> program, int start);
    // Its next part begins at word `start`, not before the last one's.
    void add(int start, const std::string& path, const VEKT::position_t& position);
    // Its HALT is at word `halt`: the last part ends there.
    void end(int halt);

    bool empty() const { return parts_.empty(); }

    // Runs the code before the first part and then the parts, one by one,
    // on `state` (made as the state the initialiser faulted on was); the
    // origin of the first part that fails with CannotEvaluateExpression,
    // or null when none fails. Runs a copy of the program, which it
    // leaves unchanged.
    const Origin* locate(PublicState& state) const;

private:
    struct Part {
        int start;
        int origin;
    };

    base::Handle<Program> program_;
    int start_ = 0;
    int halt_ = 0;
    std::vector<Part> parts_;
    std::vector<Origin> origins_;
    // The origins by path and position while the parts are added, so that
    // the parts of one declaration in many processes share theirs.
    std::map<std::tuple<std::string, int32_t, int32_t, int32_t, int32_t>, int> known_;
};

// A fault of a model's initialiser, with its message, at the origin of
// the part that raised it.
class InitialiserFault : public CannotEvaluateExpression {
public:
    InitialiserFault(const CannotEvaluateExpression& fault, InitialiserSites::Origin origin);

    const InitialiserSites::Origin& origin() const { return origin_; }

private:
    InitialiserSites::Origin origin_;
};

#endif
