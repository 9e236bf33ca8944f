/*
 * Builds two popup bubbles whose text can carry one clickable link: one with an arrow, a close
 * button and a five-second timeout, and one without an arrow that has a coloured strip behind its
 * icon. Each bubble creates a content view, sets itself as that view's host, hands ownership to
 * the CVelloranBubble base and keeps a raw pointer. A click goes from the text view's link
 * callback to the content view, then to the host bubble and on to its action delegate, and stops
 * quietly where the host or delegate is null. Content views measure their text first and derive
 * their own frame from it.
 */
#include "widgetkit/popups/velloran_link_bubble.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::StyledText;
using platform::ui::ViewImage;

namespace {

// Clicks on a link bubble's link go to the bubble; its address is a
// placeholder that is never opened.
constexpr const char* kLinkValue = "foo_url";

// Reads 0xRRGGBB and ignores any higher bits; the result is opaque. 0x049FD9 gives 4/255, 159/255
// and 217/255.
Color RGB(uint32_t rgb) {
  return Color{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0};
}

ViewImage::Ptr LibraryImage(const std::string& file) {
  auto image = widgetkit::LibraryImageNamed(file);
  return image ? ViewImage::FromImage(*image) : nullptr;
}

StyledText Plain(const std::string& text) {
  StyledText t;
  t.AppendUtf8(text, platform::ui::TextAttributes{});
  return t;
}

// The height text takes wrapped at width.
double TextHeight(const StyledText& text, double width) {
  // Empty text counts as zero height, so the image alone then decides how tall the bubble gets.
  if (text.length() == 0) return 0;
  platform::ui::TextLayout layout(text);
  layout.SetWidth(width);
  return layout.Height();
}

std::optional<platform::gfx::Image> Pixels(const ViewImage::Ptr& image) {
  if (!image) return std::nullopt;
  return image->pixels();
}

CVelloranBubbleDescription::Ptr ExternalDescription(bool arrow) {
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setBExternalClientView(true);
  d->setBHasArrow(arrow);
  return d;
}

}  // namespace

// Cuts a requested link range to a text of n units; a start at or past the end gives an empty
// span, which callers take as no link. Comparing length with n - location, which cannot wrap after
// the first check, avoids overflow in location + length. With n = 12, location 5 and length 100
// the span is 5 to 12.
LinkSpan ClipLinkRange(size_t location, size_t length, size_t n) {
  if (location >= n) return {};
  if (length > n - location) length = n - location;
  return {location, location + length};
}

// --- VelloranLinkBubbleItemView ---

VelloranLinkBubbleItemView::VelloranLinkBubbleItemView(const std::string& text, ViewImage::Ptr image,
                                                       size_t location, size_t length)
    : VelloranLinkBubbleItemView(Plain(text), std::move(image), location, length) {}

VelloranLinkBubbleItemView::VelloranLinkBubbleItemView(const StyledText& t, ViewImage::Ptr img, size_t location,
                                                       size_t length)
    : Control(Rect()) {
  // The size is final but the position is not: it depends on the height H, which is known only
  // once text and image are measured.
  auto close = std::make_unique<CUFlatButton>(Rect(0, 0, 12, 12));
  close->setButtonImage_MouseDownImage_DisabledImage(LibraryImage("CloseButton_Normal.png"),
                                                     LibraryImage("CloseButton_Press.png"), nullptr);
  close->setMouseEnteredImage(LibraryImage("CloseButton_Hover.png"));
  close->action = [this](platform::ui::Control&) { OnClose(); };
  close_ = static_cast<CUFlatButton*>(AddSubview(std::move(close)));

  const Size is = img ? img->size() : Size{};
  const double iw = std::trunc(is.width), ih = std::trunc(is.height);
  // The measuring width must match the 270 given to the text view below, or the text would wrap
  // differently from the height reserved for it.
  const double th = std::trunc(TextHeight(t, 270));
  // The taller of text and image gets 10 above and below; the other is centred. A 32 by 32 image
  // beside text 48 high gives H = 68, the image at y 18 and the text at y 10.
  const double H = std::trunc(std::max(th, ih) + 20);

  auto image = std::make_unique<platform::ui::ImageView>(Rect(28, (H - ih) / 2, iw, ih));
  image->SetImage(Pixels(img));
  image_ = static_cast<platform::ui::ImageView*>(AddSubview(std::move(image)));

  auto text = std::make_unique<platform::ui::StyledTextView>(Rect(iw + 38, (H - th) / 2, 270, th));
  text->SetBackgroundColor(Color::Clear());
  text->SetReadOnly(true);
  text->SetLinkColor(RGB(0x049FD9));
  // Copying run by run keeps each run's own attributes. The link is added afterwards because its
  // span indexes the copied text.
  for (const StyledText::Run& run : t.runs())
    text->storage().Append(std::u16string_view(t.text()).substr(run.start, run.length), run.attributes);
  const LinkSpan span = ClipLinkRange(location, length, t.length());
  if (!span.empty()) text->AddLink(span.start, span.end, kLinkValue);
  text->SetSelectable(!span.empty());
  text->on_link_click = [this](const std::string&, size_t) {
    OnClicked();
    return true;  // handled: nothing is opened
  };
  text_ = static_cast<platform::ui::StyledTextView*>(AddSubview(std::move(text)));

  // The width is the text's x (iw + 38) plus 270 and a right margin of 10; a 32-wide image gives
  // 350. Without an image the text still starts at 38.
  SetFrame(Rect(0, 0, iw + 318, H));
  close_->SetFrame(Rect(6, H - 18, 12, 12));
}

void VelloranLinkBubbleItemView::OnClose() {
  if (host_) host_->OnClose();
}

void VelloranLinkBubbleItemView::OnClicked() {
  if (host_) host_->OnClicked();
}

// --- VelloranLinkBubble ---

VelloranLinkBubble::VelloranLinkBubble(const std::string& text, ViewImage::Ptr image, size_t location,
                                       size_t length)
    : VelloranLinkBubble(Plain(text), std::move(image), location, length) {}

VelloranLinkBubble::VelloranLinkBubble(const StyledText& text, ViewImage::Ptr image, size_t location,
                                       size_t length)
    : CVelloranBubble(ExternalDescription(true)) {
  // The host and the raw pointer are set before the move, since ownership then passes to the base.
  auto item = std::make_unique<VelloranLinkBubbleItemView>(text, std::move(image), location, length);
  item->setHost(this);
  item_ = item.get();
  setExternalClientView(std::move(item));
}

// The timer callback captures this bubble, so it is stopped first. The item belongs to the base,
// which is destroyed after this part, so its host pointer is cleared to keep it from calling back.
VelloranLinkBubble::~VelloranLinkBubble() {
  CleanUp();
  m_actionDelegate = nullptr;
  if (item_) item_->setHost(nullptr);
}

void VelloranLinkBubble::showAtPos(Point p) {
  updatePosition_inView(p, nullptr);
  // Set before Show, so that showing the bubble does not take key status from the user's window.
  window().SetCanBecomeKey(false);  // in front, not key
  window().Show();
  // Showing again while the countdown runs moves the bubble but does not extend its time.
  if (!mTimer.IsActive())
    mTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::seconds(5), {}, [this] { OnTimer(); });
}

void VelloranLinkBubble::OnTimer() {
  // Leaves the timer inactive, so the next showAtPos starts a fresh countdown.
  mTimer.Cancel();
  orderOut();
}

void VelloranLinkBubble::OnClose() {
  onClose();
  mTimer.Cancel();
}

void VelloranLinkBubble::OnClicked() {
  if (m_actionDelegate) m_actionDelegate->OnLinkClicked();
}

// Hides first, so the delegate is told once the window is already off the screen.
void VelloranLinkBubble::orderOut() {
  window().Hide();
  if (m_actionDelegate) m_actionDelegate->OnLinkBubbleOrderOut();
}

void VelloranLinkBubble::resignKeyWindow() {
  CVelloranBubble::resignKeyWindow();
  orderOut();
}

void VelloranLinkBubble::CleanUp() {
  mTimer.Cancel();
  cleanUp();
}

// --- CVelloranSimpleTextView ---

CVelloranSimpleTextView::CVelloranSimpleTextView(const Rect& frame) : StyledTextView(frame) {
  // With a clear selection colour and the selection pinned at 0, text that is selectable for its
  // link's sake shows no highlight.
  SetBackgroundColor(Color::Clear());
  SetSelectionColor(Color::Clear());
  SetPinnedSelection(true);
  SetSelection(0, 0);
}

std::optional<platform::ui::Cursor> CVelloranSimpleTextView::CursorAt(Point p) {
  // The hand appears only over a character that carries a link; other text and empty space get the
  // arrow.
  if (std::optional<size_t> c = CharacterAt(p); c && LinkAt(*c)) return platform::ui::Cursor::kPointingHand;
  return platform::ui::Cursor::kArrow;
}

// --- CVelloranInfoLinkView ---

CVelloranInfoLinkView::CVelloranInfoLinkView(const std::string& text, ViewImage::Ptr image, size_t location,
                                             size_t length)
    : View(Rect()) {
  // The colours come first because the text attributes and link colour below read them back from
  // the members.
  setLink_color(RGB(0x049FD9));
  setText_color(RGB(0x6A6B6C));
  setImage_area_color(RGB(0x049FD9));

  auto icon = std::make_unique<platform::ui::ImageView>(Rect());
  icon->SetImage(Pixels(image ? image : LibraryImage("vel_info_icon_whiteOutline.png")));
  info_image_view_ = static_cast<platform::ui::ImageView*>(AddSubview(std::move(icon)));

  // The very tall provisional frame leaves room for text of any usual length; layout() then
  // shrinks it to the measured size.
  auto tv = std::make_unique<CVelloranSimpleTextView>(Rect(0, 0, layout_.textWidth_, 32767));
  platform::ui::TextAttributes a;
  a.size = 14;
  a.color = text_color_;
  tv->SetDefaultAttributes(a);
  tv->SetText(text, a);
  tv->SetLinkColor(link_color_);
  const LinkSpan span = ClipLinkRange(location, length, tv->storage().length());
  if (!span.empty()) tv->AddLink(span.start, span.end, kLinkValue);
  tv->SetSelectable(!span.empty());
  tv->on_link_click = [this](const std::string&, size_t) {
    OnClicked();
    return true;  // handled: nothing is opened
  };
  main_text_view_ = static_cast<CVelloranSimpleTextView*>(AddSubview(std::move(tv)));
  layout();
}

// A null image is passed on as no picture; the constructor's fallback icon is not used here.
void CVelloranInfoLinkView::setImage(ViewImage::Ptr image) { info_image_view_->SetImage(Pixels(image)); }

// The width is the right edge of the furthest-reaching line, capped at the column width, so short
// text gets a narrow frame.
Size CVelloranInfoLinkView::textSize() {
  platform::ui::StyledTextView& tv = *main_text_view_;
  double used = 0;
  for (const Rect& r : tv.layout().RectsForRange(0, tv.storage().length())) used = std::max(used, r.max_x());
  return {std::min<double>(used, layout_.textWidth_), tv.ContentHeight()};
}

Size CVelloranInfoLinkView::imageSize() const {
  const auto& image = info_image_view_->image();
  // A missing or empty picture counts as 10 by 10, so the layout never works with a zero-sized
  // icon.
  if (!image || image->width() == 0 || image->height() == 0) return {10, 10};
  return {double(image->width()), double(image->height())};
}

// Only the height follows the content; the width is always the strip, the paddings and the full
// text column. Icon and text are each centred in the whole height, so unequal top and bottom
// paddings do not shift them. With paddings adding up to 20, a text 40 high and an icon 24 high
// give h = 60, the text at y 10 and the icon at y 18.
void CVelloranInfoLinkView::layout() {
  const Size t = textSize(), i = imageSize();
  const double h = std::max(i.height, t.height) + layout_.topPadding_ + layout_.bottomPadding_;
  SetFrame(Rect(frame().origin,
                Size{layout_.info_area_width_ + layout_.leftPadding_ + layout_.textWidth_ + layout_.rightPadding_, h}));
  info_image_view_->SetFrame(Rect((layout_.info_area_width_ - i.width) / 2, (h - i.height) / 2, i.width, i.height));
  main_text_view_->SetFrame(Rect(layout_.info_area_width_ + layout_.leftPadding_, (h - t.height) / 2, t.width, t.height));
}

void CVelloranInfoLinkView::OnClicked() {
  if (host_) host_->OnClicked();
}

void CVelloranInfoLinkView::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.Save();
  platform::gfx::Path clip;
  const Rect b = bounds();
  // Limits the radius to half the shorter side so opposite corners cannot overlap; a side of 3
  // turns a radius of 2 into 1.5.
  const double r = std::min<double>(corner_radius_, std::min(b.width(), b.height()) / 2);
  clip.MoveTo({b.x() + r, b.y()});
  clip.LineTo({b.max_x() - r, b.y()});
  clip.ArcToPoint({b.max_x(), b.y()}, {b.max_x(), b.y() + r}, r);
  clip.LineTo({b.max_x(), b.max_y() - r});
  clip.ArcToPoint({b.max_x(), b.max_y()}, {b.max_x() - r, b.max_y()}, r);
  clip.LineTo({b.x() + r, b.max_y()});
  clip.ArcToPoint({b.x(), b.max_y()}, {b.x(), b.max_y() - r}, r);
  clip.LineTo({b.x(), b.y() + r});
  clip.ArcToPoint({b.x(), b.y()}, {b.x() + r, b.y()}, r);
  clip.Close();
  ctx.BeginPath();
  clip.AddTo(ctx);
  // The clip rounds the strip's outer corners, while its inner edge stays straight. Save and
  // Restore keep the clip from affecting later drawing.
  ctx.ClipToPath();
  ctx.SetFillColor(image_area_color_);
  ctx.FillRect(Rect(0, 0, layout_.info_area_width_, b.height()));
  ctx.Restore();
}

// --- CVelloranInfoLinkBubble ---

namespace {
CVelloranBubbleDescription::Ptr InfoDescription() {
  auto d = ExternalDescription(false);
  d->setBgColor(Color{1, 1, 1, 1});
  return d;
}
}  // namespace

CVelloranInfoLinkBubble::CVelloranInfoLinkBubble(const std::string& text, ViewImage::Ptr icon, size_t location,
                                                 size_t length)
    : CVelloranBubble(InfoDescription()) {
  auto view = std::make_unique<CVelloranInfoLinkView>(text, std::move(icon), location, length);
  view->setHost(this);
  linkView_ = view.get();
  setExternalClientView(std::move(view));
  // Must come after linkView_ is set and the view handed over, since it uses both.
  setCornerRadius(2.0f);
}

CVelloranInfoLinkBubble::~CVelloranInfoLinkBubble() {
  // The view can outlive this part of the bubble, as the base owns it, so it must not keep a host.
  if (linkView_) linkView_->setHost(nullptr);
}

// The view's clip and the bubble's outline need the same radius, or the strip's corners would not
// match the bubble's. The update comes last, once both hold the new value.
void CVelloranInfoLinkBubble::setCornerRadius(float r) {
  linkView_->setCorner_radius(r);
  bubbleDescription()->setFCornerRadius(r);
  updateExternalClientView();
}

void CVelloranInfoLinkBubble::setInfoImage(ViewImage::Ptr image) { linkView_->setImage(std::move(image)); }

void CVelloranInfoLinkBubble::OnClicked() {
  if (actionDelegate_) actionDelegate_->OnLinkClicked();
}
