#ifndef BASE_OBJECT_H
#define BASE_OBJECT_H

namespace base {

// Root of the reference-counted classes. A new object has count 0 and
// belongs to nobody until a Handle takes it; it is destroyed when the last
// Handle releases it. Single-threaded: the count is a plain integer.
class Object {
public:
    Object() = default;
    Object(const Object&) : count_(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Deletes the object through its virtual destructor.
    virtual void destroy() { delete this; }

    void addReference() { ++count_; }
    // Drops one reference; destroys the object when it was the last one.
    void dropReference();
    int referenceCount() const { return count_; }

private:
    int count_ = 0;
};

} // namespace base

#endif
