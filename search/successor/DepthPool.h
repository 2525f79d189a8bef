#ifndef SEARCH_SUCCESSOR_DEPTH_POOL_H
#define SEARCH_SUCCESSOR_DEPTH_POOL_H

#include <cstddef>
#include <memory>
#include <vector>

// Per-call scratch of a stage whose put may be re-entered: one T per
// nesting depth, made on first use at that depth and kept for later calls,
// so that calls after the first allocate nothing. T must be default
// constructible; the pool does not size it.
template <class T>
class DepthPool {
public:
    // The scratch of one call; handed back when the lease dies, also when an
    // exception passes.
    class Lease {
    public:
        explicit Lease(DepthPool& pool) : pool_(pool), item_(pool.take()) {}
        ~Lease() { --pool_.depth_; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        T& operator*() const { return item_; }
        T* operator->() const { return &item_; }

    private:
        DepthPool& pool_;
        T& item_;
    };

private:
    T& take()
    {
        if (depth_ == items_.size())
            items_.push_back(std::make_unique<T>());
        return *items_[depth_++];
    }

    std::vector<std::unique_ptr<T>> items_;
    size_t depth_ = 0;
};

#endif
