/*
 * Chains two traces so that stepping runs through the first, then the second. current_ points at
 * the active one and is empty once both are done.
 */
#include "search/trace/Trace.h"

#include <utility>

ConcatTrace::ConcatTrace(TraceHandle first, TraceHandle second)
    : first_(std::move(first)), second_(std::move(second)), current_(first_)
{
}

void ConcatTrace::first()
{
    first_->first();
    second_->first();
    current_ = first_;
}

void ConcatTrace::next()
{
    if (!current_)
        return;
    current_->next();
    if (current_->atEnd())
        current_ = current_ == first_ ? second_ : TraceHandle();
}

int ConcatTrace::length() { return first_->length() + second_->length(); }

const Transition* const* ConcatTrace::current() { return current_ ? current_->current() : nullptr; }

bool ConcatTrace::atEnd() { return !current_; }

TraceHandle concatenate(const TraceHandle& first, const TraceHandle& second)
{
    // An empty side is dropped, so the other handle is returned as it is instead of being wrapped.
    if (first->length() == 0)
        return second;
    if (second->length() == 0)
        return first;
    return new ConcatTrace(first, second);
}
