// The addresses of the web services Sofabay asks: every built-in address is made here, so that
// SOFA_HOSTS can send all of them to one other server (the tests' loopback server).
#pragma once

#include <stddef.h>

#include "core/log.h"  // SOFA_PRINTF

// Formats a built-in address "https://HOST/PATH?QUERY" into out. When SOFA_HOSTS holds a base
// address such as "http://127.0.0.1:8123", the result is "SOFA_HOSTS/HOST/PATH?QUERY" instead.
// False (out empty) when the address does not fit.
bool service_url(char* out, size_t width, const char* format, ...) SOFA_PRINTF(3, 4);
