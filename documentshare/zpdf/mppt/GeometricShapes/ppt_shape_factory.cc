/*
 * Builds the Ppt forms of a set of figures, under the same method names that ShapeFactory uses for
 * its own forms. Each method constructs one object from the given property and hands sole
 * ownership to the caller as a Shape. Nothing here calls Make(), so producing the paths is left to
 * the caller.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/shape_factory.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"
#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/line_callout_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

namespace pd_geometric {

std::unique_ptr<Shape> PptShapeFactory::MakeCan(const GeometricProperty& p) {
  return std::make_unique<PptCan>(p);
}

// PptDonut keeps Donut's drawing and replaces only GetDualRect, which supplies the two ellipses'
// boxes.
std::unique_ptr<Shape> PptShapeFactory::MakeDonut(const GeometricProperty& p) {
  return std::make_unique<PptDonut>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeArc(const GeometricProperty& p) {
  return std::make_unique<PptArc>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeChord(const GeometricProperty& p) {
  return std::make_unique<PptChord>(p);
}

// PptBlockArc checks for two adjust values where BlockArc checks for three, so the property must
// carry the values meant for this form.
std::unique_ptr<Shape> PptShapeFactory::MakeBlockArc(const GeometricProperty& p) {
  return std::make_unique<PptBlockArc>(p);
}

// Only the calculation of the two boxes differs from NoSymbal; the bar and the cut-out segments
// are drawn by the inherited code.
std::unique_ptr<Shape> PptShapeFactory::MakeNoSymbal(const GeometricProperty& p) {
  return std::make_unique<PptNoSymbal>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeBentArrow(const GeometricProperty& p) {
  return std::make_unique<PptBentArrow>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeUTurnArrow(const GeometricProperty& p) {
  return std::make_unique<PptUTurnArrow>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeHeart(const GeometricProperty& p) {
  return std::make_unique<PptHeart>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeCircularArrow(const GeometricProperty& p) {
  return std::make_unique<PptCircularArrow>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeFoldedCorner(const GeometricProperty& p) {
  return std::make_unique<PptFoldedCorner>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeAccentBarOfLineCallout(const GeometricProperty& p) {
  return std::make_unique<PptAccentBar>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeInternalStorage(const GeometricProperty& p) {
  return std::make_unique<PptInternalStorage>(p);
}

std::unique_ptr<Shape> PptShapeFactory::MakeStripedRightArrow(const GeometricProperty& p) {
  return std::make_unique<PptStripedRightArrow>(p);
}

// The custom action button is a Bevel here, while ShapeFactory's method of this name returns a
// flat Rectangle.
std::unique_ptr<Shape> PptShapeFactory::MakeActionButtonCustom(const GeometricProperty& p) {
  return std::make_unique<Bevel>(p);
}

}  // namespace pd_geometric
