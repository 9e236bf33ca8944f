// Sample helpers of the codec library. Floats stay on the 16-bit scale.
#pragma once

#include "platform/base/export.h"

extern "C" {
// Clips to -32768..32767 and truncates toward zero; 0 for a null input or a
// count of 0 or less, else 1.
QVX_EXPORT int ChangeFloat2Short(const float* in, short* out, int count);
// Works from the last sample to the first, so it may convert in place into a
// buffer with room for the floats; 0 for a null pointer or a negative count.
QVX_EXPORT int ChangeShort2Float(const short* in, float* out, int count);
// The low 16 bits of each, taken as signed, added and saturated.
QVX_EXPORT int ADD_SAT16(int a, int b);
}
