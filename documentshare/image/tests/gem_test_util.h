// Helpers of the geometry tests: point comparison and owned results.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/image/gem_types.h"

inline bool operator==(const tagGemIntPoint& a, const tagGemIntPoint& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& os, const tagGemIntPoint& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

using Pts = std::vector<tagGemIntPoint>;

// Takes a returned array (freed with PDFreeMem, the base library's free) and
// hands back its points. The count is read through its pointer after the
// call that fills it.
inline Pts TakeN(tagGemIntPoint* p, long n) {
  Pts out;
  if (p) out.assign(p, p + n);
  PDFreeMem(p);
  return out;
}
inline Pts Take(tagGemIntPoint* p, const int* n) { return TakeN(p, p ? *n : 0); }
inline Pts Take(tagGemIntPoint* p, const unsigned int* n) { return TakeN(p, p ? long(*n) : 0); }
