/*
 * Holds one empty test, which passes once the file builds.
 */
#include <gtest/gtest.h>
TEST(Tags, Placeholder) {}
