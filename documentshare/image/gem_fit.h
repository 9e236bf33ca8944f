// Fitting a chain of cubic Beziers to a digitised curve.
#pragma once

#include "documentshare/image/gem_types.h"

extern "C" {

// A new array P0, C1, C2, P1, C1, C2, P2, ... Pk (3 k + 1 points) whose
// segments pass within the error bound of every input point (the squared
// distance of each point to the curve stays below `error`). Fewer than 2
// points give null with a count of 0; null also when memory runs out.
tagGemPoint* FitCurve(const tagGemPoint* points, int n, double error, int* count);

}  // extern "C"
