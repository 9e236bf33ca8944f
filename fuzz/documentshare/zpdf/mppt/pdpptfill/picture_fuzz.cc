// Picture bytes of every kind through the picture fill, the 32-bit buffer
// draw and the solid picture preparation: they must stay in bounds.
#include <cstddef>
#include <cstdint>

#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptfill/fill_fuzz_input.h"
#include "platform/gfx/bitmap_context.h"

// Builds one picture record from the input and passes it to the picture, region, texture and solid
// fills, with a direct 32-bit buffer draw in between. Width, height and bit count come from the
// header and are not checked against the bytes, so the drawing code must cope when they disagree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdpptfillfuzz::Picture in;
  if (!pdpptfillfuzz::DecodePicture(data, size, in)) return 0;
  platform::gfx::BitmapContext bitmap(16, 16);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 16, 16}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  PDMutablePath region;
  unsigned char* bytes = in.bytes.empty() ? nullptr : in.bytes.data();

  tagPDPptXMLPicFill fill{};
  // 0xFF marks a plain buffer in the input format and becomes kind 0 here; the size is the real
  // byte count.
  fill.picture = {{}, in.width, in.height, in.bits, in.kind == 0xFF ? 0 : in.kind,
                  static_cast<uint32_t>(in.bytes.size()), bytes};
  fill.brightness = static_cast<int8_t>(in.bits);
  fill.contrast = 60;
  fill.mode = 1;
  // The bit count byte also drives brightness and effect: 24 gives brightness 24 and effect 4,
  // while 200 gives -56 and 0.
  fill.effect = in.bits % 5;
  pdpptwin::FillPicture(&gc, &region, {0, 0}, {16, 16}, 0.3f, {8, 8}, &fill);

  pdpptwin::PDBitmap32Draw(&gc, {0, 0}, {in.width, in.height}, bytes, static_cast<long>(in.bytes.size()));
  pdpptwin::PictureWindowsRegion(&gc, &region, {0, 0}, {in.width, in.height}, &fill.picture);
  pdpptwin::TextureWindowsRegion(&gc, &region, {0, 0}, {16, 16}, &fill.picture);

  pdpptwin::tagPDPptPictureParam param{in.bits % 5, 0.6f, 0.4f, 0, 0, 0, 0, 1, 0, 1};
  pdpptwin::FillSolidPicture(&gc, &region, {0, 0}, {12, 9}, 0.5f, {6, 4}, &fill.picture, &param);
  DvSetCurrentGC(nullptr);
  return 0;
}
