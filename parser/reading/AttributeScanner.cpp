/*
 * Runs a byte-at-a-time state machine whose state lives across calls, so a piece may end anywhere,
 * even inside a tag or a quoted value. feed() drives step() and counts the bytes of the current
 * piece of markup. step() moves between states and counts each '=' outside quotes in a tag.
 * skipUntil() and enterDeclaration() set up the two states that wait for a closing sequence, each
 * recording the state to return to.
 */
#include "parser/reading/AttributeScanner.h"

namespace VEKT {

bool AttributeScanner::feed(const char* data, size_t size)
{
    for (size_t k = 0; k < size && !exceeded_ && !longMarkup_; ++k) {
        const State before = state_;
        step(data[k]);
        // A byte read in text either opens markup (the '<', counted as 1) or not (0); every later
        // byte, the closing '>' included, adds one, so "<a>" counts 3.
        if (before == State::text)
            markup_ = state_ == State::text ? 0 : 1;
        else
            longMarkup_ = ++markup_ > maxMarkup;
    }
    return !exceeded_ && !longMarkup_;
}

void AttributeScanner::skipUntil(char repeated, uint32_t count, State after)
{
    state_ = State::until;
    untilChar_ = repeated;
    untilCount_ = count;
    untilSeen_ = 0;
    afterUntil_ = after;
}

void AttributeScanner::enterDeclaration(State after, char first)
{
    state_ = State::declaration;
    quote_ = 0;
    afterDeclaration_ = after;
    // The first character is handled inside the declaration, so a quote opens a value and '>'
    // closes it at once.
    step(first);
}

void AttributeScanner::step(char c)
{
    switch (state_) {
    case State::text:
        if (c == '<')
            state_ = State::open;
        return;
    case State::open:
        if (c == '!') {
            state_ = State::bang;
        } else if (c == '?') {
            skipUntil('?', 1, State::text);
        } else {
            state_ = State::tag;
            quote_ = 0;
            attributes_ = 0;
            // Handled again as part of the tag, so "<>" ends it at once.
            step(c);
        }
        return;
    case State::bang:
        if (c == '-') {
            state_ = State::bangDash;
        } else if (c == '[') {
            skipUntil(']', 2, State::text);
        } else {
            enterDeclaration(State::text, c);
        }
        return;
    case State::bangDash:
    case State::subsetDash: {
        State after = state_ == State::bangDash ? State::text : State::subset;
        if (c == '-') {
            skipUntil('-', 2, after);
        } else {
            enterDeclaration(after, c);
        }
        return;
    }
    case State::until:
        if (c == untilChar_) {
            if (untilSeen_ < untilCount_)
                ++untilSeen_;
        } else if (c == '>' && untilSeen_ == untilCount_) {
            state_ = afterUntil_;
        } else {
            untilSeen_ = 0;
        }
        return;
    case State::tag:
        if (quote_ != 0) {
            if (c == quote_)
                quote_ = 0;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (c == '=') {
            // The 257th '=' of one tag sets the flag.
            exceeded_ = ++attributes_ > maxAttributes;
        } else if (c == '>') {
            state_ = State::text;
        }
        return;
    case State::declaration:
        if (quote_ != 0) {
            if (c == quote_)
                quote_ = 0;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (c == '[' && afterDeclaration_ == State::text) {
            state_ = State::subset;
        } else if (c == '>') {
            state_ = afterDeclaration_;
        }
        return;
    case State::subset:
        if (c == '<') {
            state_ = State::subsetOpen;
        } else if (c == ']') {
            // The rest of the document type declaration.
            state_ = State::declaration;
            quote_ = 0;
            // The following '>' ends the document type declaration and returns to text.
            afterDeclaration_ = State::text;
        }
        return;
    case State::subsetOpen:
        if (c == '!') {
            state_ = State::subsetBang;
        } else if (c == '?') {
            skipUntil('?', 1, State::subset);
        } else {
            enterDeclaration(State::subset, c);
        }
        return;
    case State::subsetBang:
        if (c == '-') {
            state_ = State::subsetDash;
        } else {
            enterDeclaration(State::subset, c);
        }
        return;
    }
}

} // namespace VEKT
