#ifndef CDD_REFS_H
#define CDD_REFS_H

// Reference counts of diagram nodes. Counts saturate at 1023 and are never
// decremented again; the terminal is saturated. A node whose count drops
// to 0 becomes dead (CDD_DEAD): it stays in its unique table until a
// collection frees it and comes back to life when it is found again or
// gains a reference before that.

#include "cdd/node.h"

// Adds one reference to r's node; a dead node is revived first. r must not
// be null.
void cdd_ref(cdd_ref_t r);

// Drops one reference from r's node; a node reaching 0 becomes dead and
// its children lose one reference each, in turn. A node whose count is
// already 0 reports -4 and stops the drop there. Nothing is freed. A null
// reference, or any reference once the library is stopped, is ignored.
void cdd_drop_ref(cdd_ref_t r);

// Makes a dead node live again (its count stays 0; its children gain their
// references back, reviving dead ones). Nothing for a live node.
void cdd_revive(cdd_ref_t r);

// --- For the library's operations ------------------------------------------

// Takes back a temporary reference without killing the node at 0: the
// result of an operation handed to its caller, who then references it.
void cdd_release(cdd_ref_t r);

// A result handed out: revived when dead.
inline cdd_ref_t cdd_hand_out(cdd_ref_t r)
{
    if (cdd_node_is_dead(cdd_node(r))) {
        cdd_revive(r);
    }
    return r;
}

#endif
