// Picture and texture fills: pictures decoded through the platform layer
// (JPEG, PNG and the current frame of an animated GIF), cropped, given
// their colour effects and stretched into the fill rectangle; the prepared
// pictures of the extended fills; colour-table resampling.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/image/img_effect.h"
#include "documentshare/image/img_geometry.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/image_source.h"

namespace pdpptwin {
namespace {

platform::gfx::ImageDraw Follow() {
  platform::gfx::ImageDraw how;
  how.follow_transform = true;
  return how;
}

using platform::gfx::Context;
using platform::gfx::Image;
using platform::gfx::ImageSource;

const tagGemIntPoint* G(const tagPOINT* p) { return reinterpret_cast<const tagGemIntPoint*>(p); }

struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
struct FreeImage {
  void operator()(tagPDImage* p) const {
    if (p != nullptr) std::free(p->data);
    std::free(p);
  }
};
using ImagePtr = std::unique_ptr<tagPDImage, FreeImage>;

int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Part of an image, clamped to it.
Image Crop(const Image& src, int x0, int y0, int w, int h) {
  x0 = std::clamp(x0, 0, src.width());
  y0 = std::clamp(y0, 0, src.height());
  w = std::clamp(w, 0, src.width() - x0);
  h = std::clamp(h, 0, src.height() - y0);
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    std::memcpy(out.pixels().data() + size_t(y) * out.stride(),
                src.pixels().data() + size_t(y0 + y) * src.stride() + size_t(x0) * 4, size_t(w) * 4);
  }
  return out;
}

// A record of pixels "unused, red, green, blue" as an opaque image.
bool ImageOfRecord(const tagPDImage& r, Image* out) {
  if (r.data == nullptr || r.width == 0 || r.height == 0 || r.width > uint32_t(Image::kMaxSide) ||
      r.height > uint32_t(Image::kMaxSide) || r.rowBytes < uint64_t(r.width) * 4 ||
      uint64_t(r.size) < uint64_t(r.rowBytes) * r.height) {
    return false;
  }
  Image image(int(r.width), int(r.height));
  for (uint32_t y = 0; y < r.height; ++y) {
    const uint8_t* s = r.data + size_t(y) * r.rowBytes;
    uint8_t* d = image.pixels().data() + size_t(y) * image.stride();
    for (uint32_t x = 0; x < r.width; ++x) {
      d[4 * x] = s[4 * x + 1];
      d[4 * x + 1] = s[4 * x + 2];
      d[4 * x + 2] = s[4 * x + 3];
      d[4 * x + 3] = 255;
    }
  }
  *out = std::move(image);
  return true;
}

}  // namespace

bool DecodePptPicture(const tagPDPptPicture& picture, uint32_t startTicks, Image* out) {
  if (picture.data == nullptr || picture.dataSize == 0 || out == nullptr) return false;
  const std::span<const uint8_t> bytes(picture.data, picture.dataSize);
  std::optional<Image> image;
  switch (picture.dataKind) {
    case kPptJpeg: image = Image::FromJpegData(bytes); break;
    case kPptImageFile: image = Image::FromPngData(bytes); break;
    case kPptGif: {
      std::optional<ImageSource> source = ImageSource::FromData(bytes);
      if (!source || source->format() != Image::Format::kGif) return false;
      const int n = source->FrameCount();
      if (n <= 0) return false;
      // The frame current on the clock; a start in the future shows the
      // last frame but one.
      const int32_t elapsed = static_cast<int32_t>(PptTicks() - startTicks);
      const int index = static_cast<int>(elapsed % n);
      if (index >= 0) image = source->Frame(index);
      if (!image && n > 1) image = source->Frame(n - 2);
      break;
    }
    default: return false;  // other formats are refused
  }
  if (!image || image->empty()) return false;
  *out = std::move(*image);
  return true;
}

namespace {

// A colour through a table, for a pixel whose colour bytes are
// premultiplied by alpha (neither 0 nor 255).
uint8_t ThroughColourTable(const uint8_t* colours, unsigned v, unsigned a) {
  const unsigned colour = std::min(255u, (v * 255u + a / 2) / a);
  return static_cast<uint8_t>((colours[colour] * a + 127) / 255);
}

// The effect, then (when given) a byte table over every byte it wrote, then
// (when given) a table over each pixel's colour (its bytes taken out of and
// back into their premultiplied form; 32-bit pixels, alpha last): one pass
// with the same bytes as three.
void ApplyEffect(const PDBitmapInfo& image, unsigned char* pixels, EffectType effect, unsigned long color1,
                 unsigned long color2, const uint8_t* then, const uint8_t* colours = nullptr) {
  const uint64_t row = (uint64_t(image.bitsPerPixel) * image.width + 31) / 32 * 4;
  const uint64_t step = image.bitsPerPixel / 8;
  // Per-byte tables: the grey sum adds the same products in the same order
  // as computing it per pixel, so the bytes are identical.
  double w0[256], w1[256], w2[256];
  uint8_t table[3][256];
  for (int i = 0; i < 256; ++i) {
    w0[i] = i * 0.306;
    w1[i] = i * 0.601;
    w2[i] = i * 0.117;
    table[0][i] = table[1][i] = table[2][i] = static_cast<uint8_t>(i);
  }
  if (effect == effectLevels) {
    const long offset = static_cast<long>(static_cast<int32_t>(color1));
    for (int i = 0; i < 256; ++i) table[0][i] = static_cast<uint8_t>(std::clamp<long>(i + offset, 0, 255));
  } else if (effect == effectDuotone) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t first = (uint32_t(color1) >> (8 * k)) & 0xFF;
      const uint32_t second = (uint32_t(color2) >> (8 * k)) & 0xFF;
      for (uint32_t g = 0; g < 256; ++g) table[k][g] = static_cast<uint8_t>(uint32_t(g * (second - first)) / 255 + first);
    }
  }
  if (then != nullptr) {
    for (auto& t : table)
      for (uint8_t& v : t) v = then[v];
  }
  // The duotone has a table row a channel; the others share the first.
  const int r1 = effect == effectDuotone ? 1 : 0, r2 = effect == effectDuotone ? 2 : 0;
  // For opaque pixels the colour table folds into the byte tables.
  uint8_t opaque[3][256];
  if (colours != nullptr) {
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 256; ++i) opaque[k][i] = colours[table[k][i]];
  }
  // One loop per effect keeps the inner loops free of branches.
  auto each = [&](auto f) {
    for (uint64_t y = 0; y < image.height; ++y) {
      unsigned char* p = pixels + y * row;
      for (uint64_t x = 0; x < image.width; ++x, p += step) f(p);
    }
  };
  // The weighted sum in thousandths is exact in integers; only a sum that
  // lands on a whole number can round either way in doubles, so those few
  // take the double sum the bytes are defined by.
  auto grey = [&](const unsigned char* p) {
    const uint32_t thousandths = 306u * p[0] + 601u * p[1] + 117u * p[2];
    const uint32_t whole = thousandths / 1000;
    if (thousandths != whole * 1000) return static_cast<uint8_t>(std::min<uint32_t>(whole, 255));
    return static_cast<uint8_t>(std::clamp(w0[p[0]] + w1[p[1]] + w2[p[2]], 0.0, 255.0));
  };
  // Each effect gives the table index of each channel; store writes them.
  auto run = [&](auto store) {
    switch (effect) {
      case effectBlackWhite:
        each([&](unsigned char* p) {
          const uint32_t v = uint32_t(p[0]) * 65536 + uint32_t(p[1]) * 256 + p[2];
          const uint8_t i = v > 0x7F7F7F ? 255 : 0;
          store(p, i, i, i);
        });
        break;
      case effectGrayscale:
      case effectDuotone:
        each([&](unsigned char* p) {
          const uint8_t g = grey(p);
          store(p, g, g, g);
        });
        break;
      default: each([&](unsigned char* p) { store(p, p[0], p[1], p[2]); }); break;
    }
  };
  if (colours == nullptr) {
    run([&](unsigned char* p, uint8_t i0, uint8_t i1, uint8_t i2) {
      p[0] = table[0][i0];
      p[1] = table[r1][i1];
      p[2] = table[r2][i2];
    });
    return;
  }
  run([&](unsigned char* p, uint8_t i0, uint8_t i1, uint8_t i2) {
    const unsigned a = p[3];
    if (a == 255) {
      p[0] = opaque[0][i0];
      p[1] = opaque[r1][i1];
      p[2] = opaque[r2][i2];
    } else if (a == 0) {
      p[0] = table[0][i0];
      p[1] = table[r1][i1];
      p[2] = table[r2][i2];
    } else {
      p[0] = ThroughColourTable(colours, table[0][i0], a);
      p[1] = ThroughColourTable(colours, table[r1][i1], a);
      p[2] = ThroughColourTable(colours, table[r2][i2], a);
    }
  });
}

}  // namespace

bool ProcessBitmap(const PDBitmapInfo* image, unsigned char* pixels, EffectType effect, unsigned long color1,
                   unsigned long color2) {
  if (image == nullptr) return false;
  if (pixels == nullptr || image->bitsPerPixel < 24) return true;
  if (effect != effectBlackWhite && effect != effectGrayscale && effect != effectDuotone && effect != effectLevels) {
    return true;
  }
  ApplyEffect(*image, pixels, effect, color1, color2, nullptr);
  return true;
}

namespace {

// Brightness and contrast of an XML picture fill as -1..1 (50 percent is
// 0); a contrast at either end is kept just inside it, where the matrix's
// tangent and the shift's divisor stay finite.
struct FillTones {
  float b, c;
};
FillTones TonesOf(const tagPDPptXMLPicFill& fill) {
  const float b = static_cast<float>(fill.brightness * 2 * 0.01 - 1);
  float c = static_cast<float>(fill.contrast * 2 * 0.01 - 1);
  if (std::fabs(c - 1) < 1e-5f) c = 0.999f;
  if (std::fabs(1 + c) < 1e-5f) c = -0.999f;
  return {b, c};
}

}  // namespace

namespace {

// The matrix as a byte table (16.16 fixed point, nearest byte); false when
// it changes nothing.
bool ColourMatrixTable(const PDPictureColourMatrix& m, uint8_t table[256]) {
  const int64_t scale = std::llround(double(m.scale) * 65536);
  const int64_t offset = std::llround(double(m.offset) * 255 * 65536);
  if (scale == 65536 && offset == 0) return false;
  for (int64_t i = 0; i < 256; ++i)
    table[i] = static_cast<uint8_t>(std::clamp<int64_t>((i * scale + offset + 32768) >> 16, 0, 255));
  return true;
}

}  // namespace

bool ApplyPictureFillEffects(const tagPDPptXMLPicFill& fill, Image* picture, bool withMatrix) {
  const auto [b, c] = TonesOf(fill);
  const bool effects = std::fabs(b) > 1e-5f || std::fabs(c) > 1e-5f || (fill.effect != 0 && fill.effect != 1);
  if (!effects || picture == nullptr || picture->empty()) return false;
  const PDBitmapInfo info{uint32_t(picture->width()), uint32_t(picture->height()), 32};
  unsigned char* px = picture->pixels().data();
  const bool shift = std::fabs(b) > 1e-5f && c > 1e-5f;
  uint8_t levels[256];
  if (shift) {
    const int32_t offset = Trunc(b * 255.0f / (1 + c));
    for (int i = 0; i < 256; ++i) levels[i] = static_cast<uint8_t>(std::clamp<int64_t>(int64_t(i) + offset, 0, 255));
  }
  uint8_t matrix[256];
  const bool colours = withMatrix && ColourMatrixTable(PictureFillColourMatrix(fill, shift), matrix);
  // The effect, then the brightness shift over what it wrote, then the
  // matrix, in one pass.
  const EffectType kinds[] = {effectBlackWhite, effectGrayscale, effectDuotone};
  const int k = fill.effect == 3 ? 0 : fill.effect == 2 ? 1 : fill.effect == 4 ? 2 : -1;
  if (k >= 0) {
    ApplyEffect(info, px, kinds[k], fill.effectData.duotone[0], fill.effectData.duotone[1], shift ? levels : nullptr,
                colours ? matrix : nullptr);
  } else if (shift || colours) {
    ApplyEffect(info, px, effectLevels, 0, 0, shift ? levels : nullptr, colours ? matrix : nullptr);
  }
  return shift;
}

PDPictureColourMatrix PictureFillColourMatrix(const tagPDPptXMLPicFill& fill, bool shifted) {
  const auto [b, c] = TonesOf(fill);
  // A brightness the shift has taken is not applied twice; with a lowered
  // contrast it is scaled down as the colours are.
  double bright = shifted ? 0.0 : double(b);
  if (!shifted && std::fabs(bright) > 1e-4 && c < 0) bright /= 1 - double(c);
  // Contrast turns the line v -> v about the mid-point 0.5: 45 degrees at
  // 50 percent, steeper above, flatter below.
  const double t = std::tan(M_PI / 4 * (1 + double(c)));
  return {static_cast<float>(t), static_cast<float>(bright + 0.5 * (1 - t))};
}

void ApplyPictureColourMatrix(const PDPictureColourMatrix& m, Image* picture) {
  if (picture == nullptr || picture->empty()) return;
  uint8_t table[256];
  if (!ColourMatrixTable(m, table)) return;
  const PDBitmapInfo info{uint32_t(picture->width()), uint32_t(picture->height()), 32};
  ApplyEffect(info, picture->pixels().data(), effectLevels, 0, 0, nullptr, table);
}

int FillPicture(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle, tagPOINT center,
                tagPDPptXMLPicFill* fill) {
  if (fill == nullptr || fill->picture.data == nullptr) return 0;
  Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  Image picture;
  DecodePptPicture(fill->picture, fill->startTime, &picture);
  if (cg == nullptr) return 1;
  cg->ClipToPath();

  // Crop.
  const float W = float(picture.width()), H = float(picture.height());
  const float L = static_cast<float>(fill->crop.left * 0.01), R = static_cast<float>(fill->crop.right * 0.01);
  const float T = static_cast<float>(fill->crop.top * 0.01), B = static_cast<float>(fill->crop.bottom * 0.01);
  if (!picture.empty() && (L != 0 || R != 0 || T != 0 || B != 0)) {
    const float x0 = W * L > 0 ? W * L : 0, y0 = H * T > 0 ? H * T : 0;
    const float x1 = W - W * R < W ? W - W * R : W, y1 = H - H * B < H ? H - H * B : H;
    picture = Crop(picture, Trunc(x0), Trunc(y0), Trunc(std::fabs(x1 - x0)), Trunc(std::fabs(y1 - y0)));
  }

  // Colour effects on the pixels and the matrix they are drawn through.
  ApplyPictureFillEffects(*fill, &picture, true);

  // Placement: only stretching draws.
  if (fill->mode != 1 || picture.empty()) return 1;
  const float a = float(fill->fillRect.left) / 100;
  const float r = fill->fillRect.right == 100 ? 0 : float(fill->fillRect.right) / 100;
  const float t = float(fill->fillRect.top) / 100;
  const float d = fill->fillRect.bottom == 100 ? 0 : float(fill->fillRect.bottom) / 100;
  int32_t x = origin.x, y = origin.y, w = size.cx, h = size.cy;
  if (a + r > 1 && r > a) {
    x = Trunc(x + w * (1 - r));
    w = Trunc(w * (a + r - 1));
  } else {
    x = Trunc(x + w * a);
    w = Trunc(w * (1 - a - r));
  }
  if (t + d > 1 && d > t) {
    y = Trunc(y + h * (1 - d));
    h = Trunc(h * (t + d - 1));
  } else {
    y = Trunc(y + h * t);
    h = Trunc(h * (1 - t - d));
  }

  // The fill's transparency (a percentage) scales the picture's alpha; the
  // caller's state comes back after the drawing, the clip staying.
  struct AlphaScope {
    Context* cg;
    bool on;
    ~AlphaScope() {
      if (on) cg->Restore();
    }
  };
  const double clear = fill->transparency / 100.0;
  const AlphaScope scope{cg, clear > 0.01};
  if (scope.on) {
    cg->Save();
    cg->SetAlpha(std::max(0.0, 1 - clear));
  }
  const platform::gfx::Rect rect(x, y, w, h);
  if (angle == 0.0f) {
    cg->DrawImage(rect, platform::gfx::RetainedImage(std::move(picture)));
    return 1;
  }
  const int32_t x1 = Trunc(double(int64_t(x) + w)), y1 = Trunc(double(int64_t(y) + h));
  const tagPOINT corners[4] = {{x, y}, {x, y1}, {x1, y1}, {x1, y}};
  std::unique_ptr<tagGemIntPoint, FreeGem> turned(RotatePolygonToPolygon(G(corners), 4, G(&center), angle));
  if (!turned) return 0;
  if (fill->rotateWithShape != 0) {
    cg->Save();
    cg->Translate(center.x, center.y);
    cg->Rotate(angle);
    cg->Translate(-center.x, -center.y);
    cg->DrawImage(rect, platform::gfx::RetainedImage(std::move(picture)), Follow());
    cg->Restore();
  } else {
    tagGemIntPoint bo{}, bs{};
    MiniBoundBox(turned.get(), 4, &bo, &bs);
    cg->DrawImage(platform::gfx::Rect(bo.x, bo.y, bs.x, bs.y), platform::gfx::RetainedImage(std::move(picture)));
  }
  return 1;
}

int FillSolidPicture(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle,
                     tagPOINT center, tagPDPptPicture* picture, tagPDPptPictureParam* param) {
  if (picture == nullptr || picture->data == nullptr || param == nullptr) return 0;
  Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (cg == nullptr) return 0;
  bool flipX = false, flipY = false;
  if (size.cx < 0) {
    origin.x = Trunc(double(int64_t(origin.x) + size.cx));
    size.cx = Trunc(-double(size.cx));
    flipX = true;
  }
  if (size.cy < 0) {
    origin.y = Trunc(double(int64_t(origin.y) + size.cy));
    size.cy = Trunc(-double(size.cy));
    flipY = true;
  }
  gc->SetCurrentGC();
  // A compressed picture is decoded first, to 32-bit rows of the image
  // records' layout, so it goes on as a stored bitmap of its size would.
  std::vector<uint8_t> decodedRows;
  int64_t pw = picture->width, ph = picture->height, bits = picture->bitDepth;
  const unsigned char* rows = picture->data;
  uint64_t rowsSize = picture->dataSize;
  if (picture->dataKind != kPptDib) {
    Image decoded;
    if (!DecodePptPicture(*picture, PptTicks(), &decoded)) return 0;
    pw = decoded.width();
    ph = decoded.height();
    bits = 32;
    decodedRows.resize(size_t(pw) * size_t(ph) * 4);
    for (int64_t y = 0; y < ph; ++y) {
      const uint8_t* s = decoded.pixels().data() + size_t(y) * decoded.stride();
      uint8_t* d = decodedRows.data() + size_t(y) * size_t(pw) * 4;
      // Unused, red, green, blue; colour over black where the picture is
      // see-through.
      for (int64_t x = 0; x < pw; ++x, s += 4, d += 4) d[0] = 0, d[1] = s[0], d[2] = s[1], d[3] = s[2];
    }
    rows = decodedRows.data();
    rowsSize = decodedRows.size();
  }
  const int64_t w = flipX ? -pw : pw;
  const int64_t h = flipY ? -ph : ph;
  // The rows the picture's bit count needs must be there.
  const uint64_t aw = uint64_t(std::llabs(w)), ah = uint64_t(std::llabs(h));
  if (aw == 0 || ah == 0 || aw * ah > Image::kMaxPixels || bits <= 0 || bits > 32) return 0;
  const uint64_t rowBytes = (aw * uint64_t(bits) + 31) / 32 * 4;
  if (rowBytes * ah > rowsSize) return 0;
  const float scale = std::fabs(float(w * h) / float(int64_t(size.cx) * int64_t(size.cy)));

  tagPDImage* raw = nullptr;
  if (PreProcessImage(static_cast<int32_t>(w), static_cast<int32_t>(h), static_cast<uint16_t>(bits), nullptr, rows,
                      &raw) != 1 ||
      raw == nullptr) {
    return 0;
  }
  ImagePtr image(raw);
  auto zoom = [&]() {
    if (size.cx <= 0 || size.cy <= 0) return false;
    tagPDImage* z = nullptr;
    if (ZoomImage(image.get(), &z, uint32_t(size.cx), uint32_t(size.cy)) != 1 || z == nullptr) return false;
    image.reset(z);
    return true;
  };
  auto colours = [&]() {
    if (param->colorType != 1 && ChangeImageToColorType(image.get(), param->colorType, nullptr) != 1) return false;
    return AdjustImageBrightlessAndContrast(image.get(), param->brightness - 0.5f, param->contrast - 0.5f,
                                            nullptr) == 1;
  };
  // The effects run on the smaller of the picture and the box.
  if (scale > 1) {
    if (!zoom() || !colours()) return 0;
  } else {
    if (!colours() || !zoom()) return 0;
  }
  if (std::fabs(double(angle)) >= 0.02) {
    tagPDImage* turned = nullptr;
    if (RotateImage(image.get(), &turned, -double(angle), 0xFFFFFF) != 1 || turned == nullptr) return 0;
    image.reset(turned);
  }
  cg->ClipToPath();
  tagGemIntPoint o{origin.x, origin.y}, s{size.cx, size.cy};
  if (std::fabs(double(angle)) > 0.02) BoundBox(&o, &s, angle, G(&center));
  Image pixels;
  if (ImageOfRecord(*image, &pixels)) cg->DrawImage(platform::gfx::Rect(o.x, o.y, s.x, s.y), pixels);
  return 1;
}

int FillTransparentPicture(GraphicContext*, PDMutablePath*, tagPOINT, tagSIZE, float, tagPOINT,
                           tagPDPptPicture* picture, tagPDPptPictureParam* param) {
  return picture == nullptr || param == nullptr ? 0 : 1;
}

int PictureWindowsRegionSO(GraphicContext*, PDMutablePath*, tagPOINT, tagSIZE, tagPDPptPictureFillEx*) { return 1; }

int DoTransparencyFill(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, const tagPDImage* image,
                       float) {
  if (image == nullptr) return 0;
  Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (size.cx < 0) {
    origin.x = Trunc(double(int64_t(origin.x) + size.cx));
    size.cx = Trunc(-double(size.cx));
  }
  if (size.cy < 0) {
    origin.y = Trunc(double(int64_t(origin.y) + size.cy));
    size.cy = Trunc(-double(size.cy));
  }
  if (cg == nullptr) return 1;
  gc->SetCurrentGC();
  const uint64_t w = image->width, h = image->height;
  if (image->data == nullptr || w == 0 || h == 0 || w > uint64_t(Image::kMaxSide) || h > uint64_t(Image::kMaxSide) ||
      w * h > Image::kMaxPixels || image->rowBytes < w * 4 || uint64_t(image->size) < uint64_t(image->rowBytes) * h) {
    return 1;
  }
  // Alpha last, not premultiplied.
  Image out{int(w), int(h)};
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* s = image->data + y * image->rowBytes;
    uint8_t* d = out.pixels().data() + y * out.stride();
    for (uint64_t x = 0; x < w; ++x) {
      const unsigned a = s[4 * x + 3];
      for (int k = 0; k < 3; ++k) d[4 * x + k] = static_cast<uint8_t>((s[4 * x + k] * a + 127) / 255);
      d[4 * x + 3] = static_cast<uint8_t>(a);
    }
  }
  cg->DrawImage(platform::gfx::Rect(origin.x, origin.y, size.cx, size.cy), out);
  return 1;
}

int MatchingFillColors(const unsigned long* colors, unsigned long** out, long count, long newCount) {
  if (colors == nullptr || out == nullptr || *out != nullptr) return 0;
  // Nothing to resample from or to.
  if (count <= 0 || newCount <= 0) return 0;
  auto* o = static_cast<unsigned long*>(PDAllocMem(size_t(newCount) * sizeof(unsigned long)));
  if (o == nullptr) return 0;
  if (count == newCount) {
    std::memcpy(o, colors, size_t(count) * sizeof(unsigned long));
  } else {
    const auto step = static_cast<uint64_t>(256.0f * float(count) / float(newCount));
    uint64_t acc = 0;
    size_t index = 0;
    for (long i = 0; i < newCount; ++i) {
      o[i] = colors[std::min<size_t>(index, size_t(count) - 1)];
      acc += step;
      index = size_t(acc >> 8);
    }
    o[newCount - 1] = colors[count - 1];
  }
  *out = o;
  return 1;
}

}  // namespace pdpptwin
