#ifndef SEARCH_PIPELINE_CONNECTABLE_H
#define SEARCH_PIPELINE_CONNECTABLE_H

namespace pipeline {

// Every stage of a chain: started once before the first element, finished
// once after the last, and configured by key. A stage ignores keys it does
// not know; keys are recognised by pointer identity, never by text. All
// three operations do nothing by default.
class Connectable {
public:
    virtual ~Connectable() = default;
    virtual void start() {}
    virtual void finish() {}
    // `value` is untyped; its meaning is fixed by the key.
    virtual void setProperty(const char* key, void* value)
    {
        (void)key;
        (void)value;
    }
};

} // namespace pipeline

#endif
