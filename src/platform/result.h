// How an operation ended, one way for every layer: done, refused by the OS (its error code), or
// refused by Sofabay itself (one of its own reasons below, never an OS number). result_text says
// it for the log; the reasons keep one identity each so that tests can assert them.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum ResultKind : uint8_t {
    RESULT_OK = 0,
    RESULT_OS,    // os_error holds the OS's code (GetLastError, errno)
    RESULT_SOFA,  // reason holds Sofabay's own
};

enum SofaReason : uint8_t {
    SOFA_NO_REASON = 0,
    SOFA_TOO_LONG,          // a path or command line would be cut, and so name something else
    SOFA_QUOTE_IN_PATH,     // a program path with a double quote can't be quoted
    SOFA_OUT_OF_MEMORY,
    SOFA_PART_NOT_MADE,     // the "%s.part" file of a whole-file write could not be made
    SOFA_WRITE_FAILED,      // a write or the close after it failed
    SOFA_NOT_SUPPORTED,     // this platform has no such operation
    SOFA_LEFT_ALONE,        // the file could not be read at start, so it is not overwritten
    SOFA_REASON_COUNT,
};

struct Result {
    ResultKind kind;
    SofaReason reason;
    uint32_t os_error;
    explicit operator bool() const { return kind == RESULT_OK; }
};

inline Result result_ok() { return {RESULT_OK, SOFA_NO_REASON, 0}; }
inline Result result_os(uint32_t os_error) { return {RESULT_OS, SOFA_NO_REASON, os_error}; }
inline Result result_sofa(SofaReason reason) { return {RESULT_SOFA, reason, 0}; }

// "done", "error 5" (the OS's code) or Sofabay's reason ("the path is too long"); returns out.
const char* result_text(Result r, char* out, size_t width);
