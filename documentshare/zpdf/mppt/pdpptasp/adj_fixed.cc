// Outlines with fixed vertex tables: the lightning bolt and the two
// explosions. A flip keeps the vertex order and takes every fraction's
// complement on its axis.
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// Clockwise from the top edge, with the bottom right corner as the sixth vertex. The first x uses
// kGoldenRest, not a literal 0.382f, which is a different float and could round to another pixel.
constexpr VertexRule kLightningBolt[] = {
    {At(kGoldenRest), Lo()}, {At(0.596f), At(0.281f)}, {At(0.514f), At(0.314f)},
    {At(0.765f), At(0.556f)}, {At(0.684f), At(0.596f)}, {Hi(), Hi()},
    {At(0.467f), At(0.693f)}, {At(0.566f), At(0.645f)}, {At(0.236f), At(0.452f)},
    {At(0.349f), At(0.387f)}, {Lo(), At(0.177f)},
};

// Outer spikes and inner notches alternate, twelve of each, starting with the upper left spike. An
// added or removed vertex must come with its partner, or the alternation breaks.
constexpr VertexRule kExplosion1[] = {
    {At(0.0163f), At(0.1071f)}, {At(0.337f), At(0.2857f)}, {At(0.3858f), At(0.1071f)},
    {Mid(), At(0.2678f)},       {At(0.6739f), Lo()},       {At(0.6521f), At(0.25f)},
    {At(0.8478f), At(0.2053f)}, {At(0.7771f), At(0.3393f)}, {At(0.9783f), At(0.375f)},
    {At(0.8152f), At(0.4821f)}, {Hi(), At(0.6071f)},       {At(0.7826f), At(0.6f)},
    {At(0.8424f), At(0.8393f)}, {At(0.6521f), At(0.6785f)}, {At(0.6141f), At(0.9107f)},
    {At(0.4891f), At(0.6964f)}, {At(0.3913f), Hi()},       {At(0.3586f), At(0.7142f)},
    {At(0.2174f), At(0.8214f)}, {At(0.2608f), At(0.6428f)}, {Lo(), At(0.6785f)},
    {At(0.1739f), At(0.5446f)}, {Lo(), At(0.3928f)},       {At(0.2174f), At(0.3571f)},
};

// The same alternation with fourteen spikes and fourteen notches, starting at the spike on the top
// edge.
constexpr VertexRule kExplosion2[] = {
    {At(0.685f), Lo()},         {At(0.67f), At(0.26f)},    {At(0.835f), At(0.146f)},
    {At(0.76f), At(0.302f)},    {Hi(), At(0.302f)},        {At(0.79f), At(0.4375f)},
    {At(0.8461f), At(0.5227f)}, {At(0.76f), At(0.5625f)},  {At(0.875f), At(0.7187f)},
    {At(0.68f), At(0.6667f)},   {At(0.695f), At(0.7917f)}, {At(0.565f), At(0.7396f)},
    {At(0.54f), At(0.875f)},    {At(0.46f), At(0.7917f)},  {At(0.4f), At(0.9167f)},
    {At(0.345f), At(0.8333f)},  {At(0.225f), Hi()},        {At(0.22f), At(0.8437f)},
    {At(0.06f), At(0.8229f)},   {At(0.155f), At(0.7083f)}, {Lo(), At(0.5937f)},
    {At(0.18f), At(0.5417f)},   {At(0.06f), At(0.3854f)},  {At(0.25f), At(0.3542f)},
    {At(0.205f), At(0.1667f)},  {At(0.395f), At(0.2917f)}, {At(0.45f), At(0.0833f)},
    {At(0.53f), At(0.2083f)},
};

// The vertex counts are fixed here, so an entry dropped or doubled while editing a table stops the
// build instead of changing the shape.
static_assert(sizeof(kLightningBolt) / sizeof(VertexRule) == 11);
static_assert(sizeof(kExplosion1) / sizeof(VertexRule) == 24);
static_assert(sizeof(kExplosion2) / sizeof(VertexRule) == 28);

}  // namespace

// The adjustments are not read, so the outline depends on the rectangle and the flips alone. As
// the vertex order is kept, one flip reverses the winding and two restore it.
tagPDPoint* GetAdjLightingBoltPolygon(tagPDRect rect, uint8_t /*adjustCount*/,
                                      const float* /*adjust*/, uint8_t flipH, uint8_t flipV,
                                      uint32_t* pointCount) {
  return OutlineFromRules(rect, kLightningBolt, flipH != 0, flipV != 0, pointCount);
}

tagPDPoint* GetAdjExplosion1(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                             uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  return OutlineFromRules(rect, kExplosion1, flipH != 0, flipV != 0, pointCount);
}

tagPDPoint* GetAdjExplosion2(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                             uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  // Complementing before rounding matters at halves: on a width of 10 from 0, fraction 0.25 gives
  // 2.5, rounded to 3, and its complement gives 7.5, rounded to 8, where mirroring the 3 would
  // give 7.
  return OutlineFromRules(rect, kExplosion2, flipH != 0, flipV != 0, pointCount);
}
