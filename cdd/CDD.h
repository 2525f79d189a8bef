#ifndef CDD_CDD_HANDLE_H
#define CDD_CDD_HANDLE_H

// A counted handle to a clock difference diagram: while it exists its node
// holds one reference for it. Handles must not outlive the library
// (cdd_done invalidates every reference).

#include "cdd/node.h"

#include <cstdint>

class CDD {
public:
    // The null handle.
    CDD() = default;
    // Holds r (a valid node reference) with one reference.
    explicit CDD(cdd_ref_t r);
    // The diagram of a zone (cdd_from_zone).
    CDD(const dbm_bound_t* dbm, uint32_t dim);
    CDD(const CDD& other);
    ~CDD();

    // The new diagram is referenced before the old one is dropped, so that
    // h = cdd_reduce(h.ref()) keeps a result that lies under the old one.
    CDD& operator=(const CDD& other);
    CDD& operator=(cdd_ref_t r);

    cdd_ref_t ref() const { return ref_; }
    bool isNull() const { return ref_ == 0; }

    friend bool operator==(const CDD& a, const CDD& b) { return a.ref_ == b.ref_; }

private:
    cdd_ref_t ref_ = 0;
};

#endif
