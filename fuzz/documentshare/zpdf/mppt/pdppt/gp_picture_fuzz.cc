// Random image bytes and picture fill fields painted into a triangle on a
// small bitmap context through the fill primitive and the brush factory.
#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/gp_picture_fuzz_input.h"
#include "platform/gfx/bitmap_context.h"

namespace {
// Image bytes from the input are wrapped in one of five picture fill records and painted into a
// triangle, with time supplied by a fake clock. The clock is this variable, read through Now, and
// it must be set before painting so that the elapsed time depends on the input alone.
uint32_t g_now = 0;
uint32_t Now() { return g_now; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gppicturefuzz::Input in;
  if (!gppicturefuzz::Decode(data, size, in)) return 0;
  SetPptTickSource(Now);
  // The XML fill below starts at tick 1000, so the difference is exactly the input's elapsed
  // value.
  g_now = 1000u + in.elapsed;
  tagPDPptPicture picture{};
  // Points into the input's own buffer, which must outlive the painting. A header-only input gives
  // a size of zero.
  picture.data = in.image.data();
  picture.dataSize = static_cast<uint32_t>(in.image.size());
  picture.dataKind = in.dataKind;
  tagPDPptFillFormat fill{};
  // The remainder chooses the record: 0 to 4 give fill kinds 14, 10, 12, 4 and 6.
  switch (in.kind % 5) {
    case 0: {
      fill.kind = 14;
      tagPDPptXMLPicFill& x = fill.xmlPic;
      x.picture = picture;
      x.mode = in.mode % 3;
      x.crop = {in.crop[0], in.crop[1], in.crop[2], in.crop[3]};
      x.fillRect = {in.fillRect[0], in.fillRect[1], in.fillRect[2], in.fillRect[3]};
      x.transparency = in.transparency;
      // Reinterpreted as signed, so 200 becomes -56; the kind 12 fill divides the same byte by 100
      // and gets 2.0.
      x.brightness = static_cast<int8_t>(in.brightness);
      x.contrast = static_cast<int8_t>(in.contrast);
      x.transparentColor = in.key[0] | in.key[1] << 8 | uint32_t{in.key[2]} << 16;
      x.effect = in.effect;
      x.effectData.duotone[0] = x.transparentColor;
      // The second duotone colour is the complement of the first: 0x2800C8 pairs with 0xD7FF37.
      x.effectData.duotone[1] = ~x.transparentColor & 0xFFFFFF;
      x.rotateWithShape = in.rotateWithShape;
      x.startTime = 1000;
      break;
    }
    case 1:
      fill.kind = 10;
      fill.textureEx.picture = picture;
      // Here transparency is a fraction, while the XML fill takes the byte as it is. Bytes above
      // 100 give values beyond 1.
      fill.textureEx.transparency = in.transparency / 100.0f;
      fill.textureEx.rotateWithShape = in.rotateWithShape;
      break;
    case 2:
      fill.kind = 12;
      fill.pictureEx.picture = picture;
      fill.pictureEx.brightness = in.brightness / 100.0f;
      fill.pictureEx.contrast = in.contrast / 100.0f;
      fill.pictureEx.transparency = in.transparency / 100.0f;
      fill.pictureEx.transparentColor = in.key[0] | in.key[1] << 8 | uint32_t{in.key[2]} << 16;
      fill.pictureEx.rotateWithShape = in.rotateWithShape;
      break;
    case 3:
      fill.kind = 4;
      fill.texture.picture = picture;
      break;
    default:
      fill.kind = 6;
      fill.picture = picture;
      break;
  }
  platform::gfx::BitmapContext ctx(32, 32, platform::gfx::BitmapContext::Origin::kTopLeft);
  GdiplusRender::CGPath triangle;
  const platform::gfx::Point corners[] = {{2, 2}, {30, 4}, {12, 30}};
  triangle.AddLines(corners, 3);
  triangle.Close();
  const tagPOINT position{2, 2}, centre{16, 16};
  const tagSIZE box{28, 28};
  // Mode is used twice: its remainder by 3 is the XML fill's mode, and bits 0x10 and 0x20 are the
  // two flags here. Mode 0x31 gives 1 with both flags set.
  GdiplusRender::GdiplusFillPath(&ctx, position, box, fill, in.rotation / 10.0f, centre,
                                 static_cast<unsigned char>(in.mode & 0x10 ? 1 : 0),
                                 static_cast<unsigned char>(in.mode & 0x20 ? 1 : 0), triangle);
  (void)ctx.ToImage();
  // Takes the fake clock out again once painting is over.
  SetPptTickSource(nullptr);
  return 0;
}
