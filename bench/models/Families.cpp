/*
 * Turns a family name and a size into a generated benchmark model, and lists the names it accepts.
 * generate tests the names in turn; the first match fills `model` and returns true.
 */
#include "bench/models/BenchmarkModels.h"

namespace models {

const std::vector<std::string>& families()
{
    // Built once on first call, so the returned reference stays valid. It holds eleven names, each
    // accepted by generate.
    static const std::vector<std::string> names = {"fischer", "fischer-broken", "train-gate", "csma-cd", "fddi",
                                                    "independent-clocks", "reset-and-wait", "ladder",
                                                    "ladder-committed", "fan", "fischer-template-clocks"};
    return names;
}

bool generate(const std::string& family, int size, BenchmarkModel& model)
{
    // "fischer-broken" differs only in waitBound 9 < k 10, which breaks mutual exclusion. Four
    // families also need size >= 1: generate("ladder", 0, m) falls through to the final else and
    // returns false with `m` untouched.
    if (family == "fischer")
        model = fischer(size, 10, 10);
    else if (family == "fischer-broken")
        model = fischer(size, 10, 9);
    else if (family == "train-gate")
        model = trainGate(size);
    else if (family == "csma-cd")
        model = csmaCd(size);
    else if (family == "fddi")
        model = fddi(size);
    else if (family == "independent-clocks")
        model = independentClocks(size);
    else if (family == "reset-and-wait" && size >= 1)
        model = resetAndWait(size);
    else if (family == "ladder" && size >= 1)
        model = ladder(size, false);
    else if (family == "ladder-committed" && size >= 1)
        model = ladder(size, true);
    else if (family == "fan" && size >= 1)
        model = fan(size);
    else if (family == "fischer-template-clocks")
        model = fischerTemplateClocks(size);
    else
        return false;
    return true;
}

} // namespace models
