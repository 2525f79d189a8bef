#ifndef BASE_HANDLE_H
#define BASE_HANDLE_H

#include "base/Object.h"

#include <utility>

namespace base {

// One-word counted pointer to a base::Object (or a class derived from it).
// Copies add a reference; the release of the last one destroys the object.
// Assignment counts the new object before it releases the old one, so
// self-assignment never destroys anything.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* object) : object_(object) { acquire(object_); }
    Handle(const Handle& other) : object_(other.object_) { acquire(object_); }
    Handle(Handle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    Handle(const Handle<U>& other) : object_(other.get()) { acquire(object_); }
    ~Handle() { release(object_); }

    Handle& operator=(const Handle& other) { return reset(other.object_); }
    Handle& operator=(Handle&& other) noexcept
    {
        T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
        release(old);
        return *this;
    }
    Handle& operator=(T* object) { return reset(object); }

    // Points the handle at `object` (which may be null): the new object is
    // counted first, then the old one is released.
    Handle& reset(T* object = nullptr)
    {
        acquire(object);
        T* old = std::exchange(object_, object);
        release(old);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool isNull() const { return object_ == nullptr; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.object_ == b.object_; }
    friend bool operator==(const Handle& a, const T* b) { return a.object_ == b; }

private:
    static void acquire(T* object)
    {
        if (object)
            static_cast<Object*>(object)->addReference();
    }
    static void release(T* object)
    {
        if (object)
            static_cast<Object*>(object)->dropReference();
    }

    T* object_ = nullptr;
};

} // namespace base

#endif
