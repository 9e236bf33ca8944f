/*
 * Takes the place of the GdiplusRender playback so that a test can see what it was asked to draw.
 * Each Play function draws nothing: it adds a record to one shared list, copies its arguments into
 * it and returns 1. Tests read the list through Calls and empty it with Reset. A program can link
 * only one definition of these functions, so no other playback can be linked beside this one.
 */
#include "documentshare/zpdf/mppt/tests/fake_playback.h"

#include "documentshare/pdcommon/pd_graphic_context.h"

namespace fakeplay {
namespace {

// The list lives as long as the program and has no lock: records carry over from one test to the
// next until Reset, and calls must come from one thread at a time.
std::vector<Call>& Log() {
  static std::vector<Call> calls;
  return calls;
}

// The reference points into the list, so it holds only until the next Begin or Reset. The map mode
// is read during the call because the context may change afterwards; -1 means no context.
Call& Begin(Kind kind, GraphicContext* gc) {
  Call& c = Log().emplace_back();
  c.kind = kind;
  c.mapMode = gc != nullptr ? gc->GetMapMode() : -1;
  return c;
}

std::vector<unsigned char> Data(const tagPDPptPicture& p) {
  return p.data != nullptr ? std::vector<unsigned char>(p.data, p.data + p.dataSize) : std::vector<unsigned char>();
}

// The copied fill still holds the caller's pointers, which may not outlive the call, so picture
// bytes and stops are copied out too. With a kind not listed here both copies stay empty.
void KeepFill(Call& c, const tagPDPptFillFormat& f) {
  c.fill = f;
  switch (f.kind) {
    case 4: c.pictureData = Data(f.texture.picture); break;
    case 6: c.pictureData = Data(f.picture); break;
    case 10: c.pictureData = Data(f.textureEx.picture); break;
    case 12: c.pictureData = Data(f.pictureEx.picture); break;
    case 14: c.pictureData = Data(f.xmlPic.picture); break;
    case 13:
      if (f.xmlGrad.stops != nullptr) c.stops.assign(f.xmlGrad.stops, f.xmlGrad.stops + f.xmlGrad.stopCount);
      break;
    default: break;
  }
}

}  // namespace

const std::vector<Call>& Calls() { return Log(); }
void Reset() { Log().clear(); }

}  // namespace fakeplay

namespace GdiplusRender {

using fakeplay::Begin;
using fakeplay::Call;
using fakeplay::Kind;

int PlayAutoShape(unsigned long type, GraphicContext* gc, tagPOINT& position, tagSIZE& size, float rotation,
                  tagPOINT& centre, int flipH, int flipV, float* adjust, unsigned long adjustCount,
                  tagPDPptFillFormat& fill, tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow,
                  tagPDPptThreeDFormat& threeD, int version, TextBox* text) {
  Call& c = Begin(Kind::kAutoShape, gc);
  c.type = type;
  c.position = position;
  c.size = size;
  c.rotation = rotation;
  c.centre = centre;
  c.flipH = flipH;
  c.flipV = flipV;
  if (adjust != nullptr) c.adjust.assign(adjust, adjust + adjustCount);
  fakeplay::KeepFill(c, fill);
  c.line = line;
  c.shadow = shadow;
  c.threeD = threeD;
  c.version = version;
  // Only the text's presence and its Shadow answer are kept, not the pointer. Without text
  // textShadow stays 0, so check text first.
  c.text = text != nullptr;
  if (text != nullptr) c.textShadow = text->Shadow();
  return 1;
}

int PlayFreeform(GraphicContext* gc, int count, tagPOINT* points, int* types, float rotation, tagPOINT& centre,
                 tagPOINT& position, tagSIZE& size, int flipH, int flipV, tagPDPptFillFormat& fill,
                 tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow, tagPDPptThreeDFormat& threeD) {
  Call& c = Begin(Kind::kFreeform, gc);
  // Neither array is checked for null; both must hold count entries.
  c.points.assign(points, points + count);
  c.types.assign(types, types + count);
  c.rotation = rotation;
  c.centre = centre;
  c.position = position;
  c.size = size;
  c.flipH = flipH;
  c.flipV = flipV;
  fakeplay::KeepFill(c, fill);
  c.line = line;
  c.shadow = shadow;
  c.threeD = threeD;
  return 1;
}

int PlayPolyline(GraphicContext* gc, int count, tagPOINT* points, float rotation, tagPOINT& centre,
                 tagPOINT& position, tagSIZE& size, int flipH, int flipV, tagPDPptLineFormat& line,
                 tagPDPptShadowFormat& shadow, tagPDPptThreeDFormat& threeD) {
  Call& c = Begin(Kind::kPolyline, gc);
  c.points.assign(points, points + count);
  c.rotation = rotation;
  c.centre = centre;
  c.position = position;
  c.size = size;
  c.flipH = flipH;
  c.flipV = flipV;
  c.line = line;
  c.shadow = shadow;
  c.threeD = threeD;
  return 1;
}

int PlayPicture(GraphicContext* gc, tagPDPptShapePicture& picture, tagPOINT& centre, tagPOINT& position,
                tagSIZE& size, float rotation, int flipH, int flipV, float transparency) {
  Call& c = Begin(Kind::kPicture, gc);
  c.picture = picture;
  c.pictureData = fakeplay::Data(picture.picture);
  c.centre = centre;
  c.position = position;
  c.size = size;
  c.rotation = rotation;
  c.flipH = flipH;
  c.flipV = flipV;
  c.transparency = transparency;
  return 1;
}

}  // namespace GdiplusRender
