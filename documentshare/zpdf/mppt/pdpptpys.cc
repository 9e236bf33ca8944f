/*
 * Reduces a fill record to a single 0x00BBGGRR colour and builds from it a solid fill, darker or
 * lighter by level. The no-fill kinds are settled first; then the base colour is chosen by fill
 * kind and goes through either a per-channel scale or an HSL adjustment, as the level decides.
 * Nothing is kept between calls, and the result holds no picture data or stops, so it needs no
 * release.
 */
#include "documentshare/zpdf/mppt/pdpptpys.h"

#include <cstring>

#include "documentshare/image/img_color.h"

namespace {

// Colours of preset gradients 1 to 24.
constexpr uint32_t kPresetColors[24] = {
    0x820000, 0x000000, 0x000000, 0xFFA66B, 0xF6E7D8, 0xCE9EFF, 0xADD700, 0xFFC7C6,
    0x00EFFF, 0xC68784, 0xCEE7D7, 0xFF9E32, 0xC6E7FF, 0xCEEFFF, 0x9CAFD7, 0xAD03A5,
    0x9C34FF, 0xADDFE7, 0xADDFFF, 0x005584, 0xF9F9F9, 0xC6C7C6, 0xFFFFFF, 0x840500,
};

constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t GradientBase(int32_t kind, int32_t preset, uint32_t color1) {
  if (kind == 1 || kind == 2) return color1;
  // Presets count from 1, hence the index less one; a number outside 1 to 24 gives black instead
  // of reading past the table.
  if (kind == 3) return preset >= 1 && preset <= 24 ? kPresetColors[preset - 1] : 0;
  return 0;
}

uint32_t Rgb(int r, int g, int b) { return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16; }

uint32_t Scaled(uint32_t c, double factor, double add) {
  // Channels are cut towards zero: 128 at 0.6 gives 76, and with 102 added 178. The factor and
  // addend pairs used below top out at 255 (255 * 0.8 + 51), so the mask in Rgb does not wrap a
  // bright channel.
  auto ch = [&](int shift) { return static_cast<int>((c >> shift & 0xFF) * factor + add); };
  return Rgb(ch(0), ch(8), ch(16));
}

uint32_t Hsl(uint32_t c, double dSat, double dLight) {
  uint8_t r = 0, g = 0, b = 0;
  AdjustHSL(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, 0, dSat, dLight, &r, &g, &b);
  return Rgb(r, g, b);
}

}  // namespace

int BaseFillColor(tagPDPptFillFormat* fill) {
  if (fill == nullptr) return 0;
  switch (fill->kind) {
    case 1: return static_cast<int>(fill->color.color);
    case 2: return static_cast<int>(fill->pattern.foreColor);
    case 3: {
      const tagPDPptGradientFill& g = fill->gradient;
      return static_cast<int>(GradientBase(g.gradientKind, g.preset, g.color1));
    }
    case 9: {
      const tagPDPptGradientFillEx& g = fill->gradientEx;
      return static_cast<int>(GradientBase(g.gradientKind, g.preset, g.color1));
    }
    // A texture's colour is not averaged from its bitmap: white, as for pictures.
    case 4:
    case 6:
    case 12:
    case 14: return kWhite;
    case 7: return static_cast<int>(fill->hatch.foreColor);
    case 10: return static_cast<int>(fill->textureEx.color);
    case 11: return static_cast<int>(fill->patternEx.foreColor);
    case 13:
      return fill->xmlGrad.stopCount > 0 && fill->xmlGrad.stops != nullptr
                 ? static_cast<int>(fill->xmlGrad.stops[0].color)
                 : static_cast<int>(kWhite);
    default: return 0;
  }
}

tagPDPptFillFormat AdjustFillFormat(tagPDPptFillFormat* fill, char level) {
  tagPDPptFillFormat out;
  std::memset(&out, 0, sizeof out);
  // Settled before BaseFillColor is asked, since its 0 for these kinds would come out as a solid
  // black fill.
  if (fill == nullptr || fill->kind == kPptNone || fill->kind == 5) {
    out.kind = kPptNone;
    return out;
  }
  out.kind = 1;
  // Only a solid fill passes its transparency on; other kinds get 0.
  out.color.transparency = fill->kind == 1 ? fill->color.transparency : 0.0f;
  const uint32_t base = static_cast<uint32_t>(BaseFillColor(fill));
  const bool picture = fill->kind == 6;
  uint32_t c = 0;
  switch (level) {
    case -5: c = Scaled(base, 0.6, 0); break;
    case -3: c = Scaled(base, 0.8, 0); break;
    // A picture's base is white already, and it darkens in larger steps than other fills: 100 and
    // 50 of 255 instead of 80 and 40.
    case -2: c = picture ? Hsl(kWhite, 0, -100.0 / 255) : Hsl(base, 0, -80.0 / 255); break;
    case -1: c = picture ? Hsl(kWhite, 0, -50.0 / 255) : Hsl(base, 0, -40.0 / 255); break;
    case 0: c = base; break;
    case 1: c = picture ? kWhite : Hsl(base, 2.0 / 3, 40.0 / 255); break;
    case 2: c = picture ? kWhite : Hsl(base, 2.0 / 3, 120.0 / 255); break;
    case 3: c = Scaled(base, 0.8, 51); break;
    case 5: c = Scaled(base, 0.6, 102); break;
    default: c = 0; break;  // -4, 4 and out of range: black
  }
  out.color.color = c;
  return out;
}
