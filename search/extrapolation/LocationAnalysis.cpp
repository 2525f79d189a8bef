/*
 * Gathers the clock constants each location and each outgoing edge compare against by letting a
 * fresh NormalisationInfo visit it. Edge constants are recorded under the edge's source location,
 * so one id is reported once for the location and once per outgoing edge; record must merge them.
 */
#include "search/extrapolation/LocationAnalysis.h"

#include "model/system/ControlState.h"

namespace extrapolation {

void collectLocalConstants(System& system, const std::function<void(int, const NormalisationInfo&)>& record)
{
    for (const ProcessHandle& process : system.getProcesses()) {
        if (!process)
            continue;
        for (int l = 0; l < process->getLocationCount(); ++l) {
            ControlState* location = process->getLocation(l);
            NormalisationInfo info;
            location->accept(info);
            record(location->getId(), info);
        }
        for (const TransitionHandle& edge : process->getTransitions()) {
            NormalisationInfo info;
            edge->accept(info);
            record(edge->getSource()->getId(), info);
        }
    }
}

} // namespace extrapolation
