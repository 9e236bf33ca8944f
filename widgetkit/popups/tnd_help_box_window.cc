/*
 * Shows a shared help box, one at a time: a rounded panel with a close button, a title, a
 * subtitle, paragraphs and, when a URL is given, a link that opens it. The constructor measures
 * the texts first, since their height sets the window's height and place, then adds the background
 * and the views that sit in it. The content view lays the texts out again when it draws, with the
 * same attributes. Showing another box or closing the current one hides the window at once and
 * destroys the box on a later run-loop turn.
 */
#include "widgetkit/popups/tnd_help_box_window.h"

#include <cmath>
#include <cstdio>

#include "platform/base/run_loop.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/workspace.h"
#include "widgetkit/c_gradient.h"
#include "widgetkit/popups/text_block.h"
#include "widgetkit/tnd_drawing.h"
#include "widgetkit/tnd_host_strings.h"

extern "C" const char* const MOREHELP_STRING = "More help";

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::TextAttributes;

TextAttributes TndHelpBoxTitleAttributes() {
  TextAttributes a;
  a.family = "Lucida Grande";
  a.size = 12;
  a.bold = true;
  return a;
}

TextAttributes TndHelpBoxContentAttributes() {
  TextAttributes a;
  a.family = "Lucida Grande";
  a.size = 11;
  return a;
}

namespace {

// Cap on each single text, used for measuring and drawing alike: a paragraph that would need 1400
// counts as 1000 and is cut there.
constexpr float kMeasureHeight = 1000;

float DrawText(platform::gfx::Context& ctx, const std::string& text, const TextAttributes& a, float width, Point p) {
  if (text.empty()) return 0;
  widgetkit::TextBlock block(text, a, width, kMeasureHeight);
  block.DrawAt(ctx, p);
  return float(block.Height());
}

std::unique_ptr<TndHelpBoxWindow>& Current() {
  static auto* current = new std::unique_ptr<TndHelpBoxWindow>();
  return *current;
}

// The box may be ending from inside its own button's action.
void Dispose(std::unique_ptr<TndHelpBoxWindow> box) {
  if (!box) return;
  // Putting the unique_ptr inside a shared_ptr makes the closure copyable; reset() then destroys
  // the box on the later turn and not inside the button's action.
  auto doomed = std::make_shared<std::unique_ptr<TndHelpBoxWindow>>(std::move(box));
  platform::RunLoop::Current().PostTask([doomed] { doomed->reset(); });
}

platform::ui::ViewImage::Ptr LibraryViewImage(const char* name) {
  auto image = widgetkit::LibraryImageNamed(std::string(name) + ".png");
  return image ? platform::ui::ViewImage::FromImage(*image) : nullptr;
}

}  // namespace

// --- Texts ---

TndHelpBoxContentView::TndHelpBoxContentView(const Rect& frame)
    : View(frame), m_pTitleAttribute(TndHelpBoxTitleAttributes()),
      m_pContentStringAttribute(TndHelpBoxContentAttributes()) {}

float TndHelpBoxContentView::DrawTitle(platform::gfx::Context& ctx, const std::string& text, const Attributes& a,
                                       float width, Point p) {
  return DrawText(ctx, text, a, width, p);
}

float TndHelpBoxContentView::DrawSubTitle(platform::gfx::Context& ctx, const std::string& text, const Attributes& a,
                                          float width, Point p) {
  return DrawText(ctx, text, a, width, p);
}

float TndHelpBoxContentView::DrawParagraph(platform::gfx::Context& ctx, const std::string& text, const Attributes& a,
                                           float width, Point p, int number, int type) {
  if (text.empty()) return 0;
  // Type 0 is plain text over the full width. Other types indent the text by 16 and narrow it by
  // the same amount; 1 puts a number in that margin, 2 a bullet, and another value leaves it
  // blank. The height returned is that of the text, not of the marker.
  if (type == 0) return DrawText(ctx, text, a, width, p);
  const float h = DrawText(ctx, text, a, width - 16, {p.x + 16, p.y});
  if (type == 1) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "%i. ", number);
    DrawText(ctx, marker, a, 16, p);
  } else if (type == 2) {
    DrawText(ctx, "\u2022", a, 16, p);
  }
  return h;
}

void TndHelpBoxContentView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const float w = float(bounds().width());
  float y = 0;
  const bool has_title = !m_pTitleString.empty();
  const float t = DrawTitle(ctx, m_pTitleString, m_pTitleAttribute, w, {0, 0});
  // These start with the title's values, so the step to the paragraphs works with or without a
  // subtitle. With a title 15 high and a subtitle 14 high, the subtitle starts at 27 and the first
  // paragraph at 27 + 14 + 12 = 53.
  float last_top = 0, last_height = t;
  const bool has_subtitle = !m_pSubTitleString.empty();
  if (has_subtitle) {
    y = has_title ? t + 12 : 0;
    last_top = y;
    last_height = DrawSubTitle(ctx, m_pSubTitleString, m_pContentStringAttribute, w, {0, y});
  }
  if (m_pContentStringArray.empty()) return;
  y = (has_title || has_subtitle) ? last_top + last_height + 12 : 0;
  for (size_t i = 0; i < m_pContentStringArray.size(); ++i) {
    const std::string& p = m_pContentStringArray[i];
    if (p.empty()) continue;
    // The number is the index plus one, so a skipped empty paragraph still uses up its number:
    // "a", "", "b" are numbered 1 and 3.
    y += DrawParagraph(ctx, p, m_pContentStringAttribute, w, {0, y}, int(i + 1), m_lParagraphType) + 10;
  }
}

// --- Background and buttons ---

TndHelpBoxBackgroundView::TndHelpBoxBackgroundView(const Rect& frame) : View(frame) { SetFlipped(false); }

void TndHelpBoxBackgroundView::Draw(platform::gfx::Context& ctx, const Rect&) {
  platform::ui::ScopedCurrentContext current(&ctx);
  const Rect b = bounds();
  ctx.Save();
  AddRoundedRectToPath(ctx, Rect(b.x() + 1, b.y() + 1, b.width() - 2, b.height() - 2), 8);
  ctx.ClipToPath();
  CGradient(Color::White(), Color{0.94510, 0.94902, 0.95686, 1}).fillRect_angle(b, 270);
  ctx.Restore();
}

void TndHelpBoxCloseButton::SetNormalImage(Image normal, Image hover, Image press) {
  SetNormalImage(std::move(normal));
  SetHoverImage(std::move(hover));
  SetPressImage(std::move(press));
}

void TndHelpBoxCloseButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Image* image = &m_pNormalImage;
  if (IsHighlighted() && m_pPressImage) image = &m_pPressImage;
  else if (m_bMouseEntered && m_pHoverImage) image = &m_pHoverImage;
  if (!*image) return;
  const auto size = (*image)->size();
  const Rect b = bounds();
  const double x = std::trunc((b.width() - size.width) / 2), y = std::trunc((b.height() - size.height) / 2);
  ctx.Save();
  if (IsFlipped()) {
    ctx.Translate(0, b.height());
    ctx.Scale(1, -1);
  }
  (*image)->Draw(ctx, Rect(x, y, size.width, size.height), Rect(), platform::ui::ViewImage::Operation::kSourceOver,
                 1.0);
  ctx.Restore();
}

TndMoreHelpButton::TndMoreHelpButton(const Rect& frame) : TndTrackingButton(frame) {
  m_pDefaultAttribute.family = "Lucida Grande";
  m_pDefaultAttribute.size = 11;
  m_pDefaultAttribute.color = Color{0, 0.49804, 0.77255, 1};
  m_pMouseHoverAttribute = m_pDefaultAttribute;
  m_pMouseHoverAttribute.underline = true;
}

void TndMoreHelpButton::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  if (title().empty()) return;
  const TextAttributes& a = attributesForState();
  // The metrics give the baseline that DrawText needs, one ascent below the top edge: with a
  // height of 15 and an ascent of 11 that is 11 in a flipped view and 4 otherwise.
  const auto metrics = platform::gfx::TextMeasurer::Current().Metrics(a.font());
  const Rect b = bounds();
  // The title's first line at the top of the rectangle.
  const double baseline = IsFlipped() ? metrics.ascent : b.height() - metrics.ascent;
  (void)dirty;
  ctx.DrawText(title(), {0, baseline}, a.font(), a.color, a.underline);
}

// --- The window ---

float TndHelpBoxWindow::GetStringHeight(const std::string& text, const TextAttributes& a, float width) {
  if (text.empty()) return 0;
  return float(widgetkit::TextBlock(text, a, width, kMeasureHeight).Height());
}

float TndHelpBoxWindow::GetStringViewHeight(const std::string& title, const std::string& subtitle,
                                            const std::vector<std::string>& paragraphs, int paragraphType) {
  float h = 0;
  // A title and a subtitle each add their height and a gap; paragraphs have gaps only between
  // them. Title 15, subtitle 14 and two paragraphs of 14 give 15 + 12 + 14 + 10 + 14 + 10 + 14 =
  // 89. The width 190 is 206 less the 16 of the marker margin.
  if (!title.empty()) h += GetStringHeight(title, TndHelpBoxTitleAttributes(), 206) + 12;
  if (!subtitle.empty()) h += GetStringHeight(subtitle, TndHelpBoxContentAttributes(), 206) + 10;
  const float width = paragraphType == 0 ? 206 : 190;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    h += GetStringHeight(paragraphs[i], TndHelpBoxContentAttributes(), width);
    if (i + 1 < paragraphs.size()) h += 10;
  }
  return h;
}

TndHelpBoxWindow::TndHelpBoxWindow(Point origin, const std::string& title, const std::string& subtitle,
                                   int paragraphType, const std::vector<std::string>& paragraphs,
                                   const std::optional<std::string>& url) {
  const float h = GetStringViewHeight(title, subtitle, paragraphs, paragraphType);
  // The extra height is what surrounds the text: without a link 20 below and 10 above; with one
  // the text starts at 14 + 15 + 10 = 39, which leaves 9 above.
  const double H = h + (url ? 48 : 30);
  double x = origin.x + 22, y = origin.y - H;
  const Rect screen = Screen::RectToYUp(Screen::MainFrame());
  // 272 is the width plus the offset of 22, so the box flips to the left of the origin. On a
  // screen 1440 wide with origin.x at 1300, 1322 + 250 does not fit and x becomes 1050, with the
  // right edge at 1300.
  if (x + 250 > screen.x() + screen.width()) x -= 272;
  // y counts upward and the box hangs down from origin.y. If it would drop below 0, its bottom
  // edge goes to origin.y instead: with origin.y at 100 and H at 150, y goes from -50 to 100.
  if (y < 0) y += H;
  if (y + H > screen.y() + screen.height() - 30) y -= 22 + H;

  window_ = platform::ui::Window::Create({250, H});
  window_->SetStyleMask(platform::ui::kTexturedBackgroundWindowMask);
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(x, y, 250, H)));
  window_->SetOpaque(false);
  window_->SetBackgroundColor(Color::Clear());
  auto background = std::make_unique<TndHelpBoxBackgroundView>(Rect(0, 0, 250, H));
  background->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  background_ = window_->content_view().AddSubview(std::move(background));

  // The helpers called from here on read background_ and add to it, so it has to be set by now.
  AddCloseButton();
  double text_bottom = 20;
  if (url) {
    AddMoreHelpButton();
    SetURL(url);
    text_bottom = more_help_->frame().y() + more_help_->frame().height() + 10;
  } else {
    SetURL(std::nullopt);
  }
  AddContentStringView(Rect(22, text_bottom, 210, h), title, subtitle, paragraphType, paragraphs);
}

TndHelpBoxWindow::~TndHelpBoxWindow() { *alive_ = false; }

Rect TndHelpBoxWindow::frame() const { return Screen::RectToYUp(window_->screen_frame()); }

void TndHelpBoxWindow::AddCloseButton() {
  const double H = background_->bounds().height();
  auto button = std::make_unique<TndHelpBoxCloseButton>(Rect(0, H - 20, 20, 20));
  button->SetNormalImage(LibraryViewImage("btn_close_normal"), LibraryViewImage("btn_close_hover"),
                         LibraryViewImage("btn_close_press"));
  button->SetAutoresizingMask(platform::ui::View::kMinXMargin | platform::ui::View::kMinYMargin);
  button->action = [this](platform::ui::Control&) { close(); };
  close_button_ = static_cast<TndHelpBoxCloseButton*>(background_->AddSubview(std::move(button)));
}

void TndHelpBoxWindow::AddMoreHelpButton() {
  TextAttributes bold;
  bold.size = 12;
  bold.bold = true;
  const double width = platform::gfx::TextMeasurer::Current().Width(MOREHELP_STRING, bold.font());
  const Rect content = background_->bounds();
  auto link = std::make_unique<TndMoreHelpButton>(Rect(content.x() + 11, content.y() + 14, width, 15));
  link->SetTitle(MOREHELP_STRING);
  link->SetAutoresizingMask(platform::ui::View::kMaxXMargin | platform::ui::View::kMaxYMargin);
  link->action = [this](platform::ui::Control&) { OnOpenURL(); };
  more_help_ = static_cast<TndMoreHelpButton*>(background_->AddSubview(std::move(link)));
}

void TndHelpBoxWindow::AddContentStringView(const Rect& r, const std::string& title, const std::string& subtitle,
                                            int paragraphType, const std::vector<std::string>& paragraphs) {
  auto view = std::make_unique<TndHelpBoxContentView>(r);
  view->SetTitle(title);
  view->SetSubTitle(subtitle);
  view->SetContentStringArray(paragraphs);
  view->SerParagraphType(paragraphType);
  content_ = static_cast<TndHelpBoxContentView*>(background_->AddSubview(std::move(view)));
}

void TndHelpBoxWindow::OnOpenURL() {
  if (m_pURL) platform::ui::OpenURL(*m_pURL);
}

void TndHelpBoxWindow::orderOut() {
  window_->Hide();
  // Only the shared box is handed to Dispose; one built directly stays with its owner. The move
  // leaves the holder empty, so a new box can go in at once.
  if (Current().get() == this) Dispose(std::move(Current()));
}

TndHelpBoxWindow* TndHelpBoxWindow::SharedHelpBoxWithWindowType(int type, Point origin, const std::string& title,
                                                                const std::string& subtitle, int paragraphType,
                                                                const std::vector<std::string>& paragraphs,
                                                                const std::optional<std::string>& url) {
  // The old box leaves through orderOut; assigning over it would destroy it on the spot, even if
  // the request came from its own button.
  if (Current()) Current()->orderOut();
  Current() = std::make_unique<TndHelpBoxWindow>(origin, title, subtitle, paragraphType, paragraphs, url);
  Current()->SetWindowType(type);
  return Current().get();
}

void TndHelpBoxWindow::CloseWindow(int type) {
  if (Current() && Current()->GetWindowType() == type) Current()->orderOut();
}

TndHelpBoxWindow* TndHelpBoxWindow::current() { return Current().get(); }

// Destroys the box at once, without waiting for a later turn, so it must not be called from the
// box's own actions.
void TndHelpBoxWindow::ResetForTesting() { Current().reset(); }
