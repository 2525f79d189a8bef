/*
 * Keeps a diagram node's reference count in step with CDD handles: constructing or copying a
 * handle takes one reference, and destroying it drops that reference. Assignment takes the new
 * reference before dropping the old one, and a null handle (0) holds none.
 */
#include "cdd/CDD.h"

#include "cdd/refs.h"
#include "cdd/zone.h"

CDD::CDD(cdd_ref_t r) : ref_(r)
{
    if (ref_ != 0) {
        cdd_ref(ref_);
    }
}

// The zone constructor references cdd_from_zone's result without the null check the other
// constructors make.
CDD::CDD(const dbm_bound_t* dbm, uint32_t dim) : ref_(cdd_from_zone(dbm, dim)) { cdd_ref(ref_); }

CDD::CDD(const CDD& other) : ref_(other.ref_)
{
    if (ref_ != 0) {
        cdd_ref(ref_);
    }
}

CDD::~CDD()
{
    if (ref_ != 0) {
        cdd_drop_ref(ref_);
    }
}

CDD& CDD::operator=(const CDD& other) { return *this = other.ref_; }

CDD& CDD::operator=(cdd_ref_t r)
{
    if (r != ref_) {
        if (r != 0) {
            cdd_ref(r);
        }
        cdd_ref_t old = ref_;
        ref_ = r;
        if (old != 0) {
            cdd_drop_ref(old);
        }
    }
    return *this;
}
