/*
 * Stores the pictures and texts laid over the video and draws them in two passes. AddPicture and
 * AddText record a request and leave it dirty, UpdateImages turns dirty records into images,
 * fitting texts to their box through GetDrawString, and Draw paints the images that exist.
 * UpdateImages therefore has to run before Draw for a change to show. Placement is held in
 * fractions with a bottom-left origin, and Draw converts it to top-left view coordinates.
 */
#include "video/render/vlx_mac_render_overlays.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/text_measurer.h"

using platform::gfx::Rect;
using platform::gfx::Size;

namespace {

constexpr const char* kEllipsis = "...";
// Far above any caption; only stops the size search for a box that is
// not finite.
constexpr int kMaxFontSize = 4096;

// Byte length of the first n code points.
size_t PrefixBytes(const std::string& text, size_t n) {
  // Counts only bytes that start a code point (not 10xxxxxx) and stops at the start of the next
  // one after n, so a cut never splits a sequence. For "aéb", four bytes in UTF-8, n = 2 gives 3;
  // an n past the end gives the whole length.
  size_t i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (n == 0) break;
      --n;
    }
  }
  return i;
}

size_t CodePoints(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

VlxDrawString GetDrawString(const std::string& text, const platform::ui::TextAttributes* attributes,
                            float maxWidth, float maxHeight) {
  VlxDrawString out;
  if (text.empty()) return out;
  platform::gfx::TextMeasurer& measurer = platform::gfx::TextMeasurer::Current();
  auto height_at = [&](int size) {
    return measurer.Metrics(platform::gfx::UserInterfaceFont(size)).line_height();
  };
  // The search climbs one size at a time and stops at the first that is too tall: if size 16 needs
  // 19 and size 17 needs 21, a box 20 high gets 16. A NaN height fails the first test and leaves
  // size 0.
  int size = 0;
  if (height_at(1) <= maxHeight) {
    size = 1;
    while (size < kMaxFontSize && height_at(size + 1) <= maxHeight) ++size;
  }
  const platform::gfx::Font font = platform::gfx::UserInterfaceFont(size);
  out.text = text;
  if (measurer.Width(text, font) > maxWidth) {
    size_t count = CodePoints(text);
    // One code point cannot be shortened, so the dots replace it, even where they are the wider of
    // the two.
    if (count <= 1) {
      out.text = kEllipsis;
    } else {
      // The dots' width is set aside first: with 100 available and dots 12 wide, the prefix may
      // take 88. At least one code point stays, so in a very narrow box the result can still
      // exceed maxWidth.
      const double room = maxWidth - measurer.Width(kEllipsis, font);
      while (count > 1 && measurer.Width(std::string_view(text).substr(0, PrefixBytes(text, count)),
                                         font) > room) {
        --count;
      }
      out.text = text.substr(0, PrefixBytes(text, count)) + kEllipsis;
    }
  }
  out.font = font;
  if (attributes) {
    out.has_attributes = true;
    out.color = attributes->color;
  }
  return out;
}

// With no edge bits, left and right count from the left edge, top and bottom from the top edge; a
// set bit makes its value count from the opposite edge. In a 200 x 100 view, left 20, top 10,
// right 120, bottom 60 in points give x 0.1, y 0.4, width 0.5, height 0.5. Nothing is clamped, and
// crossed edges give a negative size.
Rect VlxTranslateRenderRect(VlxRenderRect r, Size bounds) {
  const bool from_right_l = r.flags & kVlxRenderRectFromLeft;
  const bool from_right_r = r.flags & kVlxRenderRectFromRight;
  const bool from_bottom_t = r.flags & kVlxRenderRectFromTop;
  const bool from_bottom_b = r.flags & kVlxRenderRectFromBottom;
  if (r.flags & kVlxRenderRectFractions) {
    const double x = from_right_l ? 1.0 - r.left : r.left;
    const double y = from_bottom_b ? r.bottom : 1.0 - r.bottom;
    const double w = (from_right_r ? 1.0 - r.right : r.right) - x;
    const double h = (from_bottom_t ? r.top : 1.0 - r.top) - y;
    return Rect(float(x), float(y), float(w), float(h));
  }
  const float W = float(bounds.width);
  const float H = float(bounds.height);
  if (!(W > 0) || !(H > 0)) return Rect();  // nothing to be a fraction of
  const float x = from_right_l ? W - r.left : r.left;
  const float y = from_bottom_b ? r.bottom : H - r.bottom;
  const float w = (from_right_r ? W - r.right : r.right) - x;
  const float h = (from_bottom_t ? r.top : H - r.top) - y;
  return Rect(x / W, y / H, w / W, h / H);
}

int VlxMacRenderOverlays::AddPicture(const platform::gfx::Image* picture, unsigned id,
                                     VlxRenderRect rect, Size bounds) {
  if (picture == nullptr) return -1;
  VlxMacRenderTextPictureInfo& info = m_records[id + kPictureKeyBase];
  // The reset below makes the record dirty again and would drop the image too; keeping it lets the
  // old image be drawn until the new one is built.
  platform::gfx::RetainedImage kept = std::move(info.image);  // its image stays with the record
  info = VlxMacRenderTextPictureInfo();
  info.image = std::move(kept);
  info.placed = VlxTranslateRenderRect(rect, bounds);
  info.requested = rect;
  info.picture = *picture;
  return 0;
}

int VlxMacRenderOverlays::AddText(const std::string* text,
                                  const platform::ui::TextAttributes* attributes, unsigned id,
                                  VlxRenderRect rect, Size bounds) {
  if (text == nullptr || text->empty()) return -1;
  VlxMacRenderTextPictureInfo& info = m_records[id + kTextKeyBase];
  platform::gfx::RetainedImage kept = std::move(info.image);
  info = VlxMacRenderTextPictureInfo();
  info.image = std::move(kept);
  info.placed = VlxTranslateRenderRect(rect, bounds);
  info.requested = rect;
  info.text = *text;
  if (attributes) {
    info.attributes = *attributes;
    info.has_attributes = true;
  }
  return 0;
}

// Takes the full key with its base: picture 5 is key 1005, text 5 is key 2005.
bool VlxMacRenderOverlays::Remove(unsigned key) { return m_records.erase(key) > 0; }

void VlxMacRenderOverlays::UpdateImages(Size bounds) {
  // A view without a size has nothing to lay texts out in; they wait.
  if (!(bounds.width > 0) || !(bounds.height > 0)) return;
  platform::gfx::TextMeasurer& measurer = platform::gfx::TextMeasurer::Current();
  for (auto& [key, info] : m_records) {
    // A clean record is not laid out again after a resize; its fractions make Draw scale the
    // finished image with the view.
    if (!info.dirty) continue;
    info.dirty = false;
    // Worked out again because the view may have had another size, or none, when the record was
    // added.
    info.placed = VlxTranslateRenderRect(info.requested, bounds);
    if (info.text) {
      info.fittedText = GetDrawString(*info.text, info.has_attributes ? &info.attributes : nullptr,
                                      float(bounds.width * info.placed.size.width),
                                      float(bounds.height * info.placed.size.height));
      const VlxDrawString& fitted = *info.fittedText;
      const platform::gfx::FontMetrics metrics = measurer.Metrics(fitted.font);
      const double width = measurer.Width(fitted.text, fitted.font);
      const double height = metrics.line_height();
      // A width or height below 1 would truncate to 0, so the bitmap gets at least one pixel each
      // way.
      platform::gfx::BitmapContext bitmap(std::max(1, int(width)), std::max(1, int(height)),
                                          platform::gfx::BitmapContext::Origin::kTopLeft);
      // Without attributes the text is drawn in the default colour, black.
      bitmap.DrawText(fitted.text, {0, metrics.ascent}, fitted.font,
                      fitted.has_attributes ? fitted.color : platform::gfx::Color::Black());
      info.image = bitmap.Snapshot();
      // The text keeps its natural size instead of stretching to the box.
      info.placed.size = {width / bounds.width, height / bounds.height};
    } else if (info.picture) {
      info.image = platform::gfx::RetainedImage(*info.picture);
    }
  }
}

void VlxMacRenderOverlays::Draw(platform::gfx::Context& context, Size bounds) const {
  for (const auto& [key, info] : m_records) {
    if (info.image.width() == 0) continue;
    const Rect& r = info.placed;
    // Flips the vertical axis: in a view 400 high, y 0.1 with height 0.25 starts at (1 - 0.1 -
    // 0.25) * 400 = 260 from the top and is 100 high.
    const Rect on_view(r.origin.x * bounds.width,
                       (1 - r.origin.y - r.size.height) * bounds.height,
                       r.size.width * bounds.width, r.size.height * bounds.height);
    context.DrawImage(on_view, info.image);
  }
}
