#ifndef SEARCH_PIPELINE_SINK_H
#define SEARCH_PIPELINE_SINK_H

namespace pipeline {

// Receives elements. The receiver owns the element from then on (it passes
// it on, stores it or releases it), except where a stage documents that it
// only borrows it. A forwarding stage answers its downstream's result, a
// stage that drops the element answers false.
template <class T>
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool put(T* element) = 0;
};

} // namespace pipeline

#endif
