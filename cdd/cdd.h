#ifndef CDD_CDD_H
#define CDD_CDD_H

// The diagram library as a whole: clock difference diagrams, unions of
// zones as reduced shared decision diagrams with complement edges.

#include "cdd/CDD.h"
#include "cdd/apply.h"
#include "cdd/basic.h"
#include "cdd/cycle.h"
#include "cdd/error.h"
#include "cdd/extras.h"
#include "cdd/levels.h"
#include "cdd/library.h"
#include "cdd/make.h"
#include "cdd/node.h"
#include "cdd/reduce.h"
#include "cdd/refs.h"
#include "cdd/store.h"
#include "cdd/walk.h"
#include "cdd/zone.h"

#endif
