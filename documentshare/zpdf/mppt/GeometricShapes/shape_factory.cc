/*
 * Turns a numeric shape type into a Shape object. MakeShape is the dispatcher: it picks a builder
 * method by type, or constructs a Polygon directly for the types drawn from the outline library.
 * Most builders only construct one class from the property and pass sole ownership to the caller,
 * without making any paths. The line callouts are the exception: they are assembled from a base
 * plus a line and perhaps an accent bar, and those parts are made at once so that their paths can
 * be shared into the base.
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

std::unique_ptr<Shape> ShapeFactory::MakeCan(const GeometricProperty& p) {
  return std::make_unique<Can>(p);
}

// Donut checks for one adjust value and gets its two boxes from the virtual GetDualRect, which is
// the method PptDonut replaces.
std::unique_ptr<Shape> ShapeFactory::MakeDonut(const GeometricProperty& p) {
  return std::make_unique<Donut>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeArc(const GeometricProperty& p) {
  return std::make_unique<Arc>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakePie(const GeometricProperty& p) {
  return std::make_unique<Pie>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeChord(const GeometricProperty& p) {
  return std::make_unique<Chord>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeOval(const GeometricProperty& p) {
  return std::make_unique<Oval>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeVerticalScroll(const GeometricProperty& p) {
  return std::make_unique<VerticalScroll>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeHorizontalScroll(const GeometricProperty& p) {
  return std::make_unique<HorizontalScroll>(p);
}

// BlockArc checks for three adjust values. Its angles and boxes come from virtual methods, so a
// derived form can change them and keep the drawing.
std::unique_ptr<Shape> ShapeFactory::MakeBlockArc(const GeometricProperty& p) {
  return std::make_unique<BlockArc>(p);
}

// NoSymbal checks for one adjust value. Its boxes come from the virtual CalculateDualRect, the one
// step that PptNoSymbal overrides.
std::unique_ptr<Shape> ShapeFactory::MakeNoSymbal(const GeometricProperty& p) {
  return std::make_unique<NoSymbal>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCube(const GeometricProperty& p) {
  return std::make_unique<Cube>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeBevel(const GeometricProperty& p) {
  return std::make_unique<Bevel>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeSmileyFace(const GeometricProperty& p) {
  return std::make_unique<SmileyFace>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeLeftBracket(const GeometricProperty& p) {
  return std::make_unique<LeftBracket>(p);
}

// RightBracket gets its direction in Transform, by mirroring, not from anything passed in here.
std::unique_ptr<Shape> ShapeFactory::MakeRightBracket(const GeometricProperty& p) {
  return std::make_unique<RightBracket>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDoubleBracket(const GeometricProperty& p) {
  return std::make_unique<DoubleBracket>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeLeftBrace(const GeometricProperty& p) {
  return std::make_unique<LeftBrace>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeRightBrace(const GeometricProperty& p) {
  return std::make_unique<RightBrace>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDoubleBrace(const GeometricProperty& p) {
  return std::make_unique<DoubleBrace>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeSummingJunction(const GeometricProperty& p) {
  return std::make_unique<SummingJunction>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeOr(const GeometricProperty& p) {
  return std::make_unique<Or>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeBentArrow(const GeometricProperty& p) {
  return std::make_unique<BentArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeUTurnArrow(const GeometricProperty& p) {
  return std::make_unique<UTurnArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeMoon(const GeometricProperty& p) {
  return std::make_unique<Moon>(p);
}

// This shape reads no adjust values: its tail starts at a fixed 0.8414 of the height, so a height
// of 1000 puts the tail's top edge 841 below the top.
std::unique_ptr<Shape> ShapeFactory::MakeSequentialAccessStorage(const GeometricProperty& p) {
  return std::make_unique<SequentialAccessStorage>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeStoredData(const GeometricProperty& p) {
  return std::make_unique<StoredData>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDirectAccessStorage(const GeometricProperty& p) {
  return std::make_unique<DirectAccessStorage>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeMagneticDisk(const GeometricProperty& p) {
  return std::make_unique<MagneticDisk>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDelay(const GeometricProperty& p) {
  return std::make_unique<Delay>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDisplay(const GeometricProperty& p) {
  return std::make_unique<Display>(p);
}

// The depth of the waves is a fixed fifth of the height, so adjust values in the property have no
// effect on this shape.
std::unique_ptr<Shape> ShapeFactory::MakePunchedTape(const GeometricProperty& p) {
  return std::make_unique<PunchedTape>(p);
}

// The adjust value is not looked at here. A missing or negative one shows up only when the paths
// are made, where MakePaths returns false.
std::unique_ptr<Shape> ShapeFactory::MakeRoundedRectangle(const GeometricProperty& p) {
  return std::make_unique<RoundedRectangle>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeWave(const GeometricProperty& p) {
  return std::make_unique<Wave>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDoubleWave(const GeometricProperty& p) {
  return std::make_unique<DoubleWave>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeHeart(const GeometricProperty& p) {
  return std::make_unique<Heart>(p);
}

// The property should carry three adjust values: the tip's two offsets from the centre, then the
// corner radius as a fraction of the smaller side.
std::unique_ptr<Shape> ShapeFactory::MakeRoundedRectangularCallout(const GeometricProperty& p) {
  return std::make_unique<RoundedRectangularCallout>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeUpRibbon(const GeometricProperty& p) {
  return std::make_unique<UpRibbon>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDownRibbon(const GeometricProperty& p) {
  return std::make_unique<DownRibbon>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCircularArrow(const GeometricProperty& p) {
  return std::make_unique<CircularArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDocument(const GeometricProperty& p) {
  return std::make_unique<Document>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeMultiDocument(const GeometricProperty& p) {
  return std::make_unique<MultiDocument>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeSun(const GeometricProperty& p) {
  return std::make_unique<Sun>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeOvalCallout(const GeometricProperty& p) {
  return std::make_unique<OvalCallout>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeBackOrPrevious(const GeometricProperty& p) {
  return std::make_unique<BackOrPrevious>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeForwardOrNext(const GeometricProperty& p) {
  return std::make_unique<ForwardOrNext>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeBeginning(const GeometricProperty& p) {
  return std::make_unique<Beginning>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeEnd(const GeometricProperty& p) {
  return std::make_unique<End>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeHome(const GeometricProperty& p) {
  return std::make_unique<Home>(p);
}

// Return draws Bevel's button first and its own arrow after it, so a change to Bevel also shows in
// this shape.
std::unique_ptr<Shape> ShapeFactory::MakeReturn(const GeometricProperty& p) {
  return std::make_unique<Return>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeMovie(const GeometricProperty& p) {
  return std::make_unique<Movie>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeActionButtonDocument(const GeometricProperty& p) {
  return std::make_unique<ActionButtonDocument>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeSound(const GeometricProperty& p) {
  return std::make_unique<Sound>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeHelp(const GeometricProperty& p) {
  return std::make_unique<Help>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeInformation(const GeometricProperty& p) {
  return std::make_unique<Information>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCurvedRightArrow(const GeometricProperty& p) {
  return std::make_unique<CurvedRightArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCurvedLeftArrow(const GeometricProperty& p) {
  return std::make_unique<CurvedLeftArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCurvedUpArrow(const GeometricProperty& p) {
  return std::make_unique<CurvedUpArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCurvedDownArrow(const GeometricProperty& p) {
  return std::make_unique<CurvedDownArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeAlternateProcess(const GeometricProperty& p) {
  return std::make_unique<AlternateProcess>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeTerminator(const GeometricProperty& p) {
  return std::make_unique<Terminator>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakePlaque(const GeometricProperty& p) {
  return std::make_unique<Plaque>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeLeftRightArrowCallout(const GeometricProperty& p) {
  return std::make_unique<LeftRightArrowCallout>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeUpDownArrowCallout(const GeometricProperty& p) {
  return std::make_unique<UpDownArrowCallout>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeLeftArrowCallout(const GeometricProperty& p) {
  return std::make_unique<LeftArrowCallout>(p);
}

// RightArrowCallout reads adjust values 0 and 2 as one minus the stored value, so the property
// must hold them in that complementary form.
std::unique_ptr<Shape> ShapeFactory::MakeRightArrowCallout(const GeometricProperty& p) {
  return std::make_unique<RightArrowCallout>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeDownArrowCallout(const GeometricProperty& p) {
  return std::make_unique<DownArrowCallout>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeUpArrowCallout(const GeometricProperty& p) {
  return std::make_unique<UpArrowCallout>(p);
}

// Besides serving its own types, Rectangle is the box that PredefinedProcess builds for its
// outline, and MakeActionButtonCustom returns it too.
std::unique_ptr<Shape> ShapeFactory::MakeRectangle(const GeometricProperty& p) {
  return std::make_unique<Rectangle>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeFoldedCorner(const GeometricProperty& p) {
  return std::make_unique<FoldedCorner>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCurvedUpRibbon(const GeometricProperty& p) {
  return std::make_unique<CurvedUpRibbon>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeCurvedDownRibbon(const GeometricProperty& p) {
  return std::make_unique<CurvedDownRibbon>(p);
}

// No type in MakeShape leads here directly. The bar is a part that the two accent-bar callout
// builders attach.
std::unique_ptr<Shape> ShapeFactory::MakeAccentBarOfLineCallout(const GeometricProperty& p) {
  return std::make_unique<AccentBar>(p);
}

// The inner lines sit at a fixed 0.3786 of the width either side of the centre: a width of 1000
// puts them 379 away. No adjust value moves them.
std::unique_ptr<Shape> ShapeFactory::MakePredefinedProcess(const GeometricProperty& p) {
  return std::make_unique<PredefinedProcess>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeInternalStorage(const GeometricProperty& p) {
  return std::make_unique<InternalStorage>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeStripedRightArrow(const GeometricProperty& p) {
  return std::make_unique<StripedRightArrow>(p);
}

std::unique_ptr<Shape> ShapeFactory::MakeSort(const GeometricProperty& p) {
  return std::make_unique<Sort>(p);
}

// The custom button is a flat Rectangle, without the bevelled button that Return draws beneath its
// icon.
std::unique_ptr<Shape> ShapeFactory::MakeActionButtonCustom(const GeometricProperty& p) {
  return std::make_unique<Rectangle>(p);
}


// Builds only the leader line, without border or bar. It is the part that all four callout
// builders end up attaching, and MakeShape has no case that returns it alone.
std::unique_ptr<Shape> ShapeFactory::MakeLineOfLineCallout(const GeometricProperty& p) {
  return std::make_unique<LineCalloutLine>(p);
}

namespace {

// Makes part at once (it needs no generator; what it cannot make it
// leaves out) and shares its paths into the callout.
void Attach(Shape& callout, std::unique_ptr<Shape> part) {
  // A null part is skipped, so the callout simply goes without it.
  if (part == nullptr) return;
  // The part must be made before it is added, since AddShape can share only paths that already
  // exist.
  part->Make();
  // The part itself is destroyed when this function returns; what stays with the callout is the
  // paths it shared.
  callout.AddShape(*part);
}

}  // namespace

// The line is attached while the callout's own Make() has not yet been called here, so its paths
// are in the callout before any border is drawn. The same property goes to both, which keeps the
// line and the border in one frame.
std::unique_ptr<Shape> ShapeFactory::MakeLineCallout(const GeometricProperty& p) {
  auto callout = std::make_unique<LineCalloutBorder>(p);
  Attach(*callout, MakeLineOfLineCallout(p));
  return callout;
}

// Differs from MakeLineCallout only in the base class; the line is attached in the same way.
std::unique_ptr<Shape> ShapeFactory::MakeLineCalloutNoBorder(const GeometricProperty& p) {
  auto callout = std::make_unique<LineCalloutNoBorder>(p);
  Attach(*callout, MakeLineOfLineCallout(p));
  return callout;
}

// Starts from the finished borderless callout, which already holds its line, and adds the bar. The
// order of the shared paths is therefore line, then bar.
std::unique_ptr<Shape> ShapeFactory::MakeLineCalloutAccentBar(const GeometricProperty& p) {
  auto callout = MakeLineCalloutNoBorder(p);
  Attach(*callout, MakeAccentBarOfLineCallout(p));
  return callout;
}

// Starts from the bordered callout, so a change to MakeLineCallout reaches this variant too, and
// adds the bar after the line.
std::unique_ptr<Shape> ShapeFactory::MakeLineCalloutBorderAndAccentBar(const GeometricProperty& p) {
  auto callout = MakeLineCallout(p);
  Attach(*callout, MakeAccentBarOfLineCallout(p));
  return callout;
}

// The caller owns the result and must handle null, which is the answer for an unknown type. Type
// numbers are unique across the cases, so the order of the cases does not matter.
std::unique_ptr<Shape> ShapeFactory::MakeShape(unsigned long type, const GeometricProperty& p) {
  switch (type) {
    // Outlines from the autoshape outline library.
    case 2: case 3: case 4: case 6: case 7: case 8: case 10: case 11:
    case 12: case 22: case 33: case 34: case 35: case 36: case 37: case 38:
    case 39: case 40: case 43: case 44: case 50: case 51: case 52: case 59:
    case 63: case 64: case 70: case 71: case 72: case 74: case 75: case 79:
    case 81: case 82: case 89: case 90: case 91: case 92: case 93: case 94:
    case 95: case 96: case 105:
      // The type is passed on because one class serves this whole group and needs the number to
      // tell its outlines apart. Adding a number to the list above only makes sense if Polygon can
      // draw it.
      return std::make_unique<Polygon>(p, type);
    // The callout types come in four runs of four. Within a run the number is dropped: 109 and 112
    // give the same kind of object, and only the property can tell them apart.
    case 109: case 110: case 111: case 112:
      return MakeLineCallout(p);
    case 113: case 114: case 115: case 116:
      // Types 113 to 116 have the bar but no border.
      return MakeLineCalloutAccentBar(p);
    case 117: case 118: case 119: case 120:
      return MakeLineCalloutNoBorder(p);
    case 121: case 122: case 123: case 124:
      // Types 121 to 124 have border, line and bar.
      return MakeLineCalloutBorderAndAccentBar(p);
    case 13:
      return MakeCan(p);
    case 18:
      return MakeDonut(p);
    case 25:
      return MakeArc(p);
    // Types 224 and 225 stand far outside the otherwise nearly unbroken run from 1 to 136, so a
    // range check on that run would lose them.
    case 224:
      return MakePie(p);
    case 225:
      return MakeChord(p);
    // Two types share the oval, and the object is not told which of them was asked for.
    case 9: case 73:
      return MakeOval(p);
    case 101:
      return MakeVerticalScroll(p);
    case 102:
      return MakeHorizontalScroll(p);
    case 20:
      return MakeBlockArc(p);
    case 19:
      return MakeNoSymbal(p);
    case 14:
      return MakeCube(p);
    case 15:
      return MakeBevel(p);
    case 17:
      return MakeSmileyFace(p);
    case 29:
      return MakeLeftBracket(p);
    case 30:
      return MakeRightBracket(p);
    case 26:
      return MakeDoubleBracket(p);
    case 31:
      return MakeLeftBrace(p);
    case 32:
      return MakeRightBrace(p);
    case 27:
      return MakeDoubleBrace(p);
    case 77:
      return MakeSummingJunction(p);
    case 78:
      return MakeOr(p);
    case 41:
      return MakeBentArrow(p);
    case 42:
      return MakeUTurnArrow(p);
    case 24:
      return MakeMoon(p);
    case 85:
      return MakeSequentialAccessStorage(p);
    case 83:
      return MakeStoredData(p);
    case 87:
      return MakeDirectAccessStorage(p);
    case 86:
      return MakeMagneticDisk(p);
    case 84:
      return MakeDelay(p);
    case 88:
      return MakeDisplay(p);
    case 76:
      return MakePunchedTape(p);
    case 5:
      return MakeRoundedRectangle(p);
    case 103:
      return MakeWave(p);
    case 104:
      return MakeDoubleWave(p);
    case 21:
      return MakeHeart(p);
    case 106:
      return MakeRoundedRectangularCallout(p);
    case 97:
      return MakeUpRibbon(p);
    case 98:
      return MakeDownRibbon(p);
    case 60:
      return MakeCircularArrow(p);
    case 67:
      return MakeDocument(p);
    case 68:
      return MakeMultiDocument(p);
    case 23:
      return MakeSun(p);
    case 107:
      return MakeOvalCallout(p);
    case 129:
      return MakeBackOrPrevious(p);
    case 130:
      return MakeForwardOrNext(p);
    case 131:
      return MakeBeginning(p);
    case 132:
      return MakeEnd(p);
    case 126:
      return MakeHome(p);
    case 133:
      return MakeReturn(p);
    case 136:
      return MakeMovie(p);
    case 134:
      return MakeActionButtonDocument(p);
    case 135:
      return MakeSound(p);
    case 127:
      return MakeHelp(p);
    case 128:
      return MakeInformation(p);
    case 45:
      return MakeCurvedRightArrow(p);
    case 46:
      return MakeCurvedLeftArrow(p);
    case 47:
      return MakeCurvedUpArrow(p);
    case 48:
      return MakeCurvedDownArrow(p);
    case 62:
      return MakeAlternateProcess(p);
    case 69:
      return MakeTerminator(p);
    case 28:
      return MakePlaque(p);
    case 57:
      return MakeLeftRightArrowCallout(p);
    case 58:
      return MakeUpDownArrowCallout(p);
    case 54:
      return MakeLeftArrowCallout(p);
    case 53:
      return MakeRightArrowCallout(p);
    case 56:
      return MakeDownArrowCallout(p);
    case 55:
      return MakeUpArrowCallout(p);
    // Types 1 and 61 give the same plain rectangle; the type is not kept.
    case 1: case 61:
      return MakeRectangle(p);
    case 16:
      return MakeFoldedCorner(p);
    case 99:
      return MakeCurvedUpRibbon(p);
    case 100:
      return MakeCurvedDownRibbon(p);
    case 65:
      return MakePredefinedProcess(p);
    case 66:
      return MakeInternalStorage(p);
    case 49:
      return MakeStripedRightArrow(p);
    case 80:
      return MakeSort(p);
    case 125:
      // The custom button gets no icon; the action buttons from 126 to 136 each have a builder of
      // their own.
      return MakeActionButtonCustom(p);
    default:
      // Type 0, type 108 and numbers above 136 other than 224 and 225 end here.
      return nullptr;
  }
}

}  // namespace pd_geometric
