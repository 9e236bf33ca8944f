// Point and arc records of the 2-D geometry library.
//
// Conventions of every geometry function: the y axis grows downward, as on
// the page; angles are radians unless a function says degrees and grow from
// +x toward +y (clockwise on the page); arrays a function returns come from
// malloc and belong to the caller (free or PDFreeMem); a missing argument
// gives the function's neutral result. Integer results that cannot fit 32
// bits saturate, and NaN becomes 0.
#pragma once

#include <cstdint>

struct tagGemPoint {
  double x;
  double y;
};

struct tagGemIntPoint {
  int32_t x;
  int32_t y;
};

// 16-bit point of text output.
struct tagGemPoint16 {
  int16_t x;
  int16_t y;
};

// Accumulator of the curve fitter's output.
struct tagGemPointList {
  tagGemPoint* points;
  int32_t capacity;  // points allocated
  int32_t count;     // points written so far
};

// An elliptic arc by its bounding rectangle and two radial points.
struct tagGemArc {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t startX;
  int32_t startY;
  int32_t endX;
  int32_t endY;
  unsigned char clockwise;  // runs through increasing angles
};
