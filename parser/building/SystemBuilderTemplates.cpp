/*
 * Handles templates, locations, edges, instantiations, the system line and the model's end.
 * Templates can nest: beginTemplate saves the outer template, scope and label base, and
 * endTemplate restores them. Edge labels are left on the fragment stack. setGuard, setSync and
 * setAssignment record their 1-based positions, and labelBase records the stack size before the
 * labels. addTransitionDecl reads the marked fragments, supplying true for a missing guard or
 * assignment. A location's invariant is its top fragment. After each location or edge, every
 * fragment above labelBase is dropped.
 */
#include "parser/building/SystemBuilder.h"

#include "parser/checking/TypeException.h"

#include <algorithm>
#include <functional>

namespace VEKT {

void SystemBuilder::beginTemplate(const char* name, int)
{
    closeOpenFunction();
    // A clash with a global name is recorded only; the template is still built.
    if (system->getGlobals().frame.indexOf(name) != -1)
        reportError("Identifier defined multiple times");
    // Saved so that the end of a nested template restores the outer one's template, scope and
    // label base.
    outerTemplates.push_back(OuterTemplate{currentTemplate, currentFrame, labelBase});
    template_t& templ = system->addTemplate(name, parameters);
    currentTemplate = &templ;
    currentFrame = templ.frame;
    parameters = frame_t::makeFrame();
    // Fragments already on the stack belong to no label of this template.
    pendingGuard = pendingSync = pendingAssignment = -1;
    labelBase = fragments.size();
}

void SystemBuilder::endTemplate()
{
    closeOpenFunction();
    pendingGuard = pendingSync = pendingAssignment = -1;
    if (currentTemplate == nullptr)
        return;
    // An end with nothing saved falls back to no template and the global scope.
    const OuterTemplate outer = outerTemplates.empty() ? OuterTemplate{nullptr, frame_t(), 0}
                                                       : outerTemplates.back();
    if (!outerTemplates.empty())
        outerTemplates.pop_back();
    currentTemplate = outer.templ;
    currentFrame = outer.templ != nullptr ? outer.frame : system->getGlobals().frame;
    labelBase = outer.labelBase;
}

bool SystemBuilder::findLocation(const char* name, symbol_t& location) const
{
    // A name that resolves to a location of an outer template in scope is refused: its frame is
    // not the current template's.
    return currentTemplate != nullptr && resolve(name, location)
        && location.getType().getBase() == type_t::locationType()
        && location.getFrame() == currentTemplate->frame;
}

int32_t SystemBuilder::pendingMark(int32_t mark) const
{
    // A mark left by a failed action may point past the current top of the stack.
    return fragments.holds(mark) ? mark : -1;
}

void SystemBuilder::dropPendingLabels()
{
    std::vector<int32_t> marks;
    for (int32_t mark : {pendingGuard, pendingSync, pendingAssignment}) {
        if (pendingMark(mark) != -1)
            marks.push_back(mark);
    }
    // Erasing from the highest position down keeps the lower marks valid. With marks 3 and 5,
    // erasing 5 first leaves 3 in place, while erasing 3 first would move fragment 5 to 4. unique
    // drops a mark shared by two labels.
    std::sort(marks.begin(), marks.end(), std::greater<int32_t>());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    for (int32_t mark : marks)
        fragments.erase(mark);
    pendingGuard = pendingSync = pendingAssignment = -1;
}

void SystemBuilder::dropUnclaimedLabels()
{
    dropPendingLabels();
    // Everything pushed since the last location or edge, claimed or not, is removed; the base then
    // starts afresh.
    if (fragments.size() > labelBase)
        fragments.pop(fragments.size() - labelBase);
    labelBase = fragments.size();
}

void SystemBuilder::addLocationDecl(const char* name, int hasInvariant)
{
    // Edge labels written inside a location belong to no edge and are
    // no invariant.
    dropPendingLabels();
    expression_t invariant;
    // Only the top fragment becomes the invariant. Earlier ones above labelBase are dropped with
    // the unclaimed labels.
    if (hasInvariant && !fragments.empty()) {
        invariant = fragments[0];
        fragments.pop(1);
    }
    dropUnclaimedLabels();
    if (currentTemplate != nullptr)
        currentTemplate->addLocation(name, invariant);
}

void SystemBuilder::markCommitted(const char* name)
{
    symbol_t location;
    if (!findLocation(name, location)) {
        reportError("Location expected here");
    } else if (location.getType().hasPrefix(type_t::URGENT)) {
        // Committed and urgent exclude each other: the second marking is refused and the first one
        // stays.
        reportError("States cannot be committed and urgent at the same time.");
    } else {
        location.setType(location.getType().setPrefix(true, type_t::COMMITTED));
    }
}

void SystemBuilder::markUrgent(const char* name)
{
    symbol_t location;
    if (!findLocation(name, location)) {
        reportError("Location expected here");
    } else if (location.getType().hasPrefix(type_t::COMMITTED)) {
        reportError("States cannot be committed and urgent at the same time.");
    } else {
        location.setType(location.getType().setPrefix(true, type_t::URGENT));
    }
}

void SystemBuilder::setInitialLocation(const char* name)
{
    symbol_t location;
    // Unlike the markings, an unknown initial location ends the action.
    if (!findLocation(name, location))
        throw TypeException("Location expected here");
    // findLocation succeeding guarantees that a template is current.
    currentTemplate->init = location;
}

void SystemBuilder::setGuard()
{
    pendingGuard = fragments.size();
}

void SystemBuilder::setSync(int direction)
{
    const expression_t channel = popFragment();
    // The mark is taken after the channel is popped, for the slot the sync will fill. With two
    // fragments, the pop leaves one, the mark is 2 and the sync lands at position 2.
    pendingSync = fragments.size() + 1;
    pushBuilt(expression_t::makeSync(position, channel, direction), {channel});
}

void SystemBuilder::setAssignment()
{
    pendingAssignment = fragments.size();
}

void SystemBuilder::addTransitionDecl(const char* sourceName, const char* targetName)
{
    symbol_t source;
    symbol_t target;
    if (!findLocation(sourceName, source)) {
        // The labels are dropped before throwing, so the next edge does not claim them.
        dropUnclaimedLabels();
        throw TypeException("No such location (source)");
    }
    if (!findLocation(targetName, target)) {
        dropUnclaimedLabels();
        throw TypeException("No such location (destination)");
    }
    // A missing assignment or guard becomes a pushed constant true, marked like a written one.
    if (pendingMark(pendingAssignment) == -1) {
        pushTrue();
        setAssignment();
    }
    if (pendingMark(pendingGuard) == -1) {
        pushTrue();
        setGuard();
    }
    transition_t& transition = currentTemplate->addTransition(source, target);
    // The marks are 1-based positions counted from the bottom, which stay valid because nothing
    // was popped since they were set.
    transition.guard = fragments.at(pendingGuard);
    transition.assignment = fragments.at(pendingAssignment);
    if (pendingMark(pendingSync) != -1)
        transition.sync = fragments.at(pendingSync);
    // This removes the labels just copied, together with anything else above labelBase.
    dropUnclaimedLabels();
}

void SystemBuilder::beginInstance(const char*, const char*) {}

void SystemBuilder::endInstance(const char* name, const char* templateName, int argumentCount)
{
    // A negative count is treated as zero.
    int32_t arguments = std::max(argumentCount, 0);
    symbol_t symbol;
    if (!resolve(templateName, symbol)) {
        // The arguments are popped before throwing, so the fragment stack stays balanced.
        fragments.pop(arguments);
        throw TypeException("Unknown identifier");
    }
    if (symbol.getType().getBase() != type_t::templateType() || symbol.getUserData() == nullptr) {
        fragments.pop(arguments);
        throw TypeException("Not a template: %s", templateName);
    }
    template_t* templ = static_cast<template_t*>(symbol.getUserData());
    const int32_t parameterCount = templ->parameters.empty() ? 0 : templ->parameters.getSize();
    if (arguments < parameterCount) {
        reportError("Too few arguments");
    } else if (arguments > parameterCount) {
        reportError("Too many arguments");
        // The extra arguments are the last written, which lie on top; too few arguments are all
        // kept, and the remaining parameters get no binding.
        fragments.pop(arguments - parameterCount);
        arguments = parameterCount;
    }
    instance_t& instance = system->addInstance(name, templ);
    // Arguments are popped last first, so the index counts down. With two arguments for three
    // parameters, parameters 1 and 0 are bound.
    for (int32_t index = arguments - 1; index >= 0; --index)
        instance.arguments[templ->parameters[index]] = popFragment();
}

void SystemBuilder::addSystemProcess(const char* name)
{
    symbol_t symbol;
    if (!resolve(name, symbol))
        throw TypeException("No such template: %s", name);
    system->addProcess(symbol);
}

void SystemBuilder::finishModel()
{
    // A function body left open by a failed parse is ended here.
    closeOpenFunction();
}

void SystemBuilder::setBeforeUpdate()
{
    // A missing expression leaves the system unchanged.
    if (fragments.empty())
        return;
    system->setBeforeUpdate(fragments[0]);
    fragments.pop(1);
}

void SystemBuilder::setAfterUpdate()
{
    if (fragments.empty())
        return;
    system->setAfterUpdate(fragments[0]);
    fragments.pop(1);
}

void SystemBuilder::beginPriorityOrder(const char*)
{
    // All three priority actions always throw.
    throw TypeException("Priority syntax disabled");
}

void SystemBuilder::addPrioritySame(const char*)
{
    throw TypeException("Priority syntax disabled");
}

void SystemBuilder::addPriorityLower(const char*)
{
    throw TypeException("Priority syntax disabled");
}

} // namespace VEKT
