// A playback that records what each entry hands it, for the entry tests
// and the entry fuzz target.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_play.h"

namespace fakeplay {

enum class Kind { kNone, kAutoShape, kFreeform, kPolyline, kPicture };

struct Call {
  Kind kind = Kind::kNone;
  unsigned long type = 0;
  tagPOINT position{}, centre{};
  tagSIZE size{};
  float rotation = 0;
  int flipH = -1, flipV = -1;
  std::vector<float> adjust;
  tagPDPptFillFormat fill{};  // buffers not kept: see the copies below
  std::vector<tagPDPptgs> stops;
  std::vector<unsigned char> pictureData;
  tagPDPptLineFormat line{};
  tagPDPptShadowFormat shadow{};
  tagPDPptThreeDFormat threeD{};
  int version = -1;
  bool text = false;
  int textShadow = 0;  // what the text's Shadow answered
  std::vector<tagPOINT> points;
  std::vector<int> types;
  tagPDPptShapePicture picture{};
  float transparency = -1;
  short mapMode = -1;  // of the context during playback
};

// Every call since the last Reset, in order.
const std::vector<Call>& Calls();
void Reset();

}  // namespace fakeplay
