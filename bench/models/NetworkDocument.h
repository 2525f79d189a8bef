#ifndef BENCH_MODELS_NETWORK_DOCUMENT_H
#define BENCH_MODELS_NETWORK_DOCUMENT_H

// A network of timed automata written out as the XML model document that
// the server uploads. Label texts are in the textual model syntax; the
// writer escapes them, so they are given as plain text ("x <= k").

#include <string>
#include <vector>

namespace models {

struct Location {
    // The element id and the name the properties use.
    std::string name;
    std::string invariant;
    bool urgent = false;
    bool committed = false;
};

struct Edge {
    std::string source;
    std::string target;
    std::string guard;
    std::string synchronisation;
    std::string assignment;
};

struct Template {
    std::string name;
    std::string parameters;
    std::string declarations;
    // The first location is the initial one.
    std::vector<Location> locations;
    std::vector<Edge> edges;
};

struct Network {
    std::string declarations;
    std::vector<Template> templates;
    std::string instantiation;
    std::string system;
};

// The XML document of `network`. Edges must name locations of their own
// template; nothing else is checked.
std::string writeDocument(const Network& network);

// `text` with &, < and > escaped for an XML element text.
std::string escapeText(const std::string& text);

} // namespace models

#endif
