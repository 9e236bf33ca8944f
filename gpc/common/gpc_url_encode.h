// Percent-encoding shared by the error page, the error logs and the trace
// catcher: ASCII letters and digits stay, every other byte becomes "%XX"
// (uppercase hexadecimal).
#pragma once

#include <cstddef>

// Writes at most capacity characters and a terminating zero, so destination
// needs capacity + 1 bytes. Before each byte it checks that fewer than
// capacity - 2 characters are written, so an escape is never cut in two.
// Answers destination, or null for a null source or destination.
char* URLEncode(const char* source, char* destination, size_t capacity);
