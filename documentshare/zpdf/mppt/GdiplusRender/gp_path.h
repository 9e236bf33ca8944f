// A preset shape's outline as a drawable path, and the arrowheads at the
// ends of its open figures.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_line_cap.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"

namespace GdiplusRender {

class GpPath {
 public:
  explicit GpPath(pd_geometric::Path& path);
  GpPath(CGPath path, pd_geometric::PathFillType fill, pd_geometric::PathStrokeType stroke)
      : path_(std::move(path)), fillType_(fill), strokeType_(stroke) {}

  const CGPath& path() const { return path_; }
  // An arrowhead walker that found no head leaves an entry without a path.
  bool HasPath() const { return !path_.IsEmpty(); }
  bool HasFill() const { return fillType_ != pd_geometric::PathFillNone; }
  bool IsNormFill() const { return fillType_ == pd_geometric::PathFillNormal; }
  bool IsNoneFill() const { return fillType_ == pd_geometric::PathFillNone; }
  bool HasStroke() const { return strokeType_ != pd_geometric::PathStrokeNone; }
  bool NoHeadStroke() const { return strokeType_ == pd_geometric::PathStrokeNoHead; }
  bool IsAlwarsStrokeForShadow() const { return strokeType_ == pd_geometric::PathStrokeShadowAlways; }
  pd_geometric::PathFillType fillType() const { return fillType_; }
  pd_geometric::PathStrokeType strokeType() const { return strokeType_; }

 private:
  CGPath path_;
  pd_geometric::PathFillType fillType_;
  pd_geometric::PathStrokeType strokeType_;
};

// The start arrowheads of every open figure of `path` (possibly none).
CGPath MakeLineBeginCapPath(const pd_geometric::Path* path, const tagPDPptLineFormat& line);
// The end arrowheads of every open figure, or null when there is none.
std::unique_ptr<CGPath> MakeLineEndCapPath(const pd_geometric::Path* path, const tagPDPptLineFormat& line);

}  // namespace GdiplusRender
