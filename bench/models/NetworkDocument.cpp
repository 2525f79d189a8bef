/*
 * Serialises a Network into one XML string in a fixed order: the header, the global declaration,
 * each template, the instantiation and the system line. element and label both pass their text
 * through escapeText. element always writes its element, even for empty text, while label drops
 * empty labels, so callers decide what to omit.
 */
#include "bench/models/NetworkDocument.h"

namespace models {

std::string escapeText(const std::string& text)
{
    std::string escaped;
    // Escaping never shortens the text, so the input size is a lower bound: "x <= k" becomes "x
    // &lt;= k".
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

namespace {

void element(std::string& out, const char* name, const std::string& text)
{
    out += "<";
    out += name;
    out += ">";
    out += escapeText(text);
    out += "</";
    out += name;
    out += ">\n";
}

void label(std::string& out, const char* kind, const std::string& text)
{
    if (text.empty())
        return;
    out += "<label kind=\"";
    out += kind;
    out += "\">" + escapeText(text) + "</label>";
}

void writeTemplate(std::string& out, const Template& automaton)
{
    out += "<template>\n";
    element(out, "name", automaton.name);
    if (!automaton.parameters.empty())
        element(out, "parameter", automaton.parameters);
    if (!automaton.declarations.empty())
        element(out, "declaration", automaton.declarations);
    for (const Location& location : automaton.locations) {
        // The location name serves as both the id and the name, and it is what the source and
        // target refs of the edges point at.
        out += "<location id=\"" + location.name + "\"><name>" + location.name + "</name>";
        label(out, "invariant", location.invariant);
        if (location.urgent)
            out += "<urgent/>";
        if (location.committed)
            out += "<committed/>";
        out += "</location>\n";
    }
    // The first location becomes the initial one; a template with no locations gets no init
    // element.
    if (!automaton.locations.empty())
        out += "<init ref=\"" + automaton.locations.front().name + "\"/>\n";
    for (const Edge& edge : automaton.edges) {
        out += "<transition><source ref=\"" + edge.source + "\"/><target ref=\"" + edge.target + "\"/>";
        label(out, "guard", edge.guard);
        label(out, "synchronisation", edge.synchronisation);
        label(out, "assignment", edge.assignment);
        out += "</transition>\n";
    }
    out += "</template>\n";
}

} // namespace

std::string writeDocument(const Network& network)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nta>\n";
    element(out, "declaration", network.declarations);
    for (const Template& automaton : network.templates)
        writeTemplate(out, automaton);
    element(out, "instantiation", network.instantiation);
    element(out, "system", network.system);
    out += "</nta>\n";
    return out;
}

} // namespace models
