#ifndef SEARCH_PIPELINE_SOURCE_H
#define SEARCH_PIPELINE_SOURCE_H

namespace pipeline {

// Hands out elements on request.
template <class T>
class Source {
public:
    virtual ~Source() = default;
    // Fills `out` with the next element; false when nothing is left.
    virtual bool get(T* out) = 0;
};

} // namespace pipeline

#endif
