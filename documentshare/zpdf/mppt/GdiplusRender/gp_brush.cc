// Brushes: solid, pattern and hatch fills, and pictures decoded, cropped,
// colour-adjusted and stretched or tiled into the shape's box.
#include "documentshare/zpdf/mppt/GdiplusRender/gp_brush.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "platform/gfx/image_source.h"

using GdiplusRender::EffectType;
using GdiplusRender::tagFloatColorMatrix;
using platform::gfx::Image;
using GRect = platform::gfx::Rect;
using GdiplusRender::SavedState;
using GdiplusRender::Truncated;

namespace {

// A value truncated to an integer and kept in a byte field.
template <class Byte>
Byte ByteField(double v) {
  // The cast keeps the low eight bits of the truncated value and does not clamp, so a caller must
  // pass a value that fits the field: 25.6 is kept as 25, but 300 would end up as 44.
  return static_cast<Byte>(Truncated(v));
}

// The negated test sends NaN to 0 along with zero and negative values. Fractions are dropped, so
// 254.9 gives 254.
unsigned char Clamp255(double v) {
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<unsigned char>(v);
}

// Premultiplied R, G, B, A to straight and back.
std::vector<unsigned char> Unpremultiplied(const Image& image) {
  std::span<const uint8_t> in = image.pixels();
  std::vector<unsigned char> out(in.begin(), in.end());
  for (size_t i = 0; i + 3 < out.size(); i += 4) {
    const unsigned a = out[i + 3];
    // Adding a / 2 rounds the division to nearest: a stored 64 at alpha 128 becomes (16320 + 64) /
    // 128 = 128. Alpha 0 has no colour to recover and would divide by zero, so it yields 0. The
    // min holds a colour larger than its alpha at 255.
    for (size_t k = 0; k < 3; ++k) out[i + k] = a ? uint8_t(std::min(255u, (out[i + k] * 255u + a / 2) / a)) : 0;
  }
  return out;
}

Image Premultiplied(const std::vector<unsigned char>& straight, int width, int height) {
  Image image(width, height);
  std::span<uint8_t> out = image.pixels();
  for (size_t i = 0; i + 3 < out.size() && i + 3 < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    // Inverse of the step in Unpremultiplied: 128 at alpha 128 gives (16384 + 127) / 255 = 64, the
    // value that the division there started from.
    for (size_t k = 0; k < 3; ++k) out[i + k] = uint8_t((straight[i + k] * a + 127) / 255);
    out[i + 3] = uint8_t(a);
  }
  return image;
}

// The frame to show: an animated GIF's by the time since it started.
std::optional<Image> DecodePicture(const tagPDPptXMLPicFill& fill) {
  const tagPDPptPicture& pic = fill.picture;
  std::optional<platform::gfx::ImageSource> source =
      platform::gfx::ImageSource::FromData(std::span<const uint8_t>(pic.data, pic.dataSize));
  if (!source) return std::nullopt;
  std::optional<Image> image;
  if (pic.dataKind == kPptGif) {
    const double delay = source->FrameDelay(0);
    const int n = source->FrameCount();
    if (n > 0) {
      // Elapsed time in milliseconds. It can be negative when startTime lies ahead of the clock.
      // The remainder, and so the index, is then negative or zero, which is why the index is
      // range-checked before use.
      const int32_t elapsed = static_cast<int32_t>(PptTicks() - fill.startTime);
      // The delay of frame 0, in seconds, stands for all frames. With 4 frames of 0.1 s the total
      // is 400 ms, so 950 ms elapsed leaves 150 ms, index 1.5, and frame 1 is shown.
      const int64_t total = static_cast<int64_t>(1000.0 * n * delay);
      // A zero delay makes the total 0, and the modulo below would then divide by zero.
      if (total > 0) {
        const double index = static_cast<double>(elapsed % total) / (delay * 1000);
        if (index >= 0 && index < n) image = source->Frame(static_cast<int>(index));
      }
      if (!image) image = source->Frame(n - 2);
    }
  }
  // Reached by pictures that are not GIFs, and by a GIF for which the steps above produced no
  // frame.
  if (!image) image = source->Frame(0);
  return image;
}

// Draws the picture fill; a tile size replaces the box as the tile.
int DrawPicture(CGContext* ctx, tagPOINT position, tagSIZE size, float angle, tagPOINT centre,
                const tagPDPptXMLPicFill& fill, bool tileAtPixelSize) {
  // A result of 0 means there was nothing to draw with: no data, no context, or a picture that
  // does not decode. Every later exit returns 1, even when the crop or the mode leaves nothing
  // painted.
  if (fill.picture.data == nullptr || fill.picture.dataSize == 0 || ctx == nullptr) return 0;
  SavedState saved(*ctx);
  std::optional<Image> image = DecodePicture(fill);
  if (!image || image->empty()) return 0;
  // Turns the y axis over for the image, so the rectangles passed to DrawImage further down carry
  // negated y values. Changing this line means changing both of those calls.
  ctx->ConcatTransform({1, 0, 0, -1, 0, 0});
  // Clips to the path the context already holds, so the caller must have added the shape's outline
  // before the brush is created.
  ctx->ClipToPath();

  // Crop: a sub-image, its edges rounded outwards to whole pixels.
  const double W = image->width(), H = image->height();
  const double l = fill.crop.left * 0.01, r = fill.crop.right * 0.01, t = fill.crop.top * 0.01,
               b = fill.crop.bottom * 0.01;
  const GRect whole(0, 0, W, H);
  GRect source = whole;
  // A crop counts once some edge exceeds one percent in either direction; smaller values on all
  // four edges leave the whole picture as the source. One larger edge brings the small ones into
  // play as well.
  if (std::fabs(l) > 0.01 || std::fabs(r) > 0.01 || std::fabs(t) > 0.01 || std::fabs(b) > 0.01) {
    // Negative crops are held at the picture's edge here, because there are no pixels outside it.
    // For a stretched picture, negative left and top values shift the box instead, further down.
    const double x0 = W * l > 0 ? W * l : 0, y0 = H * t > 0 ? H * t : 0;
    const double x1 = W - W * r < W ? W - W * r : W, y1 = H - H * b < H ? H - H * b : H;
    const double sx = std::floor(x0), sy = std::floor(y0);
    // Width 101 with 10 percent off both sides gives edges 10.1 and 90.9, so the source runs from
    // 10 to 91, 81 pixels wide. The fabs keeps the span from going negative when opposite crops
    // add up to more than 100 percent.
    source = GRect(sx, sy, std::ceil(x0 + std::fabs(x1 - x0)) - sx, std::ceil(y0 + std::fabs(y1 - y0)) - sy)
                 .Intersection(whole);
    if (source.IsEmpty()) return 1;
  }

  if (GdiplusRender::NeedsPixelProcessing(fill)) {
    const float T = fill.transparency * 0.01f;
    // Percentages map onto -1 to 1 with 50 as neutral: 0 gives -1, 50 gives 0 and 100 gives 1.
    float B = fill.brightness * 2 * 0.01f - 1, C = fill.contrast * 2 * 0.01f - 1;
    // The slope below is a tangent of (1 + C) x 45 degrees, which runs off towards infinity at C =
    // 1 and is zero at C = -1. The nudge to 0.999 keeps it finite and non-zero.
    if (std::fabs(C - 1) < 0.00001f) C = 0.999f;
    if (std::fabs(C + 1) < 0.00001f) C = -0.999f;
    // A transparent colour applies when the picture has practically no transparency of its own,
    // and the value 0 means that none is set.
    const bool key = T <= 0.0001f && fill.transparentColor != 0;
    std::vector<unsigned char> px = Unpremultiplied(*image);
    const int w = image->width(), h = image->height();
    // Lowered contrast also weakens the brightness shift: B = 0.3 with C = -0.5 becomes 0.3 / 1.5
    // = 0.2.
    if (std::fabs(B) > 0.001f && C < 0) B = B / (1 - C);
    // Keying has to come before the effects and the matrix, since it compares the picture's
    // decoded colours with the chosen one.
    if (key)
      GdiplusRender::ProcessBitmap(w, h, px.data(), nullptr, GdiplusRender::kEffectTransparentColor,
                                   fill.transparentColor, 0, 0, nullptr);
    if (fill.effect == 3)
      GdiplusRender::ProcessBitmap(w, h, px.data(), nullptr, GdiplusRender::kEffectBlackWhite, 0, 0, 0, nullptr);
    else if (fill.effect == 2)
      GdiplusRender::ProcessBitmap(w, h, px.data(), nullptr, GdiplusRender::kEffectGrayscale, 0, 0, 0, nullptr);
    else if (fill.effect == 4)
      GdiplusRender::ProcessBitmap(w, h, px.data(), nullptr, GdiplusRender::kEffectDuotone,
                                   fill.effectData.duotone[0], fill.effectData.duotone[1], 0, nullptr);
    if (std::fabs(B) > 0.001f || std::fabs(C) > 0.001f) {
      tagFloatColorMatrix m{};
      for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
      if (T > 0.01f) m.m[3][3] = 1 - T;
      const float S = static_cast<float>(std::tan((1 + C) * 45 * 3.141592653589793 / 180));
      // Colours scale about mid-grey, and row 4 adds the offset. Contrast 75 gives C = 0.5, S =
      // 2.414 and, with neutral brightness, an offset of -0.707: an input of 128 becomes 309.0 -
      // 180.3 = 128 after truncation, while 255 passes the top and is clamped.
      for (int k = 0; k < 3; ++k) {
        m.m[k][k] = S;
        m.m[4][k] = 0.5f * (1 - S) + B;
      }
      GdiplusRender::ProcessBitmap(w, h, px.data(), nullptr, GdiplusRender::kEffectColorMatrix, 0, 0, 0, &m);
    }
    if (std::fabs(T) > 0.001f)
      GdiplusRender::ProcessBitmap(w, h, px.data(), nullptr, GdiplusRender::kEffectAlphaScale, 0, 0, T, nullptr);
    image = Premultiplied(px, w, h);
  }

  // The box; upright around the turned one when the picture stays upright.
  if (fill.rotateWithShape == 0 && GdiplusRender::HasRotation(angle)) {
    // BoundBox takes its own point type and changes the box in place, hence the copies in and out.
    // Position and size are by-value parameters, so the caller's box stays as it was.
    tagGemIntPoint origin{position.x, position.y}, extent{size.cx, size.cy};
    const tagGemIntPoint c{centre.x, centre.y};
    BoundBox(&origin, &extent, angle, &c);
    position = {origin.x, origin.y};
    size = {extent.x, extent.y};
  }
  double x = position.x, y = position.y, w = size.cx, h = size.cy;
  platform::gfx::ImageDraw how;
  how.source = source == whole ? GRect() : source;
  how.follow_transform = true;
  how.best = true;
  const platform::gfx::RetainedImage retained(*image);
  // Mode 1 stretches and mode 0 tiles. Any other mode draws nothing, and the function still
  // returns 1.
  if (fill.mode == 1) {
    if (fill.crop.left < 0) {
      // A negative crop leaves a margin inside the box: left = -25 on a width of 400 gives d =
      // 100, so the picture starts 100 further right and is 300 wide.
      const double d = -(w * fill.crop.left) * 0.01;
      x += d;
      w -= d;
    }
    if (fill.crop.top < 0) {
      const double d = -(h * fill.crop.top) * 0.01;
      y += d;
      h -= d;
    }
    const tagPDPptFillRect& fr = fill.fillRect;
    // The percentages act on the box after the crop margins were taken off, so the order of these
    // two adjustments matters. The box is truncated to whole units on the way in.
    if (fr.left != 0 || fr.right != 0 || fr.top != 0 || fr.bottom != 0) {
      GRect out;
      GdiplusRender::getStretchRect({Truncated(x), Truncated(y)}, {Truncated(w), Truncated(h)}, fr, out);
      x = out.x(), y = out.y(), w = out.width(), h = out.height();
    }
    // A box from y = 20 with height 100 covers -120 to -20 on the flipped axis, so its origin is
    // -(y + h).
    ctx->DrawImage(GRect(x, -(y + h), w, h), retained, how);
  } else if (fill.mode == 0) {
    // Takes the size of the cropped source, one unit per pixel. Otherwise the tile is the box
    // itself, so one tile spans it.
    if (tileAtPixelSize) w = source.width(), h = source.height();
    how.tile = true;
    ctx->DrawImage(GRect(x, -y - h, w, h), retained, how);
  }
  return 1;
}

// Brightness and contrast stay 0 here, which reads as the darkest and flattest setting, so a
// caller must fill in both.
tagPDPptXMLPicFill PictureFill(const tagPDPptPicture& picture, int32_t rotateWithShape) {
  tagPDPptXMLPicFill fill{};
  fill.picture = picture;
  fill.rotateWithShape = rotateWithShape;
  fill.mode = 1;
  // 255 selects none of the effects in DrawPicture, yet it is neither 0 nor 1, so
  // NeedsPixelProcessing answers true and these fills go through the pixel buffer even with
  // neutral settings.
  fill.effect = 255;
  return fill;
}

}  // namespace

namespace GdiplusRender {

// Repeats the conversions of DrawPicture, so a change to the percent mapping or to the key rule
// must be made in both. A fill is left alone with transparency 0, no transparent colour,
// brightness and contrast 50, and effect 0 or 1.
bool NeedsPixelProcessing(const tagPDPptXMLPicFill& fill) {
  const float T = fill.transparency * 0.01f;
  const float B = fill.brightness * 2 * 0.01f - 1;
  float C = fill.contrast * 2 * 0.01f - 1;
  if (std::fabs(C - 1) < 0.00001f) C = 0.999f;
  if (std::fabs(C + 1) < 0.00001f) C = -0.999f;
  const bool key = T <= 0.0001f && fill.transparentColor != 0;
  return std::fabs(T) > 0.01f || key || std::fabs(B) > 0.00001f || std::fabs(C) > 0.00001f ||
         (fill.effect != 0 && fill.effect != 1);
}

// Returns 1 on each path, including a null buffer, an empty size, a missing matrix and an unknown
// effect, so the result does not tell whether pixels changed. In both colour arguments the low
// byte is red.
int ProcessBitmap(int width, int height, unsigned char* pixels, unsigned char*, EffectType effect,
                  unsigned long colour1, unsigned long colour2, float amount, tagFloatColorMatrix* matrix) {
  if (pixels == nullptr || width <= 0 || height <= 0) return 1;
  const size_t count = size_t(width) * size_t(height);
  // The weights add up to 1.024, so white comes to 261 and needs the clamp.
  auto gray = [](const unsigned char* p) { return Clamp255(0.306 * p[0] + 0.601 * p[1] + 0.117 * p[2]); };
  // Accepts 15 steps either side of the centre, cut off at the byte range: centre 10 accepts 0 to
  // 25.
  auto window = [](unsigned char v, int centre) { return v >= std::max(0, centre - 15) && v <= std::min(255, centre + 15); };
  for (size_t i = 0; i < count; ++i) {
    unsigned char* p = pixels + 4 * i;
    switch (effect) {
      case kEffectBlackWhite: {
        // The three bytes are compared as one number with red on top, so red decides first: red
        // 128 is white whatever the rest, red 100 is black even with green 255, and green counts
        // when red is exactly 127.
        const uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        p[0] = p[1] = p[2] = v > 0x7F7F7F ? 255 : 0;
        break;
      }
      case kEffectGrayscale: p[0] = p[1] = p[2] = gray(p); break;
      case kEffectDuotone: {
        const int g = gray(p);
        for (int k = 0; k < 3; ++k) {
          const int c1 = int(colour1 >> (8 * k) & 0xFF), c2 = int(colour2 >> (8 * k) & 0xFF);
          // Grey 0 gives the first colour and 255 the second. Going from 200 to 100 at grey 128
          // gives 200 - 50 = 150. The arithmetic is in int so that a falling channel can go
          // negative.
          p[k] = static_cast<unsigned char>(c1 + g * (c2 - c1) / 255);
        }
        break;
      }
      case kEffectColorMatrix: {
        if (matrix == nullptr) return 1;
        // The buffer starts with red but the matrix with blue, so channels swap here and swap back
        // on writing, where out[2] goes to p[0].
        const double in[5] = {double(p[2]), double(p[1]), double(p[0]), double(p[3]), 255};
        double out[4] = {};
        for (int k = 0; k < 4; ++k)
          for (int r = 0; r < 5; ++r) out[k] += in[r] * matrix->m[r][k];
        const int A = std::clamp(Truncated(out[3]), 0, 255);
        if (A >= 255) {
          p[0] = Clamp255(Truncated(out[2]));
          p[1] = Clamp255(Truncated(out[1]));
          p[2] = Clamp255(Truncated(out[0]));
        } else {
          p[0] = Clamp255(Truncated(out[2] * A / 255));
          p[1] = Clamp255(Truncated(out[1] * A / 255));
          p[2] = Clamp255(Truncated(out[0] * A / 255));
        }
        p[3] = static_cast<unsigned char>(A);
        break;
      }
      case kEffectTransparentColor:
        if (window(p[0], int(colour1 & 0xFF)) && window(p[1], int(colour1 >> 8 & 0xFF)) &&
            window(p[2], int(colour1 >> 16 & 0xFF)))
          p[3] = 0;
        break;
      case kEffectAlphaScale: p[3] = Clamp255(Truncated(p[3] * amount)); break;
      default: return 1;
    }
  }
  return 1;
}

int getStretchRect(const tagPOINT& position, const tagSIZE& size, const tagPDPptFillRect& fr, GRect& out) {
  const float x = float(position.x), y = float(position.y), w = float(size.cx), h = float(size.cy);
  // Left 10 and right 20 on a box at x = 10 with width 200 give edges 30 and 170, so the result is
  // 140 wide.
  const float x0 = x + w * fr.left / 100, y0 = y + h * fr.top / 100;
  const float x1 = x + w - w * fr.right / 100, y1 = y + h - h * fr.bottom / 100;
  out = GRect(x0, y0, x1 - x0, y1 - y0);
  return 1;
}

int handleStretch(CGContext*, tagPOINT position, tagSIZE size, const tagPDPptFillRect& fillRect, GRect& out) {
  return getStretchRect(position, size, fillRect, out);
}

}  // namespace GdiplusRender

// Picks the brush by kind and reads the member of the fill that belongs to it. The brushes shown
// here paint or clip to the context's current path, so the outline must be in place first. A null
// context or an unlisted kind returns 0.
int CPDGdiplusObjFactory::createGdiplusBrush(CGContext* ctx, tagPOINT position, tagSIZE size,
                                             const tagPDPptFillFormat& fill, float angle, const tagPOINT& centre,
                                             const GdiplusRender::CGPath* path) {
  if (ctx == nullptr) return 0;
  switch (fill.kind) {
    case 1: return createSolidBrush(ctx, fill.color);
    case 2: return createPatternBrush(ctx, fill.pattern);
    case 3: return createGradientBrush(ctx, position, size, angle, centre, fill.gradient, path);
    // Kinds 4 and 6 share one routine: the last argument tiles the texture at pixel size, while
    // the picture is stretched over the box.
    case 4: return createTextureBrush(ctx, position, size, angle, centre, fill.texture.picture, true);
    case 6: return createTextureBrush(ctx, position, size, angle, centre, fill.picture, false);
    case 7: return createHatchBrush(ctx, fill.hatch, 0.0f);
    case 9: return createGradientExBrush(ctx, position, size, angle, centre, fill.gradientEx, path);
    case 10: return createTextureExBrush(ctx, position, size, angle, centre, fill.textureEx);
    case 11: return createPatternExBrush(ctx, fill.patternEx);
    case 12: return createPictureExBrush(ctx, position, size, angle, centre, fill.pictureEx);
    case 13: return createXmlGradientBrush(ctx, position, size, angle, centre, fill.xmlGrad, path, 1);
    case 14: return createXmlTextureBrush(ctx, position, size, angle, centre, fill.xmlPic);
    default: return 0;
  }
}

int CPDGdiplusObjFactory::createSolidBrush(CGContext* ctx, const tagPDPptColorFill& fill) {
  // A colour the layer would refuse would leave the previous one filling.
  if (!GdiplusRender::SetSolidFillColor(*ctx, fill.color, fill.transparency)) return 1;
  ctx->FillPath();
  return 1;
}

bool CPDGdiplusObjFactory::CreatePattern(CGContext* ctx, unsigned long patternIndex, unsigned long foreColour,
                                         unsigned long backColour) {
  // The block is owned here. It is released after FillPath, so the cell image stays backed while
  // the fill uses it. Callers below ignore the result and report 1 even when no block could be
  // made.
  unsigned char* block = CreatePDPatternPackedDIB(patternIndex, foreColour, backColour);
  if (block == nullptr) return false;
  ctx->SetFillPattern(PatternCellImage(block));
  ctx->FillPath();
  PDFreeMem(block);
  return true;
}

int CPDGdiplusObjFactory::createPatternBrush(CGContext* ctx, const tagPDPptPatternFill& fill) {
  CreatePattern(ctx, static_cast<uint32_t>(fill.pattern), fill.foreColor, fill.backColor);
  return 1;
}

int CPDGdiplusObjFactory::createPatternExBrush(CGContext* ctx, const tagPDPptPatternFillEx& fill) {
  CreatePattern(ctx, static_cast<uint32_t>(fill.pattern), fill.foreColor, fill.backColor);
  return 1;
}

int CPDGdiplusObjFactory::createHatchBrush(CGContext* ctx, const tagPDPptHatchFill& fill, float amount) {
  // Amount 0 gives alpha 255 and 0.25 gives 191. The alpha replaces the top byte of both colours,
  // whatever they held there.
  const unsigned long alpha = ByteField<unsigned char>((1.0 - amount) * 255);
  CreatePattern(ctx, static_cast<uint32_t>(fill.style), (fill.foreColor & 0xFFFFFFu) | alpha << 24,
                (fill.backColor & 0xFFFFFFu) | alpha << 24);
  return 1;
}

int CPDGdiplusObjFactory::createTextureBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                             const tagPOINT& centre, const tagPDPptPicture& picture, bool tile) {
  if (picture.data == nullptr || picture.dataSize == 0) return 0;
  // Brightness and contrast 50 with effect 1 are the neutral settings, so NeedsPixelProcessing is
  // false and the decoded pixels are drawn directly.
  tagPDPptXMLPicFill fill{};
  fill.picture = picture;
  fill.brightness = 50;
  fill.contrast = 50;
  fill.rotateWithShape = 1;
  fill.mode = tile ? 0 : 1;
  fill.effect = 1;
  // The result is dropped: a picture that does not decode still returns 1, and 0 is kept for
  // missing data.
  DrawPicture(ctx, position, size, angle, centre, fill, tile);
  return 1;
}

int CPDGdiplusObjFactory::createTextureExBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                               const tagPOINT& centre, const tagPDPptTextureFillEx& fill) {
  tagPDPptXMLPicFill xml = PictureFill(fill.picture, fill.rotateWithShape);
  // The fraction becomes a whole percentage, as DrawPicture expects: 0.256 is stored as 25.
  xml.transparency = ByteField<uint8_t>(fill.transparency * 100);
  xml.brightness = 50;
  xml.contrast = 50;
  return createXmlTextureBrush(ctx, position, size, angle, centre, xml);
}

int CPDGdiplusObjFactory::createPictureExBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                               const tagPOINT& centre, const tagPDPptPictureFillEx& fill) {
  tagPDPptXMLPicFill xml = PictureFill(fill.picture, fill.rotateWithShape);
  xml.transparency = ByteField<uint8_t>(fill.transparency * 100);
  // 0.5 becomes 50, the neutral point for brightness and contrast alike.
  xml.brightness = ByteField<int8_t>(fill.brightness * 100);
  xml.contrast = ByteField<int8_t>(fill.contrast * 100);
  xml.transparentColor = fill.transparentColor;
  return createXmlTextureBrush(ctx, position, size, angle, centre, xml);
}

int CPDGdiplusObjFactory::createXmlTextureBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                                const tagPOINT& centre, const tagPDPptXMLPicFill& fill) {
  // Passing false makes a tiling fill use the whole box as its tile, not the picture's pixel size.
  return DrawPicture(ctx, position, size, angle, centre, fill, false);
}
