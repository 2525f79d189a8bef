/*
 * Builds and copies a location, keeps its invariant with a flag for skipping trivial ones, resets
 * the channel sets and urgent edge lists before they are refilled, and prints the invariant text.
 */
#include "model/system/ControlState.h"

#include "model/tables/ChannelInfo.h"
#include "model/property/TCTLExpressions.h"

ControlState::ControlState(int id, Process* process, int number, std::string name, bool committed, bool urgent)
    : process_(process), id_(id), number_(number), committed_(committed), urgent_(urgent),
      name_(std::move(name))
{
}

// Member initialisers leave the sets, lists and handles empty; operator= then copies only the
// plain fields.
ControlState::ControlState(const ControlState& other) : ModelElement(other) { *this = other; }

ControlState& ControlState::operator=(const ControlState& other)
{
    number_ = other.number_;
    committed_ = other.committed_;
    urgent_ = other.urgent_;
    name_ = other.name_;
    invariantText_ = other.invariantText_;
    id_ = other.id_;
    process_ = other.process_;
    return *this;
}

void ControlState::setInvariant(TCTLExpressionHandle invariant, std::string text)
{
    invariant_ = std::move(invariant);
    invariantText_ = std::move(text);
    auto* adaptor = dynamic_cast<const TCTLExpressionAdaptor*>(invariant_.get());
    // Trivial when unset or an adaptor whose isConstantTrue holds; any other expression kind is
    // never trivial.
    trivialInvariant_ = !invariant_ || (adaptor && adaptor->isConstantTrue());
}

void ControlState::resizeChannelSets()
{
    syncs_ = SyncBitSet(ChannelInfo::size());
    urgentSyncs_ = SyncBitSet(ChannelInfo::size());
}

void ControlState::clearUrgentEdges()
{
    urgentEdges_.clear();
    urgentBroadcastSenders_.clear();
}

void ControlState::printInvariant(std::ostream& out) const { out << "{ " << invariantText_ << "}\n"; }

void ControlState::accept(ModelVisitor& visitor) { visitor.visitControlState(this); }
