#ifndef SERVER_FRONT_END_H
#define SERVER_FRONT_END_H

// The process-wide state of the server front end. It lives for the whole
// run and is changed only by the command handlers.

// Where the out-of-memory answer sends the user.
constexpr const char bugReportAddress[] = "https://example.org/vakoru/issues";

struct FrontEndState {
    // The form of written zones: 0 full, 1 minimal.
    int zoneFormat = 1;
    bool normalise = false;
    bool storeFlag = false;
};

// The one front-end state of the process.
FrontEndState& frontEnd();

#endif
