#ifndef BENCH_MODELS_NETWORK_DOCUMENT_H
#define BENCH_MODELS_NETWORK_DOCUMENT_H

// A network of timed automata written out as the XML model document that
// the server uploads: the one writer of model documents for the
// generators, the benchmarks and the tests. Label texts are in the textual
// model syntax; the writer escapes them, so they are given as plain text
// ("x <= k"). An empty text leaves its label, parameter or local
// declaration out; the global declaration, the instantiation and the
// system line are always written.

#include <string>
#include <vector>

namespace models {

struct Location {
    // The element id and the name the properties use.
    std::string name;
    std::string invariant = "";
    bool urgent = false;
    bool committed = false;
};

struct Edge {
    // Location names of the edge's template.
    std::string source;
    std::string target;
    std::string guard = "";
    std::string synchronisation = "";
    std::string assignment = "";
};

struct Template {
    std::string name;
    std::string parameters = "";
    std::string declarations = "";
    // The first location is the initial one.
    std::vector<Location> locations = {};
    std::vector<Edge> edges = {};
};

struct Network {
    std::string declarations = "";
    std::vector<Template> templates = {};
    std::string instantiation = "";
    std::string system = "";
};

// The XML document of `network`. Edges must name locations of their own
// template; nothing else is checked.
std::string writeDocument(const Network& network);

// `text` with &, < and > escaped for an XML element text.
std::string escapeText(const std::string& text);

} // namespace models

#endif
