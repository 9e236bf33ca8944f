/*
 * Paints freeform outlines given as parallel arrays of points and entry types. The two older
 * entries flatten the whole list and draw shadow, fill and stroke at once. The V2 entries first
 * cut the list into sub-paths at header and end markers, then pass each to a path function, which
 * cuts it again at move-tos and calls an XML entry for each piece. Those hand back flattened
 * points and a region, collected in a pathData that owns them until ReleasePathData. Both V2
 * entries stroke only after every sub-path has been filled.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptrns.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/context.h"

namespace pdpptwin {
namespace {

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
// Both fields must be none: a line with only one of them set to none is still stroked.
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}
bool Preset(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
bool ThreeD(const tagPDPptThreeDFormat* t) { return t != nullptr && t->kind != 0; }
unsigned char Flag(int v) { return static_cast<unsigned char>(v); }

// Tags in the types array. Type 0 is a plain point, and kHeader and kEnd bracket a sub-path for
// SubPaths.
constexpr int32_t kMoveTo = 2, kCurve = 1, kLast = 6, kHeader = 7, kEnd = 8;

// How Flatten reads the types. kOlder lets any nonzero type start a curve if curve entries follow.
// kNewer also skips types it does not draw and stops at kLast. kClosed makes a curve of any
// nonzero entry with two more after it, and repeats the first point at the end.
enum class Layout { kOlder, kNewer, kClosed };

// Appends the flattened cubic a, b, c, d without its first point.
bool AppendCurve(std::vector<tagPOINT>& out, tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d) {
  const tagPOINT four[4] = {a, b, c, d};
  int n = 0;
  tagGemIntPoint* flat = BezierToPolyline2(four, 4, &n, 0);
  if (flat == nullptr || n <= 0) {
    std::free(flat);
    return false;
  }
  const auto* pts = reinterpret_cast<const tagPOINT*>(flat);
  // The first flattened point is a itself, which is normally already the end of the outline;
  // adding it again would double the joint.
  out.insert(out.end(), pts + 1, pts + n);
  std::free(flat);
  return true;
}

// The outline of the entries, curves flattened; false when a flattening
// fails.
bool Flatten(const tagPOINT* p, const int32_t* t, unsigned long n, Layout layout, std::vector<tagPOINT>& out) {
  out.clear();
  if (n == 0) return true;
  // Entry 0 is the starting point whatever its type, so t[0] is never read. With kOlder, types 2,
  // 1, 1, 1, 0 give the start, one curve through entries 1 to 3 and a straight edge to entry 4.
  out.push_back(p[0]);
  unsigned long i = 1;
  while (i < n) {
    const int32_t type = t[i];
    if (layout == Layout::kClosed) {
      // Entries too near the end to complete a curve become plain points: with 6 entries, all
      // nonzero after the first, 1 to 3 form a curve and 4 and 5 are straight.
      if (type != 0 && i + 2 < n) {
        if (!AppendCurve(out, p[i - 1], p[i], p[i + 1], p[i + 2])) return false;
        i += 3;
      } else {
        out.push_back(p[i++]);
      }
      continue;
    }
    if (layout == Layout::kNewer) {
      if (type >= 3 && type <= 5) {
        ++i;
        continue;
      }
      // The point at kLast still belongs to the outline; entries after it are ignored.
      if (type == kLast) {
        out.push_back(p[i]);
        break;
      }
      // This also skips a move-to inside the list. Pieces from SplitPath have none, since each
      // move-to there starts a piece of its own as entry 0.
      if (type != 0 && type != kCurve) {
        ++i;
        continue;
      }
    }
    if (type == 0) {
      out.push_back(p[i++]);
      continue;
    }
    // A type that may start a curve.
    if (i + 2 < n) {
      if (t[i + 1] == kCurve && t[i + 2] == kCurve) {
        if (!AppendCurve(out, p[i - 1], p[i], p[i + 1], p[i + 2])) return false;
        i += 3;
      } else if (t[i + 1] == kCurve) {
        if (!AppendCurve(out, p[i - 1], p[i], p[i + 1], p[i + 2])) return false;
        i += 2;
      } else {
        out.push_back(p[i++]);
      }
      continue;
    }
    // Only two control points are left, so p[0] serves as the end. With 6 entries and i at 4, the
    // curve is p[3], p[4], p[5], p[0]; both entries are used up, hence the break.
    if (i + 2 == n && t[i + 1] == kCurve) {
      // A curve that closes the outline on its first point.
      if (!AppendCurve(out, p[i - 1], p[i], p[i + 1], p[0])) return false;
      break;
    }
    out.push_back(p[i++]);
  }
  // The loop does not close this layout by itself, so without the repeated point a stroke would
  // lack its last edge.
  if (layout == Layout::kClosed) out.push_back(p[0]);
  return true;
}

// 1: go on; 0: refused; -1: nothing to paint.
int Check(unsigned long count, const tagPOINT* points, const int32_t* types) {
  // The count is tested before the pointers, so an empty freeform with null arrays is not refused.
  // The int entries turn this -1 into a result of 1.
  if (count == 0) return -1;
  if (points == nullptr || types == nullptr || count > kMaxFreeformEntries) return 0;
  return 1;
}

// Shared body of the two older entries. The Line type selects the matching shadow and stroke
// functions at compile time, while extended selects only the layout. The drawing order matters:
// the fill covers the shadow, and the stroke goes on top.
template <class Line>
int OlderFreeform(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                  float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                  tagPDPptFillFormat* fill, Line* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD,
                  bool extended) {
  const int ok = Check(count, points, types);
  if (ok <= 0) return ok < 0 ? 1 : 0;
  std::vector<tagPOINT> outline;
  if (!Flatten(points, types, count, extended ? Layout::kClosed : Layout::kOlder, outline)) return 0;
  const unsigned long n = outline.size();
  if (Preset(shadow)) {
    if constexpr (std::is_same_v<Line, tagPDPptLineFormatEx>)
      ShadowWindowsPolygonEx(gc, outline.data(), n, origin, size, fill, line, shadow, rotation, &centre);
    else
      ShadowWindowsPolygon(gc, outline.data(), n, origin, size, fill, line, shadow, rotation, &centre);
  }
  // With a 3D format the call ends here and reports success: a preset shadow has been drawn, but
  // no fill or stroke.
  if (ThreeD(threeD)) return 1;
  if (!NoFill(fill))
    FillWindowsPolygon(gc, outline.data(), n, origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV));
  if constexpr (std::is_same_v<Line, tagPDPptLineFormatEx>) {
    // The null test must come before &line->line: forming a member's address from a null pointer
    // is undefined, and NoLine could not be relied on to notice it.
    if (line != nullptr && !NoLine(&line->line)) StrokeWindowsPolylineEx(gc, outline.data(), n, line, rotation, &centre);
  } else {
    if (!NoLine(line)) StrokeWindowsPolyline(gc, outline.data(), n, line, rotation, &centre);
  }
  return 1;
}

// Hands out the outline and its region as the piece members promise.
int HandOut(GraphicContext* gc, const std::vector<tagPOINT>& outline, tagPOINT origin, tagSIZE size,
            tagPDPptFillFormat* fill, float rotation, tagPOINT centre, tagPOINT** outPoints, unsigned long* outCount,
            PDMutablePath** outRegion) {
  // Each output is optional. The region stays null when there is no fill or no outline; otherwise
  // the caller owns it.
  if (outRegion != nullptr) {
    *outRegion = nullptr;
    if (!NoFill(fill) && !outline.empty())
      *outRegion = CreatePolygonRegion(gc, outline.data(), outline.size(), origin, size, fill, rotation, &centre);
  }
  // Points are handed out only if both pointers are given, since an array without its count would
  // be of no use.
  if (outPoints != nullptr && outCount != nullptr) {
    *outPoints = nullptr;
    *outCount = 0;
    if (!outline.empty()) {
      // The outline is a local of the calling entry, so the caller needs its own copy. It comes
      // from PDAllocMem, to match the PDFreeMem in ReleasePathData.
      auto* copy = static_cast<tagPOINT*>(PDAllocMem(outline.size() * sizeof(tagPOINT)));
      if (copy == nullptr) {
        // The region made above is taken back, so a result of 0 leaves nothing for the caller to
        // free.
        if (outRegion != nullptr) {
          delete *outRegion;
          *outRegion = nullptr;
        }
        return 0;
      }
      std::memcpy(copy, outline.data(), outline.size() * sizeof(tagPOINT));
      *outPoints = copy;
      *outCount = outline.size();
    }
  }
  return 1;
}

// The XML entries call this before any check. Their early returns, including the successful ones
// for an empty list or a 3D format, then leave null pointers and a zero count.
void ClearOutputs(tagPOINT** outPoints, unsigned long* outCount, PDMutablePath** outRegion) {
  if (outPoints != nullptr) *outPoints = nullptr;
  if (outCount != nullptr) *outCount = 0;
  if (outRegion != nullptr) *outRegion = nullptr;
}

// Fills a region that lies in device units over the frame.
void FillRegionOnce(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float rotation,
                    tagPOINT centre, tagPDPptFillFormat* fill, const tagPOINT* points, unsigned long count, int flipH,
                    int flipV) {
  platform::gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (cg == nullptr || region == nullptr) return;
  // A private copy, because the points may be converted below and the caller's array is const.
  // Null points give an empty vector whatever the count.
  std::vector<tagPOINT> pts(points, points + (points != nullptr ? count : 0));
  // The region is already in device units but the points and centre are in logical ones, so they
  // are converted to match unless the map mode is pixels already. The centre is a by-value
  // parameter, so the caller's stays as it was.
  if (gc->GetMapMode() != GraphicContext::kMapPixels) {
    if (!pts.empty()) PDPointsLPtoDP(gc, pts.data(), static_cast<int>(pts.size()));
    PDPointsLPtoDP(gc, &centre, 1);
  }
  // Save and Restore keep graphics state changed during the fill from reaching later drawing.
  cg->Save();
  cg->BeginPath();
  PDAddPath(*cg, *region);
  cg->ClosePath();
  FillWindowsRegion(gc, region, origin, size, rotation, centre, fill, pts.empty() ? nullptr : pts.data(), pts.size(),
                    Flag(flipH), Flag(flipV));
  cg->Restore();
}

// The pieces of a sub-path: entry 0 and every later move-to start one.
std::vector<unsigned long> PieceStarts(unsigned long count, const int32_t* types) {
  // Types 2, 0, 0, 2, 0 give starts 0 and 3. Entry 0 counts once, whether or not it is a move-to.
  std::vector<unsigned long> starts;
  for (unsigned long i = 0; i < count; ++i)
    if (i == 0 || types[i] == kMoveTo) starts.push_back(i);
  return starts;
}

// Runs piece on each part and gathers the results: one run of points for each part and one region
// joined from all of them. The callback's return value is not looked at; a part that yields
// nothing keeps its place as a run with null points, which the stroke loops skip. The caller must
// pass the result to ReleasePathData.
template <class Piece>
pathData SplitPath(unsigned long count, const tagPOINT* points, const int32_t* types, bool keepRegion, Piece piece) {
  pathData out{};
  if (Check(count, points, types) <= 0) return out;
  const std::vector<unsigned long> starts = PieceStarts(count, types);
  out.runs = static_cast<tagPDPointRun*>(PDAllocMem0(starts.size() * sizeof(tagPDPointRun)));
  if (out.runs == nullptr) return out;
  // The count is set only once the array exists, so a failed allocation returns an empty pathData.
  out.runCount = static_cast<uint32_t>(starts.size());
  std::unique_ptr<PDMutablePath> joined;
  for (size_t k = 0; k < starts.size(); ++k) {
    // A part ends where the next begins, and the last ends at count: starts 0 and 3 with 5 entries
    // give lengths 3 and 2.
    const unsigned long from = starts[k], to = k + 1 < starts.size() ? starts[k + 1] : count;
    tagPOINT* pts = nullptr;
    unsigned long n = 0;
    PDMutablePath* region = nullptr;
    piece(to - from, points + from, types + from, &pts, &n, &region);
    // From here the run owns pts.
    out.runs[k] = {pts, static_cast<uint32_t>(n)};
    std::unique_ptr<PDMutablePath> own(region);
    if (!own) continue;
    // The first region becomes the one that collects the others. Later ones are combined into it
    // and freed when own goes out of scope.
    if (!joined) joined = std::move(own);
    else CombineRgn(joined.get(), joined.get(), own.get(), 1);
  }
  out.region = joined.release();
  // keepRegion decides only whether the source points are recorded; the joined region is handed
  // over either way.
  if (!keepRegion) return out;
  // Borrowed from the caller, not copied: the array must outlive the pathData, and ReleasePathData
  // leaves it alone.
  out.sourcePoints = const_cast<tagPOINT*>(points);
  out.sourceCount = static_cast<uint32_t>(count);
  return out;
}

// The sub-paths of a newer freeform: (first entry, entry count, stroke flag,
// fill flag). A header must have its flags and a first entry before its
// end marker.
struct SubPath {
  // first is an index into the whole list, so points and types are both offset by it.
  unsigned long first, count;
  int32_t stroked, filled;
};
// A header at 0 and an end at 9 give first 4 and count 5, with the flags read from types 1 and 3.
// A second header before the end starts over, an end without a header is ignored, and a header
// that never ends is dropped.
std::vector<SubPath> SubPaths(unsigned long count, const int32_t* types) {
  std::vector<SubPath> out;
  bool open = false;
  unsigned long header = 0;
  for (unsigned long i = 0; i < count; ++i) {
    if (types[i] == kHeader) {
      open = true;
      header = i;
    } else if (types[i] == kEnd && open) {
      open = false;
      // The test drops sub-paths without entries and also keeps header + 1 and header + 3 below i,
      // so the flags are read within the array.
      if (header + 4 < i) out.push_back({header + 4, i - (header + 4), types[header + 1], types[header + 3]});
    }
  }
  return out;
}

}  // namespace

int WindowsPlayFreeform(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                        float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                        tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                        tagPDPptThreeDFormat* threeD) {
  return OlderFreeform(gc, count, points, types, rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                       threeD, false);
}

int WindowsPlayFreeformEx(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                          float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD) {
  return OlderFreeform(gc, count, points, types, rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                       threeD, true);
}

// Produces data and strokes or fills nothing: the flips, line and shadow are unnamed and have no
// effect. The caller takes over the points and region.
int WindowsPlayFreeformXML(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                           float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int, int,
                           tagPDPptFillFormat* fill, tagPDPptLineFormat*, tagPDPptShadowFormat*,
                           tagPDPptThreeDFormat* threeD, tagPOINT** outPoints, unsigned long* outCount,
                           PDMutablePath** outRegion) {
  ClearOutputs(outPoints, outCount, outRegion);
  const int ok = Check(count, points, types);
  if (ok <= 0) return ok < 0 ? 1 : 0;
  std::vector<tagPOINT> outline;
  if (!Flatten(points, types, count, Layout::kNewer, outline)) return 0;
  // This comes after flattening, so a bad curve still returns 0. With a 3D format the outputs stay
  // empty and the result is 1.
  if (ThreeD(threeD)) return 1;
  return HandOut(gc, outline, origin, size, fill, rotation, centre, outPoints, outCount, outRegion);
}

int WindowsPlayFreeformExXML(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int, int,
                             tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD, tagPOINT** outPoints, unsigned long* outCount,
                             PDMutablePath** outRegion) {
  ClearOutputs(outPoints, outCount, outRegion);
  const int ok = Check(count, points, types);
  if (ok <= 0) return ok < 0 ? 1 : 0;
  std::vector<tagPOINT> outline;
  if (!Flatten(points, types, count, Layout::kClosed, outline)) return 0;
  // Unlike the plain XML entry, this one draws: each piece gets its preset shadow here, before the
  // caller fills anything, and also when a 3D format then ends the call.
  if (Preset(shadow) && fill != nullptr)
    ShadowWindowsPolygonEx(gc, outline.data(), outline.size(), origin, size, fill, line, shadow, rotation, &centre);
  if (ThreeD(threeD)) return 1;
  return HandOut(gc, outline, origin, size, fill, rotation, centre, outPoints, outCount, outRegion);
}

// Leaves the joined region in the result for the caller to fill, and records the source points,
// which WindowsPlayFreeformV2 passes along with that fill.
pathData WindowsPlayPath(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                         float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                         tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                         tagPDPptThreeDFormat* threeD) {
  return SplitPath(count, points, types, true,
                   [&](unsigned long n, const tagPOINT* p, const int32_t* t, tagPOINT** op, unsigned long* on,
                       PDMutablePath** region) {
                     WindowsPlayFreeformXML(gc, n, p, t, rotation, centre, origin, size, flipH, flipV, fill, line,
                                            shadow, threeD, op, on, region);
                   });
}

// Fills the joined region itself before returning, so the result carries only the runs for
// stroking and its region is null.
pathData WindowsPlayPathEx(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                           float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                           tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                           tagPDPptThreeDFormat* threeD) {
  pathData out = SplitPath(count, points, types, false,
                           [&](unsigned long n, const tagPOINT* p, const int32_t* t, tagPOINT** op, unsigned long* on,
                               PDMutablePath** region) {
                             WindowsPlayFreeformExXML(gc, n, p, t, rotation, centre, origin, size, flipH, flipV, fill,
                                                      line, shadow, threeD, op, on, region);
                           });
  // Ownership moves here, and clearing the field stops ReleasePathData from deleting the region a
  // second time.
  std::unique_ptr<PDMutablePath> joined(out.region);
  out.region = nullptr;
  if (joined && out.runCount > 0) {
    const tagPDPointRun& last = out.runs[out.runCount - 1];
    FillRegionOnce(gc, joined.get(), origin, size, rotation, centre, fill, last.points, last.count, flipH, flipV);
  }
  return out;
}

void ReleasePathData(pathData& path) {
  if (path.runs != nullptr) {
    for (uint32_t i = 0; i < path.runCount; ++i) PDFreeMem(path.runs[i].points);
    PDFreeMem(path.runs);
  }
  delete path.region;
  // Resetting the record makes a second call harmless.
  path = pathData{};
}

namespace {

// Releases every path on each way out of the V2 entries. pathData holds raw pointers, so copying a
// Paths would free them twice.
struct Paths {
  std::vector<pathData> list;
  ~Paths() {
    for (pathData& p : list) ReleasePathData(p);
  }
};

}  // namespace

// Works in two passes: first every sub-path is turned into runs and a region, then everything is
// painted in layers over the whole freeform. Points outside a header and end pair are not drawn.
int WindowsPlayFreeformV2(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                          float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD) {
  const int ok = Check(count, points, types);
  if (ok <= 0) return ok < 0 ? 1 : 0;
  // Refused because the record is copied for each sub-path below.
  if (fill == nullptr) return 0;
  Paths paths;
  for (const SubPath& sub : SubPaths(count, types)) {
    tagPDPptFillFormat own = *fill;  // the caller's record is never changed
    // With no fill kind HandOut makes no region, and the fill loop below passes over this
    // sub-path.
    if (sub.filled == 0) own.kind = kPptNone;
    pathData p = WindowsPlayPath(gc, sub.count, points + sub.first, types + sub.first, rotation, centre, origin, size,
                                 flipH, flipV, &own, line, shadow, threeD);
    p.stroked = sub.stroked;
    // The list now holds the owning copy of the pointers, so p itself must not be released.
    paths.list.push_back(p);
  }
  const bool effect = shadow != nullptr && shadow->xml.present != 0;
  const auto effectShadow = [&](unsigned char kind) {
    if (effect && shadow->xml.kind == kind && !paths.list.empty())
      WindowsRenderFreeformShadow(gc, paths.list.data(), paths.list.size(), origin,
                                  types, size, fill, line, shadow, rotation, &centre);
  };
  // Kind 48 is drawn before the fills and so lies beneath them; kind 49 follows after the fills
  // but before the strokes.
  effectShadow(48);
  for (const pathData& p : paths.list)
    if (p.region != nullptr)
      FillRegionOnce(gc, p.region, origin, size, rotation, centre, fill, p.sourcePoints, p.sourceCount, flipH, flipV);
  effectShadow(49);
  // Strokes come last, so that the fill of one sub-path cannot cover the line of another.
  if (!NoLine(line)) {
    for (const pathData& p : paths.list) {
      if (p.stroked == 0) continue;
      for (uint32_t k = 0; k < p.runCount; ++k)
        if (p.runs[k].points != nullptr)
          StrokeWindowsPolyline(gc, p.runs[k].points, p.runs[k].count, line, rotation, &centre);
    }
  }
  return 1;
}

// Differs from the plain V2 entry in that WindowsPlayPathEx fills each sub-path while the loop is
// still collecting them; only the strokes wait for the second loop. It also needs a line, since
// that record is copied too.
int WindowsPlayFreeformExV2(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                            float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                            tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                            tagPDPptThreeDFormat* threeD) {
  const int ok = Check(count, points, types);
  if (ok <= 0) return ok < 0 ? 1 : 0;
  if (fill == nullptr || line == nullptr) return 0;
  Paths paths;
  for (const SubPath& sub : SubPaths(count, types)) {
    tagPDPptFillFormat ownFill = *fill;
    tagPDPptLineFormatEx ownLine = *line;
    if (sub.stroked == 0) ownLine.line.dashStyle = kPptNone;
    // Works on the copy, so the next sub-path starts again from the caller's fill.
    if (sub.filled == 0) ownFill.kind = kPptNone;
    pathData p = WindowsPlayPathEx(gc, sub.count, points + sub.first, types + sub.first, rotation, centre, origin,
                                   size, flipH, flipV, &ownFill, &ownLine, shadow, threeD);
    p.stroked = sub.stroked;
    paths.list.push_back(p);
  }
  if (!NoLine(&line->line)) {
    for (const pathData& p : paths.list) {
      // The strokes use the caller's line, so the sub-path's own flag has to be checked here.
      if (p.stroked == 0) continue;
      for (uint32_t k = 0; k < p.runCount; ++k)
        if (p.runs[k].points != nullptr)
          StrokeWindowsPolylineEx(gc, p.runs[k].points, p.runs[k].count, line, rotation, &centre);
    }
  }
  return 1;
}

}  // namespace pdpptwin
