/*
 * Builds colours from packed numbers, draws, cuts and rotates images, and strips a pair of
 * separators from a string. The drawing functions paint into the current context. Those that
 * return a new image lock its focus first, so the same drawing code lands in that image. The
 * three- and nine-part drawings are series of Piece calls, whose order decides which part covers a
 * shared seam. Nothing is remembered between calls, but applying a badge resizes the caller's
 * badge object.
 */
#include "widgetkit/tnd_meeting_additions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "outside/playercontract/trace_front.h"
#include "platform/ui/current_context.h"

namespace TndMeetingAdditions {

// The masks drop whatever stands above the 24 colour bits. 0x00AFF5 gives red 0, green 175 / 255
// and blue 245 / 255; alpha is passed on without clamping.
Color colorWithRGB_alpha(uint32_t rgb, float alpha) {
  return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Red needs no mask, because shifting an unsigned 32-bit value right by 24 leaves just its top
// byte. 0xFF000080 gives red 1 and alpha 128 / 255, about 0.5.
Color colorWithRGBA(uint32_t rgba) {
  return Color{(rgba >> 24) / 255.0, ((rgba >> 16) & 0xFF) / 255.0, ((rgba >> 8) & 0xFF) / 255.0,
               (rgba & 0xFF) / 255.0};
}

Color cgcolorWithRGB_alpha(uint32_t rgb, float alpha) { return CGColor(colorWithRGB_alpha(rgb, alpha)); }

Color CGColor(const Color& color) { return color; }

namespace {

// The empty rectangle is passed as the source part where the whole image is meant.
constexpr Rect kWhole{};

// A part of the image (points from its bottom left) into a rectangle of
// the current context, source-over at full opacity unless told otherwise.
void Piece(const ViewImage& image, const Rect& from, const Rect& to, Operation op = Operation::kSourceOver) {
  // A zero radius makes empty corners or caps. They are dropped here, because an empty source
  // elsewhere in this code means the whole image.
  if (from.IsEmpty() || to.IsEmpty()) return;
  image.DrawInRect(to, from, op, 1.0);
}

// Draws into a new image of size while its focus is locked.
template <typename F>
ViewImage::Ptr DrawnImage(platform::gfx::Size size, F draw) {
  ViewImage::Ptr out = ViewImage::WithSize(size);
  // When the focus can't be locked, draw is not run and the image comes back unpainted, not null.
  if (auto focus = out->LockFocus()) draw(focus->context());
  return out;
}

}  // namespace

void drawFlippedInRect_operation_fraction(const ViewImage& image, const Rect& rect, Operation op,
                                          float fraction) {
  platform::gfx::Context* ctx = platform::ui::CurrentContext();
  if (!ctx) return;
  ctx->Save();
  // The origin moves to the rect's top edge and y then runs downwards. For y 10 and height 20 the
  // origin goes to 30, so local 0 lands on 30 and local 20 on 10. That is why the image is drawn
  // at y 0 but keeps rect's x.
  ctx->Translate(0, rect.y() + rect.height());
  ctx->Scale(1, -1);
  image.Draw(*ctx, Rect(rect.x(), 0, rect.width(), rect.height()), kWhole, op, fraction);
  ctx->Restore();
}

void drawFlippedInRect_operation(const ViewImage& image, const Rect& rect, Operation op) {
  drawFlippedInRect_operation_fraction(image, rect, op, 1.0f);
}

void drawTiledInRect_origin_operation(const ViewImage& image, const Rect& rect, Point origin, Operation op) {
  platform::gfx::Context* ctx = platform::ui::CurrentContext();
  if (!ctx || !image.IsValid()) return;
  ctx->Save();
  // The cells start where origin lies on the device.
  ctx->Translate(origin.x, origin.y);
  // Patterns must be anchored between the two translations: the first puts the cell corner at
  // origin, the second restores the caller's coordinates for filling rect.
  ctx->AnchorPatterns();
  ctx->Translate(-origin.x, -origin.y);
  ctx->SetFillPattern(platform::gfx::RetainedImage(image.pixels()));
  // Operations other than kCopy are all drawn with normal blending.
  ctx->SetBlendMode(op == Operation::kCopy ? platform::gfx::BlendMode::kCopy
                                           : platform::gfx::BlendMode::kNormal);
  ctx->FillRect(rect);
  ctx->Restore();
}

ViewImage::Ptr imageByApplyingBadge_withAlpha_scale(const ViewImage::Ptr& image, const ViewImage::Ptr& badge,
                                                    float alpha, float scale) {
  if (!badge || !image) return image;
  const platform::gfx::Size size = image->size();
  // Both sides come from the image, so the badge takes on the image's proportions. A 100 by 50
  // image with scale 0.4 gives a 40 by 20 badge, drawn at x 60, y 0.
  badge->SetSize({size.width * scale, size.height * scale});
  const platform::gfx::Size b = badge->size();
  ViewImage::Ptr out = image->Copy();
  if (auto focus = out->LockFocus())
    badge->Draw(focus->context(), Rect(size.width - b.width, 0, b.width, b.height), kWhole,
                Operation::kSourceOver, alpha, /*best=*/true);
  return out;
}

ViewImage::Ptr subImageInRect(const ViewImage& image, const Rect& rect) {
  return DrawnImage(rect.size, [&](platform::gfx::Context&) {
    image.DrawAtPoint({0, 0}, rect, Operation::kSourceOver, 1.0);
  });
}

std::vector<ViewImage::Ptr> subImagesInRect_stepX_count(const ViewImage& image, const Rect& rect, float step_x,
                                                       int count) {
  (void)step_x;  // the parts lie side by side, a rect's width apart
  std::vector<ViewImage::Ptr> out;
  const double h = image.size().height;
  // The rect's y and height are not read. With x 10 and width 20 the parts start at 10, 30, 50 and
  // so on; a count of zero or less gives an empty vector.
  for (int i = 0; i < count; ++i)
    out.push_back(subImageInRect(image, Rect(rect.x() + i * rect.width(), 0, rect.width(), h)));
  return out;
}

// With an image 30 wide, radius 10 and a frame 100 wide at x 0, the caps cover 0 to 10 and 90 to
// 100, and the 10 middle points stretch over the 80 between.
void drawSplitThirdPartToFrame_withRoundRadius(const ViewImage& image, const Rect& frame, float radius) {
  const double iw = image.size().width, ih = image.size().height, r = radius;
  const double X = frame.x(), Y = frame.y(), W = frame.width();
  Piece(image, Rect(0, 0, r, ih), Rect(X, Y, r, ih));
  Piece(image, Rect(iw - r, 0, r, ih), Rect(X + W - r, Y, r, ih));
  Piece(image, Rect(r, 0, iw - 2 * r, ih), Rect(X + r, Y, W - 2 * r, ih));
}

ViewImage::Ptr joinSplitThirdPartToFrame_withRoundRadius(const ViewImage& image, const Rect& frame,
                                                         float radius) {
  return DrawnImage(frame.size, [&](platform::gfx::Context&) {
    drawSplitThirdPartToFrame_withRoundRadius(image, frame, radius);
  });
}

namespace {

// Source and target are both rx by ry, so the corners are never scaled. Both nine-part drawings
// start with them, and later pieces may overlap them.
void Corners(const ViewImage& image, const Rect& f, double rx, double ry) {
  const double iw = image.size().width, ih = image.size().height;
  Piece(image, Rect(0, 0, rx, ry), Rect(f.x(), f.y(), rx, ry));
  Piece(image, Rect(0, ih - ry, rx, ry), Rect(f.x(), f.max_y() - ry, rx, ry));
  Piece(image, Rect(iw - rx, ih - ry, rx, ry), Rect(f.max_x() - rx, f.max_y() - ry, rx, ry));
  Piece(image, Rect(iw - rx, 0, rx, ry), Rect(f.max_x() - rx, f.y(), rx, ry));
}

}  // namespace

void drawSplitNinePartToFrame_withRadiusX_withRadiusY(const ViewImage& image, const Rect& f, float rx_f,
                                                     float ry_f) {
  const double iw = image.size().width, ih = image.size().height, rx = rx_f, ry = ry_f;
  Corners(image, f, rx, ry);
  // The side edges reach one point into the corners above and below: with frame height 100 and ry
  // 10 they run from 9 to 91, not 10 to 90.
  Piece(image, Rect(0, ry, rx, ih - 2 * ry), Rect(f.x(), f.y() + ry - 1, rx, f.height() - 2 * ry + 2));
  Piece(image, Rect(iw - rx, ry, rx, ih - 2 * ry),
        Rect(f.max_x() - rx, f.y() + ry - 1, rx, f.height() - 2 * ry + 2));
  // One column holds top strip, centre and bottom strip, so all three stretch vertically together.
  // Coming last, it covers a one-point seam on each side.
  Piece(image, Rect(rx - 1, 0, iw - 2 * rx + 2, ih), Rect(f.x() + rx - 1, f.y(), f.width() - 2 * rx + 2, f.height()));
}

void drawSplitNinePartToFrame_withRadius(const ViewImage& image, const Rect& frame, float r) {
  drawSplitNinePartToFrame_withRadiusX_withRadiusY(image, frame, r, r);
}

void drawSplitNinePartToFrameEx_withRadiusX_withRadiusY(const ViewImage& image, const Rect& f, float rx_f,
                                                       float ry_f) {
  const double iw = image.size().width, ih = image.size().height, rx = rx_f, ry = ry_f;
  Corners(image, f, rx, ry);
  Piece(image, Rect(0, ry, rx, ih - 2 * ry), Rect(f.x(), f.y() + ry, rx, f.height() - 2 * ry));
  Piece(image, Rect(iw - rx, ry, rx, ih - 2 * ry), Rect(f.max_x() - rx, f.y() + ry, rx, f.height() - 2 * ry));
  // Source and target are both widened by one point on each side. A frame 200 wide with rx 10
  // gives a middle 182 wide, from 9 to 191.
  const double mid_w = f.width() - 2 * rx + 2, src_w = iw - 2 * rx + 2;
  // Copying replaces the corner points under the overlap; source-over would paint translucent ones
  // twice and make them denser.
  Piece(image, Rect(rx - 1, 0, src_w, ry), Rect(f.x() + rx - 1, f.y(), mid_w, ry), Operation::kCopy);
  Piece(image, Rect(rx - 1, ih - ry, src_w, ry), Rect(f.x() + rx - 1, f.max_y() - ry, mid_w, ry),
        Operation::kCopy);
  Piece(image, Rect(rx - 1, ry, src_w, ih - 2 * ry), Rect(f.x() + rx - 1, f.y() + ry, mid_w, f.height() - 2 * ry));
}

void drawSplitNinePartToFrameEx_withRadius(const ViewImage& image, const Rect& frame, float r) {
  drawSplitNinePartToFrameEx_withRadiusX_withRadiusY(image, frame, r, r);
}

ViewImage::Ptr imageRotated(const ViewImage::Ptr& image, float degrees) {
  if (!image) return image;
  if (std::fmod(degrees, 90.0f) != 0)
    TNDINFO2("widgetkit", "This code has only been tested for multiples of 90 degrees. (TODO: test and remove this line)");
  // fmod keeps the sign, so 450 becomes 90 and -450 becomes -90. The tests below therefore name
  // both signs.
  const float a = std::fmod(degrees, 360.0f);
  if (a == 0) return image;
  const platform::gfx::Size s = image->size();
  platform::gfx::Size n = s;
  if (a == 90 || a == 270 || a == -90 || a == -270) {
    n = {s.height, s.width};
  } else if (a != 180 && a != -180) {
    const double side = std::max(s.width, s.height) + 20;
    n = {side, side};
  }
  return DrawnImage(n, [&](platform::gfx::Context& ctx) {
    // The origin goes to the new image's centre before the turn, and the image is drawn centred on
    // it, so it turns about its own middle.
    ctx.Translate(n.width / 2, n.height / 2);
    ctx.Rotate(double(a) * 3.141592653589793 / 180.0);
    image->Draw(ctx, Rect(-s.width / 2, -s.height / 2, s.width, s.height), kWhole, Operation::kCopy, 1.0);
  });
}

}  // namespace TndMeetingAdditions

namespace TndAdditions {

namespace {

// The caller must make sure that at + what.size() stays within s. The casts are needed because
// tolower is undefined for negative char values.
bool SameIgnoringCase(const std::string& s, size_t at, const std::string& what) {
  for (size_t i = 0; i < what.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(what[i])))
      return false;
  return true;
}

}  // namespace

// With "say <b>hi</b> now", "<b>" and "</b>", s becomes "say hi now" and the answer is location 4,
// length 2.
Range getRangeFromSeparator(std::string* s, const std::string& open, const std::string& close) {
  if (!s || s->empty() || open.empty() || close.empty()) return {};
  size_t start = kNotFound;
  for (size_t i = 0; i + open.size() <= s->size(); ++i)
    if (SameIgnoringCase(*s, i, open)) {
      start = i;
      break;
    }
  if (start == kNotFound) return {};
  // Cutting open before looking for close makes start the first byte of the inner text, so no byte
  // of open can be part of a match for close.
  s->erase(start, open.size());
  size_t end = kNotFound;
  // i is compared before it is decremented, so start itself is still tested and the unsigned index
  // can't wrap when start is 0. A match at start gives an empty range with a valid location.
  for (size_t i = s->size(); i-- > start;)
    if (i + close.size() <= s->size() && SameIgnoringCase(*s, i, close)) {
      end = i;
      break;
    }
  if (end == kNotFound) return {};
  s->erase(end, close.size());
  return {start, end - start};
}

}  // namespace TndAdditions
