// Bezier subdivision: midpoint and parameter splits, the parameter at an arc
// length, and flattening of one quadratic or cubic under a tolerance.
#pragma once

#include <cstdint>

#include "documentshare/image/gem_types.h"
#include "documentshare/include/hmf/kq/pd_rect.h"

extern "C" {

// Midpoint splits of a quadratic (3 points) and a cubic (4 points); nothing
// happens when a pointer is missing. Split is BezierSplit2.
void BezierSplit(const tagGemPoint* quadratic, tagGemPoint* left, tagGemPoint* right);
void BezierSplit2(const tagGemPoint* cubic, tagGemPoint* left, tagGemPoint* right);
void Split(const tagGemPoint* cubic, tagGemPoint* left, tagGemPoint* right);
// Cuts the cubic at t: the left part goes to `left`, the cubic becomes the
// right part.
void TSplit(tagGemPoint* cubic, tagGemPoint* left, double t);

// Walks the cubic in flat pieces, adding each piece's length to *acc and
// its share of the parameter to *t, until *acc reaches *target within the
// tolerance (then *target becomes 0). The depth lives in the call, so the
// walk is reentrant.
void DoBezierPts(const tagGemPoint* cubic, double* target, double* t, double* acc, double tolerance);
// The parameter where the cubic's arc length reaches *length (within 0.5),
// *length becoming 0; for a shorter curve 1, and *length keeps what is
// still to go.
double TAtLength(const tagGemPoint* cubic, uint32_t* length);

// Flatten by midpoint subdivision into the caller's malloc'd array, which
// already holds at least 50 (quadratic) or 100 (cubic) points and grows
// with realloc. Each flat piece appends its whole control polygon (3 or 4
// points, truncated), so joints occur twice; *count grows. A tolerance of
// 0, below 0 or NaN is taken as 0.1. The array becomes null when memory
// runs out.
void BezierCircle(const tagGemPoint* quadratic, int32_t* count, float tolerance, tagGemIntPoint** out);
void BezierToPolygon(const tagGemPoint* quadratic, int32_t* count, float tolerance, tagGemIntPoint** out);
void BezierCircle2(const tagGemPoint* cubic, int32_t* count, float tolerance, tagGemIntPoint** out);

// One cubic (4 points) flattened at the tolerance 0.1, the first and last
// points exactly the input's ends. A new array with its count, or null.
// inCount and precision are not used: every precision selects 0.1.
tagGemIntPoint* BezierToPolyline2(const tagPOINT* points, int inCount, int* outCount, int precision);

}  // extern "C"
