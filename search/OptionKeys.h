#ifndef SEARCH_OPTION_KEYS_H
#define SEARCH_OPTION_KEYS_H

// The keys under which stages receive settings and collaborators through
// pipeline::Connectable::setProperty. A receiver compares the key pointer
// with these constants, never the text: another pointer to equal text,
// a string literal included, is unknown to every stage.
namespace option {

extern const char* const SYSTEM;             // the compiled System
extern const char* const PASSEDLISTFACTORY;  // function returning a new PassedList
extern const char* const PASSEDLIST;         // a PassedList
extern const char* const PWLISTFACTORY;      // function returning a new PassedWaitingList
extern const char* const PWLIST;             // the PassedWaitingList
extern const char* const EXPRESSION_INFO;    // the property's NormalisationInfo
extern const char* const TRACESTORE;         // the checker's TraceStore
extern const char* const STOP;               // pointer to a bool; stops whatever the value
extern const char* const SILENT;             // pointer to a bool, read at once
extern const char* const REUSE;              // pointer to a bool, read at once
extern const char* const EXPRESSION;         // the property's TCTLExpression
extern const char* const MINCOST;            // pointer to an int the sender keeps up to date
extern const char* const JOB;                // the AbstractJob of the check
extern const char* const INFCOST;            // a CostFunction or null
extern const char* const SUPCOST;            // a CostFunction or null
extern const char* const PRUNING;            // a CostFunction or null
extern const char* const REMAINING;          // no value
extern const char* const SORT;               // pointer to a bool, read at once
extern const char* const REDUCE;             // pointer to a bool, read at once
extern const char* const PASSEDSIZE;         // pointer to an int, read at once
extern const char* const RANDOMISE;          // pointer to a bool
extern const char* const PRIORITYFUNCTION;   // an int function of the state
extern const char* const PROPERTY_FAULTS;    // the check's PropertyFaults, or null

} // namespace option

#endif
