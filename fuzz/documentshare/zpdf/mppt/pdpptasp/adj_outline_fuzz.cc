// Outside bytes as one outline call: any type code, rectangle, adjust
// count and bits (NaN, infinities), flips and an optional reference size.
// The adjust array holds exactly adjustCount values, so a read beyond them
// is caught.
#include <cstdlib>
#include <memory>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptasp/adj_fuzz_input.h"

namespace {

// Aborts instead of using assert, so the checks also hold in builds that define NDEBUG.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Reads every point handed back (so a short block is caught) and frees it.
void Consume(tagPDPoint* p, uint32_t count) {
  // The first coordinate is widened before the addition, so two large int32 values cannot
  // overflow.
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += int64_t(p[i].x) + p[i].y;
  // The volatile store keeps the compiler from dropping the loop, and with it the reads that
  // expose a short block.
  volatile int64_t sink = sum;
  (void)sink;
  PDFreeMem(p);
}

}  // namespace

// Decode masks the selector to three bits, so the cases below cover every value and default stands
// for kNoSymbol alone. Results with a known rule are checked; the rest are run for the memory
// errors they may cause.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const adjfuzz::Call c = adjfuzz::Decode(data, size);
  std::unique_ptr<float[]> adjust;
  if ((c.flags & adjfuzz::kNullAdjust) == 0) {
    // A separate array of the exact size is used because a vector filled by push_back may have
    // spare capacity that would hide a read past the end. Under kNullAdjust the pointer stays null
    // while adjustCount keeps its decoded value, so a null array can come with a nonzero count.
    adjust.reset(new float[c.adjust.size()]);
    for (size_t i = 0; i < c.adjust.size(); ++i) adjust[i] = c.adjust[i];
  }
  const tagSIZE* sizeArg = (c.flags & adjfuzz::kHasSize) != 0 ? &c.size : nullptr;

  switch (c.selector) {
    case adjfuzz::kPolygon: {
      // The statistics are cleared right before the call so that they count its allocations only.
      PDAllocMemResetStats();
      // A marker that no valid result can equal: a null return must leave it untouched.
      uint32_t count = 0xFFFFFFFFu;
      tagPDPoint* p = GetAdjPolygon(c.shapeType, c.rect, c.adjustCount, adjust.get(), c.flipH,
                                    c.flipV, &count, sizeArg);
      // Taken before Consume frees the block. A result of 10 points, for instance, must show one
      // call with a last size of 80 bytes, 8 for each point.
      const PDAllocMemStats stats = PDAllocMemGetStats();
      if (p == nullptr) {
        Check(stats.calls == 0 && count == 0xFFFFFFFFu);
        break;
      }
      // One block of exactly the points handed back.
      Check(stats.calls == 1 && count > 0 && count <= 64 && stats.lastSize == 8u * count);
      Consume(p, count);
      break;
    }
    case adjfuzz::kArc: {
      tagAdjRect box{};
      tagPDPoint p1{}, p2{};
      GetAdjArc(c.rect, c.adjustCount, adjust.get(), c.flipH, c.flipV, &box, &p1, &p2);
      break;
    }
    case adjfuzz::kDonut: {
      tagAdjRect outer{}, inner{};
      GetAdjDonut(c.rect, c.adjustCount, adjust.get(), c.flipH, c.flipV, &outer, &inner);
      break;
    }
    case adjfuzz::kBlockArc: {
      tagAdjRect outer{}, inner{};
      tagPDPoint o1{}, o2{}, i1{}, i2{};
      const bool ok = GetAdjBlockArc(c.rect, c.adjustCount, adjust.get(), c.flipH, c.flipV, &outer, &o1,
                                     &o2, &inner, &i1, &i2);
      // The band is symmetric about the vertical centre line.
      const int64_t mid2 = 2 * (int64_t(c.rect.left) + ((int64_t(c.rect.right) - c.rect.left) >> 1));
      // An x at either int32 limit is treated as clamped, and the sum rule is then waived, though
      // the y values must still agree. For a rectangle from 0 to 1000, unclamped ends must add up
      // to 1000; from 0 to 5 the centre rounds down to 2 and the sum is 4.
      const bool held = o1.x == INT32_MAX || o1.x == INT32_MIN || o2.x == INT32_MAX || o2.x == INT32_MIN;
      Check(!ok || (o1.y == o2.y && i1.y == i2.y && (held || int64_t(o1.x) + o2.x == mid2)));
      break;
    }
    case adjfuzz::kCurveLengths: {
      int32_t a = 0, b = 0, t = 0;
      const float* v = adjust.get();
      // Only the remainder picks the function, but the bracket and brace calls get the whole
      // shapeType, so 13 and 21 both reach case 5 with different codes.
      switch (c.shapeType % 8) {
        case 0: GetAdjSun(c.rect, c.adjustCount, v, c.flipH, c.flipV, &a, &b); break;
        case 1: GetAdjMoon(c.rect, c.adjustCount, v, c.flipH, c.flipV, &a); break;
        case 2: GetAdjDoubleBracket(c.rect, c.adjustCount, v, c.flipH, c.flipV, &a, &b, sizeArg); break;
        case 3: GetAdjDoubleBrace(c.rect, c.adjustCount, v, c.flipH, c.flipV, &a, &b, sizeArg); break;
        case 4: GetAdjPlaque(c.rect, c.adjustCount, v, c.flipH, c.flipV, &a, &b, sizeArg); break;
        case 5: GetAdjSingleBracket(c.shapeType, c.rect, c.adjustCount, v, c.flipH, c.flipV, &a, &b); break;
        case 6: GetAdjSingleBrace(c.shapeType, c.rect, c.adjustCount, v, c.flipH, c.flipV, &a, &b, &t); break;
        default: GetAdjBentArrow(c.rect, c.adjustCount, v, c.flipH, c.flipV); break;
      }
      // Reading the results into a volatile keeps them in use. They start at 0 because no case
      // writes all three except the brace.
      volatile int64_t sink = int64_t(a) + b + t;
      (void)sink;
      break;
    }
    case adjfuzz::kOpenLines: {
      const float* v = adjust.get();
      // The tenth value serves as the rotation, or 0 if there are fewer. It comes from the decoded
      // call, so it applies even when the adjust pointer is null.
      const float rotation = c.adjust.size() > 9 ? c.adjust[9] : 0.0f;
      uint32_t count = 0xFFFFFFFFu;
      tagPDPoint* p = nullptr;
      switch (c.shapeType % 4) {
        case 0: {
          uint32_t* counts = nullptr;
          uint32_t lines = 0;
          p = GetAdjPolyPolyline(c.shapeType, c.rect, c.adjustCount, v, c.flipH, c.flipV, &counts, &lines);
          Check(p == nullptr || (counts != nullptr && (lines == 1 || lines == 2)));
          // This call reports points per line, not a total, so the marker is replaced by the sum
          // over its one or two lines.
          count = 0;
          if (p != nullptr)
            for (uint32_t i = 0; i < lines; ++i) count += counts[i];
          // The counts are a block of their own, freed once they have been summed; Consume frees
          // only the points.
          PDFreeMem(counts);
          break;
        }
        case 1: p = GetAdjStraightConnector(c.rect, c.adjustCount, v, c.flipH, c.flipV, &count); break;
        case 2: p = GetAdjElbowConnector(c.rect, c.adjustCount, v, c.flipH, c.flipV, rotation, &count); break;
        default: p = GetAdjMeasure(c.rect, c.adjustCount, v, c.flipH, c.flipV, rotation, &count); break;
      }
      if (p != nullptr) {
        // Also catches a connector or measure call that returns points but leaves count at its
        // marker.
        Check(count <= 6);
        Consume(p, count);
      }
      break;
    }
    case adjfuzz::kRoundCallouts: {
      const float* v = adjust.get();
      if (c.shapeType % 3 == 2) {
        tagAdjRect b1{}, b2{}, b3{};
        GetAdjCloudCallout(c.rect, c.adjustCount, v, c.flipH, c.flipV, &b1, &b2, &b3);
        volatile int64_t sink = int64_t(b1.left) + b2.top + b3.right;
        (void)sink;
        break;
      }
      tagPDPoint* p = c.shapeType % 3 == 0 ? GetAdjRoundedRectangularCallout(c.rect, c.adjustCount, v, c.flipH, c.flipV)
                                           : GetAdjOvalCallout(c.rect, c.adjustCount, v, c.flipH, c.flipV);
      // These two functions report no count, so a result is taken to hold three points.
      if (p != nullptr) Consume(p, 3);
      break;
    }
    default: {
      if (c.shapeType >= 128) {
        const float* v = adjust.get();
        uint32_t w = 0, h = 0;
        int32_t a = 0, b = 0;
        tagAdjRect r1{}, r2{}, r3{}, r4{};
        tagPDPoint p1{}, p2{};
        switch (c.shapeType % 8) {
          case 0: {
            // The quotient picks the code, since the remainder by 8 is already 0 here: 128 gives
            // 16 % 3 = 1 and code 62, 136 gives 2 and 69, 144 gives 0 and 5.
            static const uint8_t kCodes[] = {5, 62, 69};
            GetAdjRoundRect(kCodes[c.shapeType / 8 % 3], c.rect, c.adjustCount, v, c.flipH, c.flipV, &w, &h,
                            sizeArg);
            break;
          }
          case 1: GetAdjCaption(c.shapeType, c.rect, c.adjustCount, v, c.flipH, c.flipV, &w, &h); break;
          case 2: GetAdjBevel(c.shapeType, c.rect, c.adjustCount, v, c.flipH, c.flipV, &w); break;
          case 3: GetAdjCan(c.rect, c.adjustCount, v, c.flipH, c.flipV, &r1, &a); break;
          case 4: GetAdjCube(c.rect, c.adjustCount, v, c.flipH, c.flipV, &r1, &a, &b, sizeArg); break;
          case 5: GetAdjFoldedCorner(c.rect, c.adjustCount, v, c.flipH, c.flipV, &r1, &p1); break;
          case 6:
            GetAdjSmileyFace(c.rect, c.adjustCount, v, c.flipH, c.flipV, &r1, &r2, &r3, &r4, &p1, &p2);
            break;
          default:
            // Reached when shapeType % 8 is 7, such as 135, and passes that number on as the code.
            GetAdjRoundRect(c.shapeType, c.rect, c.adjustCount, v, c.flipH, c.flipV, &w, &h, sizeArg);
            break;
        }
        volatile int64_t sink = int64_t(w) + h + a + b + r1.top + r4.right + p1.x + p2.y;
        (void)sink;
        break;
      }
      tagAdjRect outer{}, inner{};
      float angle = 0;
      const bool ok = GetAdjNoSymbol(c.rect, c.adjustCount, adjust.get(), c.flipH, c.flipV,
                                     &outer, &inner, &angle);
      // A successful call may return only one of these two angles; a failed one is not checked.
      Check(!ok || angle == 45.0f || angle == 135.0f);
      break;
    }
  }
  return 0;
}
