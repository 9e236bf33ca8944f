// The factories: an autoshape type code and its property become a new
// shape. The older-document factory replaces fifteen shapes by their
// variants; the virtual operations keep their slot order.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// The shape operations are virtual, so code holding a ShapeFactory gets whichever variant the
// concrete factory supplies, while MakeShape is one shared entry that a derived class cannot
// override. Shapes come back as unique_ptr, so the caller owns them. A new virtual operation
// belongs after the existing ones: with the usual table layouts, inserting one in the middle
// shifts the later slots, and callers built against the earlier order would reach the wrong
// operation.
class ShapeFactory {
 public:
  // A derived factory can be deleted through a ShapeFactory pointer; without the virtual
  // destructor that deletion would be undefined behaviour.
  virtual ~ShapeFactory() = default;

  // Null for a type code without a shape.
  std::unique_ptr<Shape> MakeShape(unsigned long type, const GeometricProperty& property);

  // Can and PptCan share their geometry and their adjust check and differ in the fill kind that
  // GetAdjustFillType returns, so a change to Can's paths reaches both.
  virtual std::unique_ptr<Shape> MakeCan(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDonut(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeArc(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakePie(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeChord(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeOval(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeVerticalScroll(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeHorizontalScroll(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeBlockArc(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeNoSymbal(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCube(const GeometricProperty& property);
  // Bevel is more than a shape of its own: an action button such as Sound runs Bevel::MakePaths
  // first and then lays its icon on top, so a change to the bevel shows there too.
  virtual std::unique_ptr<Shape> MakeBevel(const GeometricProperty& property);
  // SmileyFace takes adjust value 0 as the height of the mouth's middle, as a fraction of the box.
  // With no adjust values AdjustAt yields 0, which puts that middle on the top edge.
  virtual std::unique_ptr<Shape> MakeSmileyFace(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeLeftBracket(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeRightBracket(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDoubleBracket(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeLeftBrace(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeRightBrace(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDoubleBrace(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeSummingJunction(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeOr(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeBentArrow(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeUTurnArrow(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeMoon(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeSequentialAccessStorage(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeStoredData(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDirectAccessStorage(const GeometricProperty& property);
  // MagneticDisk is also the base of Can and DirectAccessStorage. Its GetRatio is virtual, and Can
  // supplies its own end-ellipse height through it.
  virtual std::unique_ptr<Shape> MakeMagneticDisk(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDelay(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDisplay(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakePunchedTape(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeRoundedRectangle(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeWave(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDoubleWave(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeHeart(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeRoundedRectangularCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeUpRibbon(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDownRibbon(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCircularArrow(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDocument(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeMultiDocument(const GeometricProperty& property);
  // Sun's adjust value 0 sets how far the body stays from the box edge, while the ray tips stay
  // fixed. At 0.25 in a box 400 wide, the body reaches 0.25 × 400 = 100 to each side of the
  // centre.
  virtual std::unique_ptr<Shape> MakeSun(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeOvalCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeBackOrPrevious(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeForwardOrNext(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeBeginning(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeEnd(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeHome(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeReturn(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeMovie(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeActionButtonDocument(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeSound(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeHelp(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeInformation(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCurvedRightArrow(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCurvedLeftArrow(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCurvedUpArrow(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCurvedDownArrow(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeAlternateProcess(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeTerminator(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakePlaque(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeLeftRightArrowCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeUpDownArrowCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeLeftArrowCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeRightArrowCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeDownArrowCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeUpArrowCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeRectangle(const GeometricProperty& property);
  // FoldedCorner exposes its flap and its outline corners as two virtual steps, GetCornerPath and
  // GetBoundedPoints. PptFoldedCorner overrides these two and inherits MakePaths, so the steps
  // must keep agreeing on where the fold lies.
  virtual std::unique_ptr<Shape> MakeFoldedCorner(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCurvedUpRibbon(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeCurvedDownRibbon(const GeometricProperty& property);
  // Being virtual, unlike MakeLineOfLineCallout, this lets the older-document factory change a
  // callout's bar while the line stays common to both factories.
  virtual std::unique_ptr<Shape> MakeAccentBarOfLineCallout(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakePredefinedProcess(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeInternalStorage(const GeometricProperty& property);
  // StripedRightArrow reads two adjust values: 0 places the base of the arrow head along the
  // width, 1 sets the distance of the shaft's edges from the top and bottom.
  virtual std::unique_ptr<Shape> MakeStripedRightArrow(const GeometricProperty& property);
  // Sort takes its outer corners from the property's rect but its middle from the property's
  // center, so the two must agree or the diamond comes out lopsided. Sun and StripedRightArrow are
  // likewise placed about center.
  virtual std::unique_ptr<Shape> MakeSort(const GeometricProperty& property);
  virtual std::unique_ptr<Shape> MakeActionButtonCustom(const GeometricProperty& property);

  // Not virtual, like the line callout operations after it: a call through ShapeFactory runs this
  // same body for either factory. A member of the same name in a derived class would hide it, not
  // override it.
  std::unique_ptr<Shape> MakeLineOfLineCallout(const GeometricProperty& property);
  // Line callouts: one shape carrying the line's and the bar's paths; the
  // box follows when the renderer calls Make.
  std::unique_ptr<Shape> MakeLineCallout(const GeometricProperty& property);
  std::unique_ptr<Shape> MakeLineCalloutNoBorder(const GeometricProperty& property);
  std::unique_ptr<Shape> MakeLineCalloutAccentBar(const GeometricProperty& property);
  std::unique_ptr<Shape> MakeLineCalloutBorderAndAccentBar(const GeometricProperty& property);
};

// For documents whose original version is below 100.
class PptShapeFactory : public ShapeFactory {
 public:
  // The override keyword turns a signature that drifts from the base into a compile error; without
  // it the function would become a new operation and callers would silently get the base shape.
  // Operations not redeclared here, such as MakePie, are inherited unchanged.
  std::unique_ptr<Shape> MakeCan(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeDonut(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeArc(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeChord(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeBlockArc(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeNoSymbal(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeBentArrow(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeUTurnArrow(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeHeart(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeCircularArrow(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeFoldedCorner(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeAccentBarOfLineCallout(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeInternalStorage(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeStripedRightArrow(const GeometricProperty& property) override;
  std::unique_ptr<Shape> MakeActionButtonCustom(const GeometricProperty& property) override;
};

}  // namespace pd_geometric
