// Bounded string helpers of the trace bundle: each writes at most size bytes
// into dst and always leaves it terminated (when size is not 0).
#pragma once

#include <cstddef>

namespace tndtrace {

// Copies at most size - 1 characters; a null source gives an empty text.
void nlStrCpy(char* dst, size_t size, const char* src);
// Appends within the same bound.
void nlStrCat(char* dst, size_t size, const char* src);
// Formats at most size - 1 characters; answers the length written.
int nlFormat(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace tndtrace
