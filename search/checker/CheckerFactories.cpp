/*
 * Builds the state stores that the search stages ask for, using settings copied in beforehand.
 * setFactoryOptions, and setCurrentSystem when sweep-line lists are wanted, must run before any
 * factory is called, because the factories take no arguments and read the file-level settings and
 * system. createPassedWaitingList maps the order and the representation to a bit-state, sweep-line
 * or simple list. createPassedList chooses by representation alone. Every store except the
 * bit-state waiting list gets its REDUCE property set. containsDeadlock searches a parsed
 * expression tree.
 */
#include "search/checker/CheckerFactories.h"

#include "base/Exceptions.h"
#include "parser/parsed/expression_kinds.h"
#include "search/OptionKeys.h"
#include "search/storage/PassedListFactories.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/storage/SweepLinePassedWaitingListFactories.h"

namespace {

Options settings;
base::Handle<System> currentSystem;

// Asks a zone set for minimal form (representation 1).
template <class List>
List* reduceFor(List* list, int representation)
{
    // Only representation 1 asks for reduction; every other representation sets REDUCE to false
    // explicitly.
    bool reduce = representation == 1;
    list->setProperty(option::REDUCE, &reduce);
    return list;
}

} // namespace

void setFactoryOptions(const Options& options) { settings = options; }

void setCurrentSystem(base::Handle<System> system) { currentSystem = std::move(system); }

PassedWaitingList* createPassedWaitingList()
{
    const int representation = settings.representation;
    // The checks run in a fixed order. For example, representation 5 throws "Representation not
    // supported" whatever the order. Representation -1 with order 7 throws "Order not supported",
    // because a negative representation is tested only after the order.
    if (representation >= 4)
        throw Bug("Representation not supported");
    int order;
    // Orders 1 and 2 both become order 1 for the list.
    switch (settings.order) {
    case 0:
        order = 0;
        break;
    case 1:
    case 2:
        order = 1;
        break;
    default:
        throw Bug("Order not supported");
    }
    if (representation < 0)
        throw Bug("Representation not supported");
    if (representation == 2)
        return createBitStateHashingPassedWaitingList(order);
    // Kind 1 selects convex hulls (representation 3); kind 0 selects zones (representation 0 or
    // 1).
    const int kind = representation == 3 ? 1 : 0;
    PassedWaitingList* list;
    if (settings.sweepLine) {
        // When no system has been set, the sweep-line list receives this empty vector of progress
        // measures.
        static const std::vector<System::ProgressMeasure> none;
        list = createSweepLinePassedWaitingList(order, kind,
                                                currentSystem ? currentSystem->getProgressMeasures() : none);
    } else {
        list = createSimplePassedWaitingList(order, kind);
    }
    return reduceFor(list, representation);
}

PassedList* createPassedList()
{
    switch (settings.representation) {
    case 0:
    case 1:
        // The actual representation is passed on, so 0 gives an unreduced zone list and 1 a
        // reduced one.
        return reduceFor(createDBMPassedList(), settings.representation);
    case 2:
        return reduceFor(createBitStatePassedList(), 2);
    case 3:
        return reduceFor(createConvexHullPassedList(), 3);
    default:
        throw Bug("Representation not supported");
    }
}

bool containsDeadlock(const VEKT::expression_t& expression)
{
    // An empty expression is tested first, before getKind is called on it.
    if (expression.empty())
        return false;
    if (expression.getKind() == VEKT::kind::DEADLOCK)
        return true;
    for (int32_t i = 0; i < expression.getSize(); ++i)
        if (containsDeadlock(expression[i]))
            return true;
    return false;
}
