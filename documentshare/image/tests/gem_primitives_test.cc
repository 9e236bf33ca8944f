#include "documentshare/image/gem_primitives.h"

#include <gtest/gtest.h>

TEST(GemPrimitives, Placeholder) { EXPECT_EQ(GetQuadrant(0, 0, 0, 0), 2); }
