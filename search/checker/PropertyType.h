#ifndef SEARCH_CHECKER_PROPERTY_TYPE_H
#define SEARCH_CHECKER_PROPERTY_TYPE_H

// The form of a property.
enum PropertyType : int {
    AG = 0,       // A[] p
    EF = 1,       // E<> p
    EG = 2,       // E[] p
    AF = 3,       // A<> p
    LEADSTO = 4,  // p --> q
};

#endif
