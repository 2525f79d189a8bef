/*
 * Implements expression trees as handles to shared, reference-counted nodes. Each creator sizes a
 * node's sub-expression slots from its kind and value, copies in the operands and records the
 * depth, so getDepth never walks the tree. getSymbol and refersTo follow only the operand that
 * names a place, while readsAnyOf, writesAnyOf and collectWrites visit every sub-expression. Calls
 * are resolved through the callee symbol's user data, the function record that
 * declarations_t::addFunction attaches.
 */
#include "parser/parsed/expression.h"

#include "parser/parsed/declarations.h"

#include <ostream>

namespace VEKT {

struct expression_t::Node : base::Object {
    position_t position;
    int32_t kind;
    int32_t value = 0;
    symbol_t symbol;
    type_t type;
    // Sized once in the constructor; creators fill slots but never resize, so an unset slot stays
    // an empty handle.
    std::vector<expression_t> subs;
    // Creation order; orders expressions the same way on every run.
    uint64_t serial;
    // Nodes on the longest path down to a leaf; set once the
    // sub-expressions are in place.
    int32_t depth = 1;
    // The next node of the chain being freed; empty outside ~Node.
    expression_t nextDying;

    // Members initialise in declaration order, so subs is sized after kind and value are set, and
    // the serial is drawn last.
    Node(int32_t nodeKind, const position_t& nodePosition, int32_t nodeValue)
        : position(nodePosition), kind(nodeKind), value(nodeValue),
          subs(static_cast<size_t>(kind::subExpressionCount(nodeKind, nodeValue))),
          serial(nextSerial())
    {
    }

    // Frees the nodes that die with this one one after another rather than
    // by recursion, so that no tree is too deep to destroy, and without
    // allocating: a sub-expression whose last handle is this node's is
    // chained through nextDying and gives up its own sub-expressions before
    // it goes. Shared ones only lose a reference.
    ~Node() override
    {
        expression_t dying;
        giveUpSubs(dying);
        // Each pass holds the chain's head as its last handle and unlinks the rest before
        // giveUpSubs overwrites nextDying. The head dies at the end of the pass, and its own ~Node
        // finds every slot already empty, so nesting never exceeds one level.
        while (!dying.empty()) {
            expression_t node = std::move(dying);
            dying = std::move(node.node_->nextDying);
            node.node_->giveUpSubs(dying);
        }
    }

    // Example: with sub A held only here and sub B also held elsewhere, A is pushed onto the front
    // of the chain while B just loses one reference and survives.
    void giveUpSubs(expression_t& dying) noexcept
    {
        for (expression_t& sub : subs) {
            if (!sub.empty() && sub.node_->referenceCount() == 1) {
                sub.node_->nextDying = std::move(dying);
                dying = std::move(sub);
            } else {
                sub = expression_t();
            }
        }
    }

    // Example: slots of depth 1 and 3 give 4; empty slots count as 0, so a node with only empty
    // slots gets 1. Each creator calls this after filling the slots.
    void measureDepth()
    {
        int32_t deepest = 0;
        for (const expression_t& sub : subs) {
            if (!sub.empty() && sub.node_->depth > deepest)
                deepest = sub.node_->depth;
        }
        depth = deepest + 1;
    }

    static uint64_t nextSerial()
    {
        // Starts at 1 and rises by one per node, so serials are unique within a run and repeat
        // between runs that build the same nodes in the same order.
        static uint64_t counter = 0;
        return ++counter;
    }
};

namespace {

// Empty symbols compare equivalent to every symbol, so they are never
// looked up.
bool isIn(const symbol_t& symbol, const std::set<symbol_t>& symbols)
{
    return !symbol.empty() && symbols.count(symbol) != 0;
}

void insertSymbol(const symbol_t& symbol, std::set<symbol_t>& symbols)
{
    if (!symbol.empty())
        symbols.insert(symbol);
}

// The field symbol a field-access node names, or the empty symbol when its
// operand is no record or process or the index is out of the frame.
symbol_t fieldSymbol(const expression_t& record, int32_t index)
{
    if (record.empty())
        return symbol_t();
    const type_t type = record.getType();
    if (type.empty())
        return symbol_t();
    const type_t base = type.getBase();
    if (base != type_t::recordType() && base != type_t::processType())
        return symbol_t();
    const frame_t fields = type.getFrame();
    // A field access made with index -1, or over an untyped or non-record operand, denotes no
    // field rather than failing.
    if (fields.empty() || index < 0 || index >= fields.getSize())
        return symbol_t();
    return fields[index];
}

// Adds what a write to `place` changes: the place's own symbol and every
// symbol refersTo matches the place with, so that a written field also
// counts as a write to the records it is part of.
void insertWrittenPlace(const expression_t& place, std::set<symbol_t>& symbols)
{
    if (place.empty())
        return;
    // Example: for r.f with r a record, this adds the field f and the recursion adds r; for a[i]
    // only a is added, since the index is read, not written.
    insertSymbol(place.getSymbol(), symbols);
    switch (place.getKind()) {
    case kind::ARRAY_ELEMENT:
    case kind::PRE_INCREMENT:
    case kind::PRE_DECREMENT:
    case kind::FIELD_ACCESS:
        insertWrittenPlace(place[0], symbols);
        break;
    case kind::INLINE_IF:
        // Either branch may be the place written, so both are added; the condition is only read.
        insertWrittenPlace(place[1], symbols);
        insertWrittenPlace(place[2], symbols);
        break;
    case kind::COMMA:
        insertWrittenPlace(place[1], symbols);
        break;
    default:
        if (kind::isAssignment(place.getKind()))
            insertWrittenPlace(place[0], symbols);
        break;
    }
}

// What a call calls: only a callee symbol of function type counts, with
// its parameter frame and its record (the symbol's user data).
struct Callee {
    bool isFunction = false;
    frame_t parameters;
    const function_t* record = nullptr;
};

Callee calleeOf(const expression_t& call)
{
    Callee callee;
    if (call.getSize() == 0)
        return callee;
    // The callee is always slot 0. The record is the user data addFunction attached; callers still
    // check it for null.
    const symbol_t symbol = call[0].getSymbol();
    if (symbol.empty())
        return callee;
    const type_t type = symbol.getType();
    if (type.empty() || type.getBase() != type_t::functionType())
        return callee;
    callee.isFunction = true;
    callee.parameters = type.getParameters();
    callee.record = static_cast<const function_t*>(symbol.getUserData());
    return callee;
}

// Whether argument j of the call is passed to a non-constant reference.
bool passedByReference(const frame_t& parameters, int32_t j)
{
    // An argument beyond the parameter frame counts as passed by value; a reference also prefixed
    // constant cannot be assigned through, so it is no write.
    if (parameters.empty() || j >= parameters.getSize())
        return false;
    const type_t type = parameters[j].getType();
    return !type.empty() && type.hasPrefix(type_t::REFERENCE) && !type.hasPrefix(type_t::CONSTANT);
}

} // namespace

expression_t::expression_t() = default;
expression_t::expression_t(const expression_t& other) = default;
expression_t::expression_t(expression_t&& other) noexcept = default;
expression_t::~expression_t() = default;
expression_t& expression_t::operator=(const expression_t& other) = default;
expression_t& expression_t::operator=(expression_t&& other) noexcept = default;

expression_t::expression_t(Node* node) : node_(node) {}

expression_t::expression_t(int32_t nodeKind, const position_t& position)
    : node_(new Node(nodeKind, position, 0))
{
}

expression_t expression_t::makeConstant(const position_t& position, int32_t value)
{
    expression_t expression(new Node(kind::CONSTANT, position, value));
    expression.node_->type = type_t::intType();
    return expression;
}

expression_t expression_t::makeIdentifier(const position_t& position, const symbol_t& symbol)
{
    expression_t expression(new Node(kind::IDENTIFIER, position, 0));
    expression.node_->symbol = symbol;
    // An empty symbol gets the unknown type instead of being asked for its own.
    expression.node_->type = symbol.empty() ? type_t::unknownType() : symbol.getType();
    return expression;
}

expression_t expression_t::makeList(const position_t& position, int32_t listKind,
                                    const std::vector<expression_t>& elements, const type_t& type)
{
    const int32_t count = static_cast<int32_t>(elements.size());
    // Example: a kind with counted slots given three elements gets value 3 and so three slots; for
    // other kinds the value is 0, the kind alone fixes the count, and the loop bound drops surplus
    // elements.
    const int32_t value = kind::hasCountedSubExpressions(listKind) ? count : 0;
    expression_t expression(new Node(listKind, position, value));
    std::vector<expression_t>& subs = expression.node_->subs;
    for (size_t i = 0; i < subs.size() && i < elements.size(); ++i)
        subs[i] = elements[i];
    expression.node_->measureDepth();
    expression.node_->type = type;
    return expression;
}

expression_t expression_t::makeUnary(const position_t& position, int32_t unaryKind,
                                     const expression_t& operand, const type_t& type)
{
    return makeList(position, unaryKind, {operand}, type);
}

expression_t expression_t::makeBinary(const position_t& position, int32_t binaryKind,
                                      const expression_t& left, const expression_t& right,
                                      const type_t& type)
{
    return makeList(position, binaryKind, {left, right}, type);
}

expression_t expression_t::makeTernary(const position_t& position, int32_t ternaryKind,
                                       const expression_t& first, const expression_t& second,
                                       const expression_t& third, const type_t& type)
{
    return makeList(position, ternaryKind, {first, second, third}, type);
}

expression_t expression_t::makeFieldAccess(const position_t& position, const expression_t& record,
                                           int32_t index, const type_t& type)
{
    // The index lives in value, read back by getIndex and fieldSymbol; writing subs[0] requires
    // FIELD_ACCESS to have at least one slot.
    expression_t expression(new Node(kind::FIELD_ACCESS, position, index));
    expression.node_->subs[0] = record;
    expression.node_->measureDepth();
    expression.node_->type = type;
    return expression;
}

expression_t expression_t::makeSync(const position_t& position, const expression_t& channel,
                                    int32_t direction)
{
    expression_t expression(new Node(kind::SYNC, position, direction));
    expression.node_->subs[0] = channel;
    expression.node_->measureDepth();
    return expression;
}

expression_t expression_t::makeDeadlock(const position_t& position)
{
    expression_t expression(new Node(kind::DEADLOCK, position, 0));
    expression.node_->type = type_t::constraintType();
    return expression;
}

bool expression_t::empty() const { return node_.isNull(); }

int32_t expression_t::getKind() const { return node_->kind; }

position_t expression_t::getPosition() const { return node_->position; }

int32_t expression_t::getValue() const { return node_->value; }

int32_t expression_t::getIndex() const { return node_->value; }

int32_t expression_t::getSyncDirection() const { return node_->value; }

type_t expression_t::getType() const { return node_->type; }

void expression_t::setType(const type_t& type) { node_->type = type; }

int32_t expression_t::getSize() const { return static_cast<int32_t>(node_->subs.size()); }

int32_t expression_t::getDepth() const { return empty() ? 0 : node_->depth; }

const expression_t& expression_t::operator[](int32_t index) const { return node_->subs[index]; }

expression_t expression_t::get(int32_t index) const { return node_->subs[index]; }

bool expression_t::operator<(const expression_t& other) const
{
    if (node_.isNull() || other.node_.isNull())
        return false;
    // Serials are unique, so non-empty expressions are strictly ordered by creation; an empty
    // handle compares false both ways and so is equivalent to every expression.
    return node_->serial < other.node_->serial;
}

symbol_t expression_t::getSymbol() const
{
    if (empty())
        return symbol_t();
    const Node& node = *node_;
    // SYNC denotes its channel and an assignment its left side; INLINE_IF answers only for
    // subs[1], whereas refersTo checks both branches.
    switch (node.kind) {
    case kind::IDENTIFIER:
        return node.symbol;
    case kind::ARRAY_ELEMENT:
    case kind::PRE_INCREMENT:
    case kind::PRE_DECREMENT:
    case kind::SYNC:
        return node.subs[0].getSymbol();
    case kind::INLINE_IF:
    case kind::COMMA:
        return node.subs[1].getSymbol();
    case kind::FIELD_ACCESS:
        return fieldSymbol(node.subs[0], node.value);
    default:
        if (kind::isAssignment(node.kind))
            return node.subs[0].getSymbol();
        return symbol_t();
    }
}

bool expression_t::equal(const expression_t& other) const
{
    // Sharing a node settles it at once, which also covers two empty handles; otherwise two
    // separately built trees with the same kinds, values and symbols are equal though their
    // serials differ.
    if (node_ == other.node_)
        return true;
    if (empty() || other.empty())
        return false;
    const Node& a = *node_;
    const Node& b = *other.node_;
    if (a.subs.size() != b.subs.size() || a.kind != b.kind || a.value != b.value ||
        a.symbol != b.symbol)
        return false;
    for (size_t i = 0; i < a.subs.size(); ++i) {
        if (!a.subs[i].equal(b.subs[i]))
            return false;
    }
    return true;
}

bool expression_t::containsCall() const
{
    if (empty())
        return false;
    if (node_->kind == kind::CALL)
        return true;
    for (const expression_t& sub : node_->subs)
        if (sub.containsCall())
            return true;
    return false;
}

bool expression_t::refersTo(const std::set<symbol_t>& symbols) const
{
    if (empty())
        return false;
    const Node& node = *node_;
    switch (node.kind) {
    case kind::IDENTIFIER:
        return isIn(node.symbol, symbols);
    case kind::ARRAY_ELEMENT:
    case kind::PRE_INCREMENT:
    case kind::PRE_DECREMENT:
        return node.subs[0].refersTo(symbols);
    case kind::FIELD_ACCESS:
        // Matches when either the enclosing record or the field itself is in the set, so a set
        // holding r matches r.f.
        return node.subs[0].refersTo(symbols) ||
               isIn(fieldSymbol(node.subs[0], node.value), symbols);
    case kind::INLINE_IF:
        return node.subs[1].refersTo(symbols) || node.subs[2].refersTo(symbols);
    case kind::COMMA:
        return node.subs[1].refersTo(symbols);
    default:
        return kind::isAssignment(node.kind) && node.subs[0].refersTo(symbols);
    }
}

bool expression_t::readsAnyOf(const std::set<symbol_t>& symbols) const
{
    if (empty())
        return false;
    // Assignment targets are visited too, so a written variable also counts as read.
    if (node_->kind == kind::IDENTIFIER && isIn(node_->symbol, symbols))
        return true;
    for (const expression_t& sub : node_->subs) {
        if (sub.readsAnyOf(symbols))
            return true;
    }
    return false;
}

bool expression_t::writesAnyOf(const std::set<symbol_t>& symbols) const
{
    if (empty())
        return false;
    const Node& node = *node_;
    // Sub-expressions come first, so a write nested in an index or argument is found before this
    // node's own kind is looked at.
    for (const expression_t& sub : node.subs) {
        if (sub.writesAnyOf(symbols))
            return true;
    }
    // Only the place the first operand denotes is written; refersTo skips index expressions, so
    // a[i]++ writes a but not i.
    if (kind::isAssignment(node.kind) || kind::isIncrementOrDecrement(node.kind))
        return node.subs[0].refersTo(symbols);
    if (node.kind == kind::CALL) {
        const Callee callee = calleeOf(*this);
        if (!callee.isFunction)
            return false;
        // Example: f(x, y) has size 3, so two arguments, found at subs[1] and subs[2].
        const int32_t arguments = getSize() - 1;
        for (int32_t j = 0; j < arguments; ++j) {
            if (passedByReference(callee.parameters, j) && node.subs[j + 1].refersTo(symbols))
                return true;
        }
        return callee.record != nullptr && callee.record->changesAnyOf(symbols);
    }
    return false;
}

void expression_t::collectWrites(std::set<symbol_t>& symbols) const
{
    if (empty())
        return;
    const Node& node = *node_;
    for (const expression_t& sub : node.subs)
        sub.collectWrites(symbols);
    // Gathers what writesAnyOf tests: insertWrittenPlace adds each symbol that refersTo would
    // match for the written place.
    if (kind::isAssignment(node.kind) || kind::isIncrementOrDecrement(node.kind)) {
        insertWrittenPlace(node.subs[0], symbols);
    } else if (node.kind == kind::CALL) {
        const Callee callee = calleeOf(*this);
        // The operands' own writes were already collected above, so a call of a non-function adds
        // nothing more.
        if (!callee.isFunction)
            return;
        if (callee.record != nullptr) {
            for (const symbol_t& changed : callee.record->changes)
                insertSymbol(changed, symbols);
        }
        const int32_t arguments = getSize() - 1;
        for (int32_t j = 0; j < arguments; ++j) {
            if (passedByReference(callee.parameters, j))
                insertWrittenPlace(node.subs[j + 1], symbols);
        }
    }
}

std::ostream& operator<<(std::ostream& out, const expression_t& expression)
{
    return out << expression.toString(false);
}

} // namespace VEKT
