/*
 * Works out a bubble's geometry from its settings: client size, corner radius, arrow record, text
 * and images. clientSizeToFit measures the text, derives and stores the client size, then places
 * the parts inside it, while contentSizeWithClientSize adds the border and the arrow around it.
 * Sizes, origin and arrow points use the arrow record after it has been translated to one of four
 * edges. Results such as the content size and image rectangles are kept in members until the next
 * recalculation, and reFreshBubble then makes the linked bubble resize and redraw.
 */
#include "widgetkit/popups/c_velloran_bubble_description.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/screen.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Path;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;

// The geometry below writes the border as literal 1, 2 and 0.5, so changing this constant alone
// does not move the layout.
const float VelloranBubbleBorderWidth = 1.0f;
// Packing and unpacking must use the same text: getValue compares it exactly, and on a mismatch
// the unpack methods return all zeros.
const char* const kVelloranArrowDescriptionEncoding = "{VelloranArrowDescription_=IIIIi}";
const char* const kVelloranBubbleFadeDescriptionEncoding = "{VelloranBubbleFadeDescription_=ddd}";

// The width returned is that of the widest line laid out, not the limit passed in. Empty text
// gives zero both ways without building a layout.
Size VelloranTextBoundingSize(const platform::ui::StyledText& text, double width) {
  if (text.length() == 0) return {0, 0};
  platform::ui::TextLayout layout(text);
  layout.SetWidth(width);
  if (!text.runs().empty()) layout.SetDefaultAttributes(text.runs().back().attributes);
  double w = 0;
  for (const auto& p : layout.Paragraphs())
    for (const auto& line : p.lines) w = std::max(w, line.width);
  return {w, layout.Height()};
}

namespace {

Size TextSize(const platform::ui::StyledText& text, double width) { return VelloranTextBoundingSize(text, width); }

// Wide enough that, in practice, only line breaks within the text start a new line.
constexpr double kUnbounded = 1e9;

// Truncated towards zero; below zero stays at zero.
uint32_t ToUnsigned(double v) { return v <= 0 ? 0u : uint32_t(std::trunc(v)); }

Size ImageSizeOr(const platform::ui::ViewImage::Ptr& image, Size fallback) {
  return image ? image->size() : fallback;
}

}  // namespace

VelloranDescribedBubble::~VelloranDescribedBubble() {
  // Clears each back pointer directly, because setDescribedBubble would erase from the very list
  // being walked.
  for (CVelloranBubbleDescription* d : descriptions_) d->describedBubble_ = nullptr;
}

CVelloranBubbleDescription::CVelloranBubbleDescription() {
  fSingleLineMaxWidth_ = float(platform::ui::Screen::MainVisibleFrame().width());
  arrowDescription_ = packArrowDescription({0, 0, 0, 0, 0});
  // Fills contentSize_ from the start: with no arrow, the 300 × 200 client area gives 302 × 202.
  processWrongInput();
}

CVelloranBubbleDescription::~CVelloranBubbleDescription() { setDescribedBubble(nullptr); }

// Keeps both ends of the link in step: a description is in a bubble's list exactly while it points
// to that bubble. The early return also prevents a second entry for the same bubble.
void CVelloranBubbleDescription::setDescribedBubble(VelloranDescribedBubble* bubble) {
  if (describedBubble_ == bubble) return;
  if (describedBubble_) std::erase(describedBubble_->descriptions_, this);
  describedBubble_ = bubble;
  if (bubble) bubble->descriptions_.push_back(this);
}

CVelloranBubbleDescription::Ptr CVelloranBubbleDescription::defaultDescription() {
  auto d = std::make_shared<CVelloranBubbleDescription>();
  d->bgColor_ = Color{1, 1, 1, 0.9};
  d->borderColor_ = Color{212 / 255.0, 212 / 255.0, 212 / 255.0, 1};
  d->clientSize_ = {300, 200};
  // Base 20 wide, length 10, base centre and tip both at 38. contentSize_ still holds the
  // constructor's arrowless value, so switching the arrow on needs a recalculation.
  d->arrowDescription_ = packArrowDescription({2, 20, 10, 38, 38});
  return d;
}

CVelloranBubbleDescription::Text CVelloranBubbleDescription::parseStringAttribute(const std::string& utf8) {
  auto text = std::make_shared<platform::ui::StyledText>();
  platform::ui::TextAttributes a;
  a.size = 11;
  a.color = TndMeetingAdditions::colorWithRGB_alpha(0x666666, 1.0f);
  text->AppendUtf8(utf8, a);
  return text;
}

void CVelloranBubbleDescription::setText(const std::string& utf8) { setAttributedText(textWithDefaultAttributes(utf8)); }

TypedValue::Ptr CVelloranBubbleDescription::packArrowDescription(const VelloranArrowDescription_& arrow) {
  return TypedValue::Make(arrow, kVelloranArrowDescriptionEncoding);
}

VelloranArrowDescription_ CVelloranBubbleDescription::unpackArrowDescription() const {
  VelloranArrowDescription_ a{0, 0, 0, 0, 0};
  if (arrowDescription_) arrowDescription_->getValue(&a, kVelloranArrowDescriptionEncoding);
  return a;
}

TypedValue::Ptr CVelloranBubbleDescription::packFadeDescription(const VelloranBubbleFadeDescription_& fade) {
  return TypedValue::Make(fade, kVelloranBubbleFadeDescriptionEncoding);
}

VelloranBubbleFadeDescription_ CVelloranBubbleDescription::unpackFadeDescription() const {
  VelloranBubbleFadeDescription_ f{0, 0, 0};
  if (fadeDescription_) fadeDescription_->getValue(&f, kVelloranBubbleFadeDescriptionEncoding);
  return f;
}

// Positions in directions 4 to 7 count from the far end, so they are subtracted from the edge
// length. With a client width of 300, direction 6 at base 38 becomes direction 2 at base 262.
VelloranArrowDescription_ CVelloranBubbleDescription::translateArrowDescriptionWithClientSize(Size client) const {
  VelloranArrowDescription_ a = unpackArrowDescription();
  if (a.direction < 4 || a.direction > 7) return a;
  const double l = a.direction < 6 ? client.height : client.width;
  a.direction -= 4;
  // The subtraction is done in double, so a base beyond the edge ends at 0 instead of wrapping
  // round.
  a.basePosition = ToUnsigned(l - double(a.basePosition));
  // The tip is signed and may lie outside the edge: 320 on a 300-point edge becomes -20.
  a.tipPosition = int32_t(std::trunc(l - double(a.tipPosition)));
  return a;
}

// Works on the untranslated record, which is enough because the allowed range is symmetrical about
// the middle of the edge. With a 300-point edge, base width 20 and radius 5, the base centre stays
// within 15 to 285. The tip is left alone.
TypedValue::Ptr CVelloranBubbleDescription::arrowDescriptionValueWithClientSize(Size client) const {
  VelloranArrowDescription_ a = unpackArrowDescription();
  if (bHasArrow_) {
    const bool vertical = a.direction == 0 || a.direction == 1 || a.direction == 4 || a.direction == 5;
    const double l = vertical ? client.height : client.width;
    const double half = a.baseWidth / 2.0;
    const double lo = fCornerRadius_ + half;
    if (lo > a.basePosition) a.basePosition = ToUnsigned(lo);
    // Tested second, so the upper limit wins when the edge is too short for both; a negative limit
    // becomes 0.
    const double hi = l - half - fCornerRadius_;
    if (a.basePosition > hi) a.basePosition = ToUnsigned(hi);
  }
  return packArrowDescription(a);
}

int CVelloranBubbleDescription::side() const {
  if (!bHasArrow_) return -1;
  const uint32_t d = translateArrowDescriptionWithClientSize(clientSize_).direction;
  return d <= 3 ? int(d) : -1;
}

Size CVelloranBubbleDescription::contentSizeWithClientSize(Size client) const {
  const VelloranArrowDescription_ a = translateArrowDescriptionWithClientSize(client);
  const int s = bHasArrow_ && a.direction <= 3 ? int(a.direction) : -1;
  const double tip = a.tipPosition;
  // A tip beyond either end widens the content to reach it. On a 300-point edge, tip 38 gives 302,
  // tip 320 gives 320 and tip -20 gives 320.
  auto along = [tip](double edge) { return tip > edge ? tip : tip < 0 ? edge - tip : edge + 2; };
  switch (s) {
    case 0:
    case 1:
      return {client.width + a.length + 2, along(client.height)};
    case 2:
    case 3:
      return {along(client.width), client.height + a.length + 2};
    default:
      return {client.width + 2, client.height + 2};
  }
}

Point CVelloranBubbleDescription::clientOrigin() const {
  const VelloranArrowDescription_ a = translateArrowDescriptionWithClientSize(clientSize_);
  // A negative tip pushes the client area along by the overhang: tip -20 puts its origin at 21,
  // leaving room for the arrow.
  const double s = a.tipPosition < 0 ? 1.0 - a.tipPosition : 1.0;
  switch (side()) {
    case 0:
      // Only arrows on the left and bottom shift the client area by their length; on the right and
      // top they extend past its far side.
      return {a.length + 1.0, s};
    case 1:
      return {1, s};
    case 2:
      return {s, 1};
    case 3:
      return {s, a.length + 1.0};
    default:
      return {1, 1};
  }
}

// Measured from the client rectangle inset by half a point, the same rectangle the outline
// follows. For a 300 × 200 client area with a top arrow of length 10 and tip 38, the point is
// 39.5, 210.5.
Point CVelloranBubbleDescription::popPosition() const {
  const VelloranArrowDescription_ a = translateArrowDescriptionWithClientSize(clientSize_);
  const Rect r = clientRect().Inset(0.5, 0.5);
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  switch (side()) {
    case 0:
      return {x - a.length, y + a.tipPosition};
    case 1:
      return {x + w + a.length, y + a.tipPosition};
    case 2:
      return {x + a.tipPosition, y + h + a.length};
    case 3:
      return {x + a.tipPosition, y - a.length};
    default:
      return {x, y};
  }
}

namespace {

struct Bases {
  Point a, b;
};

// Returns the two ends of the arrow's base in the order the outline meets them, counterclockwise
// with y up. That is why plus and minus swap between edges; reversing one pair would make the
// outline cross itself.
Bases ArrowBases(int side, const VelloranArrowDescription_& a, const Rect& r, Size client, double radius) {
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const double e = side <= 1 ? client.height : client.width;
  // Taking max and min keeps the range ordered even when the edge is shorter than two radii: edge
  // 8 with radius 5 gives 3 to 5.
  const double top = std::max(radius, e - radius), bottom = std::min(radius, e - radius);
  auto clamp = [&](double v) { return v > top ? top : v < bottom ? bottom : v; };
  const double plus = clamp(a.basePosition + a.baseWidth / 2.0);
  const double minus = clamp(a.basePosition - a.baseWidth / 2.0);
  switch (side) {
    case 0:
      return {{x, y + plus}, {x, y + minus}};
    case 1:
      return {{x + w, y + minus}, {x + w, y + plus}};
    case 2:
      return {{x + plus, y + h}, {x + minus, y + h}};
    case 3:
      return {{x + minus, y}, {x + plus, y}};
    default:
      return {{x, y}, {x, y}};
  }
}

}  // namespace

Point CVelloranBubbleDescription::arrowBaseA() const {
  return ArrowBases(side(), translateArrowDescriptionWithClientSize(clientSize_), clientRect().Inset(0.5, 0.5),
                    clientSize_, fCornerRadius_)
      .a;
}

Point CVelloranBubbleDescription::arrowBaseB() const {
  return ArrowBases(side(), translateArrowDescriptionWithClientSize(clientSize_), clientRect().Inset(0.5, 0.5),
                    clientSize_, fCornerRadius_)
      .b;
}

unsigned CVelloranBubbleDescription::caculateBubbleStyle() const {
  // The two flags form a bit mask, so a value of 2 or more means there is an info image.
  return (bClosable_ ? 1u : 0u) | (bInfoImage_ ? 2u : 0u);
}

Size CVelloranBubbleDescription::textSizeWithClientWidth_closeImageWidth_infoImageWidth(float client_width,
                                                                                      float close_width,
                                                                                      float info_width) const {
  // The margins match the origins computed below: text starts 10 from the left and ends 10 from
  // the right. A close button adds its width and 6 points, an info image its width and 10. A
  // 300-point client with a 12-point close button leaves 262.
  double width = client_width - 20.0;
  switch (caculateBubbleStyle()) {
    case 1:
      width = client_width - 26.0 - close_width;
      break;
    case 2:
      width = client_width - 30.0 - info_width;
      break;
    case 3:
      width = client_width - 36.0 - close_width - info_width;
      break;
  }
  // The width returned is the space available, not the measured text width; without text only the
  // height drops to zero.
  if (!attributedText_) return {width, 0};
  return {width, TextSize(*attributedText_, width).height};
}

Size CVelloranBubbleDescription::clientSizeWithTextHeight_infoImageHeight(float text_height,
                                                                          float info_height) const {
  const bool info = caculateBubbleStyle() >= 2;
  // The width is kept and only the height follows the contents, with 10 points above and below.
  return {clientSize_.width, (info ? std::max(info_height, text_height) : text_height) + 20.0};
}

Point CVelloranBubbleDescription::textOriginWithCloseImageSize_infoImageSize_textHeight(Size close, Size info,
                                                                                        float text_height) const {
  // Text shorter than the info image is centred on it: an image of 20 and text of 14 give 13.
  // Taller text starts at the 10-point margin.
  const double t = info.height < text_height ? 10.0 : (info.height - text_height) / 2 + 10.0;
  switch (caculateBubbleStyle()) {
    case 1:
      return {close.width + 16.0, 10};
    case 2:
      return {info.width + 20.0, t};
    case 3:
      return {info.width + close.width + 26.0, t};
    default:
      return {10, 10};
  }
}

Point CVelloranBubbleDescription::infoImageOriginWithClientRect_closeImageWidth_infoImageHeight(
    const Rect& client, float close_width, float info_height) const {
  if (!bInfoImage_) return {0, 0};
  // With y up, the top margin is taken off the client height. Only that height is read, so the
  // result is in client coordinates.
  const double y = client.height() - 10.0 - info_height;
  return {bClosable_ ? close_width + 16.0 : 10.0, y};
}

Point CVelloranBubbleDescription::closeImageOriginWithClientRect_closeImageHeight(const Rect& client,
                                                                                  float close_height) const {
  if (!bClosable_) return {0, 0};
  return {6, client.height() - 6.0 - close_height};
}

Size CVelloranBubbleDescription::singleLineTextSize() const {
  if (!attributedText_) return {0, 0};
  const Size natural = TextSize(*attributedText_, kUnbounded);
  // The cap narrows the width only; the height stays that of the unwrapped text.
  return {std::min<double>(natural.width, fSingleLineMaxWidth_), natural.height};
}

// Adds back the same margins that textSizeWithClientWidth_closeImageWidth_infoImageWidth takes
// off, so the two sets of numbers must change together.
Size CVelloranBubbleDescription::singleLineClientSizeWithTextSize_infoImageSize_closeImageSize(Size text, Size info,
                                                                                             Size close) const {
  switch (caculateBubbleStyle()) {
    case 1:
      return {text.width + close.width + 26, text.height + 20};
    case 2:
      return {text.width + info.width + 30, std::max(info.height, text.height) + 20};
    case 3:
      return {text.width + info.width + close.width + 36, std::max(info.height, text.height) + 20};
    default:
      return {text.width + 20, text.height + 20};
  }
}

// For single-line text of 100 × 14 with both images at their fallback sizes, the client area
// becomes 168 × 40. The close button then lies at 6, 22, the info image at 28, 10 and the text at
// 58, 13.
void CVelloranBubbleDescription::clientSizeToFit() {
  const Size close = ImageSizeOr(closeNormal_, {12, 12});
  const Size info = ImageSizeOr(infoImage_, {20, 20});
  Size text, client;
  if (bSingleLine_) {
    text = singleLineTextSize();
    client = singleLineClientSizeWithTextSize_infoImageSize_closeImageSize(text, info, close);
  } else {
    text = textSizeWithClientWidth_closeImageWidth_infoImageWidth(float(clientSize_.width), float(close.width),
                                                                 float(info.width));
    client = clientSizeWithTextHeight_infoImageHeight(float(text.height), float(info.height));
  }
  // Stored before clientRect is called below, since that reads clientSize_.
  setClientSize(client);
  // The adjusted base replaces the caller's, so a bubble that later grows does not return to the
  // earlier position.
  setArrowDescription(arrowDescriptionValueWithClientSize(client));
  contentSize_ = contentSizeWithClientSize(client);
  textRect_ = {textOriginWithCloseImageSize_infoImageSize_textHeight(close, info, float(text.height)), text};
  const Rect cr = clientRect();
  infoImageRect_ = {
      infoImageOriginWithClientRect_closeImageWidth_infoImageHeight(cr, float(close.width), float(info.height)), info};
  closeImageRect_ = {closeImageOriginWithClientRect_closeImageHeight(cr, float(close.height)), close};
}

// With an external client view the caller's client size stands, and the text and image rectangles
// and the arrow record keep their previous values.
void CVelloranBubbleDescription::reCaculateLayoutInfo() {
  if (bExternalClientView_)
    contentSize_ = contentSizeWithClientSize(clientSize_);
  else
    clientSizeToFit();
  reFreshBubble();
}

void CVelloranBubbleDescription::reFreshBubble() {
  if (!describedBubble_) return;
  describedBubble_->syncSizeWithDescription(*this);
  // The sync may have let the bubble go.
  if (describedBubble_) describedBubble_->contentNeedsDisplay();
}

// Brings flags and arrow into line with the other settings, without measuring text or notifying
// the bubble. An arrow with a direction above 7 is switched off and zeroed.
void CVelloranBubbleDescription::processWrongInput() {
  if (bHasArrow_ && unpackArrowDescription().direction > 7) {
    bHasArrow_ = false;
    arrowDescription_ = packArrowDescription({0, 0, 0, 0, 0});
  }
  // Overrides whatever setBInfoImage stored: the flag now follows the presence of an image.
  bInfoImage_ = infoImage_ != nullptr;
  arrowDescription_ = arrowDescriptionValueWithClientSize(clientSize_);
  contentSize_ = contentSizeWithClientSize(clientSize_);
}

Path CVelloranBubbleDescription::caculateBorderPath() const {
  const Rect r = clientRect().Inset(0.5, 0.5);
  const double x = r.x(), y = r.y(), bx = r.max_x(), t = r.max_y(), rad = fCornerRadius_;
  // Three points per corner, counterclockwise from the lower left: start of the arc, the corner
  // itself, end of the arc.
  const Point pts[12] = {{x, y + rad}, {x, y},       {x + rad, y},  {bx - rad, y}, {bx, y},  {bx, y + rad},
                         {bx, t - rad}, {bx, t},     {bx - rad, t}, {x + rad, t},  {x, t},   {x, t - rad}};
  // Picks the starting corner so that the arrow's edge is walked last. Direction 2 starts at point
  // 9, at the left end of the top edge, and the fourth arc ends at point 8, at its right end.
  static constexpr int kStart[8] = {0, 6, 9, 3, 0, 6, 9, 3};
  const uint32_t direction = unpackArrowDescription().direction;
  const int k = direction <= 7 ? kStart[direction] : 0;
  Path path;
  path.MoveTo(pts[k]);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) path.LineTo(pts[(k + 3 * i) % 12]);
    path.ArcToPoint(pts[(k + 3 * i + 1) % 12], pts[(k + 3 * i + 2) % 12], rad);
  }
  // The pen is now at the start of the arrow's edge; Close draws the rest of it, from the second
  // base point back to the start.
  if (bHasArrow_) {
    path.LineTo(arrowBaseA());
    path.LineTo(popPosition());
    path.LineTo(arrowBaseB());
  }
  path.Close();
  return path;
}
