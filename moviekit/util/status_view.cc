/*
 * Turns one status number into what is on screen. setViewType makes the state change: it rebuilds
 * the hint, the active picture, the play button's visibility and the timer, and Draw later reads
 * those fields without changing them. For types 103 and 202 a 10 ms timer calls animateIcon, which
 * swaps the active picture and asks for a repaint. Embed mode and player type are plain inputs
 * that reach the hint at the next type change, while setPresenterRole can force such a change
 * itself. Drawing is centred in the superview, by way of the frame origin that FrameChanged
 * stores.
 */
#include "moviekit/util/status_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "moviekit/common/av_flat_button.h"
#include "moviekit/moviekit_bundle.h"
#include "moviekit/util/av_notifications.h"
#include "platform/base/process_clock.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/current_context.h"
#include "platform/ui/window.h"
#include "widgetkit/c_gradient.h"
#include "widgetkit/tnd_drawing.h"

using platform::gfx::Rect;
using Operation = platform::ui::ViewImage::Operation;

namespace moviekit {
// Rounded down: 50 ms gives 3 ticks, 49 ms gives 2. The cast keeps the low 32 bits, so the count
// wraps; compare two counts by unsigned subtraction, as animateIcon does, not by size.
uint32_t TickCount() {
  const auto now = platform::ProcessClock().Now();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * 60 / 1000);
}
}  // namespace moviekit

namespace {

constexpr char kOwnerOnlyText[] = "Only the file owner can play this media file.";
constexpr char kNotRespondingText[] =
    "The server is not responding.\nYou may be experiencing a temporary connection failure. Try sharing your "
    "file again.";
constexpr char kGlitchText[] =
    "Media sharing has stopped due to a technical glitch. Hang on a sec while the presenter tries sharing the "
    "file again.";
constexpr double kFontSize = 13;
constexpr double kLineHeight = 13;

platform::gfx::Font SystemFont() {
  platform::gfx::Font f;
  f.size = kFontSize;
  return f;
}

std::string Text(const char* key, const char* fallback = nullptr) {
  return moviekit::FrameworkString(key, fallback != nullptr ? fallback : key);
}

// These types draw a picture column instead of the text box, provided an active picture is set.
bool IsPictureType(int32_t t) { return t == 2 || t == 103 || t == 202; }

// Greedy word wrap to width; explicit line breaks kept.
std::vector<std::string> Wrap(const std::string& text, double width, const platform::gfx::Font& font) {
  auto& m = platform::gfx::TextMeasurer::Current();
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= bounds here and in the inner loop let an empty text or paragraph run once, so it still
  // yields one empty line. A trailing line break therefore adds an empty line too.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string para = text.substr(start, end - start);
    std::string line;
    size_t i = 0;
    while (i <= para.size()) {
      size_t sp = para.find(' ', i);
      if (sp == std::string::npos) sp = para.size();
      const std::string word = para.substr(i, sp - i);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // A word wider than the limit stays whole on its own line, since an empty line is never
      // pushed to make room for it. If "one two" measures 45 and width is 40, "one" is pushed and
      // "two" starts the next line.
      if (!line.empty() && m.Width(candidate, font) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = sp + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// The frame is raised to at least 100 by 100, the size of the play button.
StatusView::StatusView(const Rect& frame)
    : AVColorView(Rect(frame.x(), frame.y(), std::max(frame.width(), 100.0), std::max(frame.height(), 100.0))) {
  auto button = std::make_unique<AVFlatButton>(Rect(0, 0, 100, 100));
  // Taken before AddSubview receives the ownership; from then on this is a non-owning pointer.
  myPlayButton = button.get();
  myPlayButton->setButtonImage_MouseDownImage_DisabledImage(
      moviekit::FrameworkImage("Button_Video window_Start_Nomal"),
      moviekit::FrameworkImage("Button_Video window_Start_Pressed"),
      moviekit::FrameworkImage("Button_Video window_Start_Pressed"));
  myPlayButton->setMouseEnteredImage(moviekit::FrameworkImage("Button_Video window_Start_Hover"));
  myPlayButton->action = [this](platform::ui::Control&) { onStart(); };
  AddSubview(std::move(button));
  CentrePlayButton();
  myPlayButton->SetHidden(true);
  myPlayButtonNeedHidden = true;
  setColor_endColor(platform::gfx::Color::Clear(), platform::gfx::Color::Clear());
}

// The timer's callback captures this, so the timer is cancelled before any member is destroyed.
StatusView::~StatusView() {
  invalidateTimer();
  myDeleaget = nullptr;
}

void StatusView::CentrePlayButton() {
  const Rect b = bounds();
  const Rect f = myPlayButton->frame();
  // A view too small for the button leaves it at its previous origin. In a 300 by 200 view the 100
  // by 100 button goes to (100, 50).
  if (f.width() < b.width() && f.height() <= b.height())
    myPlayButton->SetFrameOrigin({(b.width() - f.width()) / 2, (b.height() - f.height()) / 2});
}

// In embed mode neither the button nor the flag changes, so a button hidden by an earlier type
// stays hidden.
void StatusView::ShowPlayButtonUnlessEmbedded() {
  if (mybEmbed) return;
  myPlayButton->SetHidden(false);
  myPlayButtonNeedHidden = false;
}

// Setting the current type again does nothing, so a changed role or player type is not picked up
// that way; setPresenterRole passes through type 0 for this reason. A new view already has type 1.
void StatusView::setViewType(int32_t type) {
  if (type == myType) return;
  const bool owner_only = OwnerOnly();
  // Hint and owner-only flag start clean for each type; the cases below set them again where they
  // apply.
  myHint.clear();
  mybShowPresenterRoleMsg = false;
  myType = type;
  if (type == 100) {
    invalidateTimer();
    CentrePlayButton();
    ShowPlayButtonUnlessEmbedded();
  } else {
    myPlayButton->SetHidden(true);
    myPlayButtonNeedHidden = true;
    myActiveImage.reset();
    // The flag records the attempt, not the result, so a missing shadow picture is not looked up
    // again at each type change.
    if (!myShadowLoaded) {
      myShadowLoaded = true;
      myShadowImage = moviekit::FrameworkImage("annimition_video window_bottom");
    }
    auto owner_text = [&] {
      myHint = Text(kOwnerOnlyText);
      mybShowPresenterRoleMsg = true;
    };
    switch (type) {
      case 1:
        if (owner_only) owner_text();
        break;
      case 2:
        if (owner_only) {
          owner_text();
        } else {
          if (!mybEmbed) myHint = Text("Audio");
          myActiveImage = moviekit::FrameworkImage("audio only");
        }
        break;
      case 4: myHint = Text(kNotRespondingText); break;
      // The only message here that depends on the player type: 1 gets the connection text, others
      // the glitch text.
      case 6: myHint = Text(myPlayerType == 1 ? kNotRespondingText : kGlitchText); break;
      case 7:
        myHint = Text(
            "You cannot view the multimedia content the presenter is sharing because multimedia capacity has "
            "been reached in this event.");
        break;
      case 8: myHint = Text("The presenter stopped sharing the videos in this file."); break;
      case 101: myHint = Text("We cannot play this file because it appears to be defective or damaged."); break;
      case 102: myHint = Text("We cannot play this file because we cannot find it."); break;
      case 103: myHint = Text("Importing media file..."); break;
      case 200:
        if (owner_only) owner_text();
        else myHint = Text("Audio is paused by presenter");
        break;
      case 201:
        if (owner_only) owner_text();
        else myHint = Text("Video is paused by presenter");
        break;
      case 202:
        if (owner_only) owner_text();
        else myHint = Text("Buffering...", "Buffering ...");
        break;
      case 204:
      case 205: myHint = Text(kGlitchText); break;
      case 206: myHint = Text("This file appears to be defective or damaged. Wait for your presenter to resolve the issue."); break;
      default: break;
    }
    if (type == 103 || type == 202) {
      // Frames are loaded on first need and kept. An owner-only view gets no active picture here,
      // which makes Draw fall through to the text box.
      if (myAnimationImages.empty()) loadAnimationImages();
      if (!owner_only) {
        myActiveIndex = 0;
        if (!myAnimationImages.empty()) myActiveImage = myAnimationImages[0];
        scheduleTimer();
      }
    }
    // Types with a still display stop any running timer. 103 and 202 are absent because the block
    // above may just have started theirs.
    switch (type) {
      case 1: case 2: case 4: case 6: case 7: case 8: case 101: case 102:
      case 200: case 201: case 204: case 205: case 206:
        invalidateTimer();
        break;
      default: break;
    }
  }
  myToolTip = myHint;
  SetNeedsDisplay();
}

// Replaces the handler set in the constructor; for a type other than 100 the action is dropped.
void StatusView::setAction_action_statusType(std::function<void(platform::ui::Control&)> action, int32_t type) {
  if (type == 100) myPlayButton->action = std::move(action);
}

void StatusView::FrameChanged(const Rect&) {
  // Draw works out positions in the superview's coordinates and subtracts this origin to reach the
  // view's own.
  myOffsetSize = {frame().x(), frame().y()};
  if (myType == 100) {
    invalidateTimer();
    CentrePlayButton();
    ShowPlayButtonUnlessEmbedded();
  }
}

void StatusView::setHidden(bool hidden) {
  SetHidden(hidden);
  if (hidden) invalidateTimer();
  else if (myType == 103 || myType == 202) scheduleTimer();
}

std::unique_ptr<platform::ui::View> StatusView::removeFromSuperview() {
  // The returned pointer is held in a local so that the view, if the superview owned it, is still
  // alive when its timer is cancelled.
  std::unique_ptr<platform::ui::View> owned = RemoveFromSuperview();
  invalidateTimer();
  return owned;
}

void StatusView::setPresenterRole(bool role) {
  myPresenterRole = role;
  // Player type 1 never shows the owner-only text by role, so storing the role is enough.
  if (myPlayerType == 1) return;
  const int32_t type = myType;
  if (role) {
    // The detour through type 0 defeats the same-type check in setViewType, so the hint and
    // pictures are rebuilt under the new role.
    setViewType(0);
    setViewType(type);
  } else if (mybShowPresenterRoleMsg) {
    mybShowPresenterRoleMsg = false;
    setViewType(0);
    setViewType(type);
  }
}

void StatusView::checkPlayerButtonStatus4Embed(bool show) {
  // The flag is false only once ShowPlayButtonUnlessEmbedded has shown the button during the
  // current type 100.
  if (myType == 100 && !myPlayButtonNeedHidden) myPlayButton->SetHidden(!show);
}

// True when the content does not fit the view's own bounds, whereas Draw measures against the
// superview. A picture with a hint needs a height of 83 + 20 = 103.
bool StatusView::shouldShowTooltip() {
  const Rect b = bounds();
  auto& m = platform::gfx::TextMeasurer::Current();
  const platform::gfx::Font font = SystemFont();
  bool show = false;
  if (IsPictureType(myType)) {
    const double text_w = myHint.empty() ? 0 : m.Width(myHint, font);
    const double pic_w = myActiveImage ? myActiveImage->size().width : 0;
    show = b.height() < kPictureColumn + (myHint.empty() ? 0 : 20) || b.width() < std::max(text_w, pic_w);
  } else if (!myHint.empty()) {
    const std::vector<std::string> lines = Wrap(myHint, b.width() - 12, font);
    double w = 0;
    for (const auto& l : lines) w = std::max(w, m.Width(l, font));
    // The margins are 12 for the box padding and 12 more around it: three lines need 39 + 12 + 12
    // = 63 in height, and in a view 200 wide a line may measure up to 176.
    show = w + 12 > b.width() - 12 || lines.size() * kLineHeight + 12 > b.height() - 12;
  }
  if (show) myToolTip = myHint;
  return show;
}

void StatusView::Redraw() {
  // Marks the window's whole content view, not only this view's area.
  if (platform::ui::Window* w = window()) w->content_view().SetNeedsDisplay();
  else SetNeedsDisplay();
}

void StatusView::loadAnimationImages() {
  for (int i = 1; i <= 20; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "p_annimition_video_window_circle_%d", i);
    // Missing frames are skipped, so the list can hold fewer than 20 pictures and its size has to
    // be checked.
    if (auto image = moviekit::FrameworkImage(name)) myAnimationImages.push_back(std::move(image));
  }
}

void StatusView::scheduleTimer() {
  // Cancelling first keeps a single timer, and the fresh tick count makes the first step wait its
  // full interval.
  invalidateTimer();
  myPreviousTickCount = moviekit::TickCount();
  // Every mode, so the animation runs during drags and modal panels too.
  myTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(10),
                                  std::chrono::milliseconds(10), [this] { animateIcon(); },
                                  platform::RunLoopMode::kCommon);
}

void StatusView::invalidateTimer() { myTimer.Cancel(); }

void StatusView::animateIcon() {
  const uint32_t now = moviekit::TickCount();
  // The timer fires faster than the picture changes. Two ticks are 0.033 s and return here; three
  // are exactly 0.05 s and go on.
  if (double(now - myPreviousTickCount) / 60.0 < 0.05) return;
  myPreviousTickCount = now;
  if (myAnimationImages.empty()) return;
  // myActiveIndex names the next frame and may equal the list's size after the increment below;
  // the remainder brings it back in range, 20 of 20 becoming 0.
  myActiveIndex %= int32_t(myAnimationImages.size());
  myActiveImage = myAnimationImages[size_t(myActiveIndex)];
  Redraw();
  ++myActiveIndex;
}

void StatusView::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  AVColorView::Draw(ctx, dirty);
  if (myType == 100) return;
  // Type 1 stays blank except for an embedded player of type 2 that has the owner-only text to
  // show.
  if (myType == 1 && !(mybEmbed && mybShowPresenterRoleMsg && myPresenterRole && myPlayerType == 2)) return;
  const Rect sb = superview() != nullptr ? superview()->bounds() : bounds();
  const double W = sb.width(), H = sb.height();
  const double ox = myOffsetSize.width, oy = myOffsetSize.height;
  const platform::gfx::Font font = SystemFont();
  auto& m = platform::gfx::TextMeasurer::Current();
  if (IsPictureType(myType) && myActiveImage) {
    // The column is 83 high and y runs up. With H = 283, top is 100: the hint sits at 100, the
    // shadow at 115 and the picture at 125. Nothing is drawn unless H exceeds 83.
    const double top = (H - kPictureColumn) * 0.5;
    if (top <= 0) return;
    if (!myHint.empty()) {
      const double tw = m.Width(myHint, font);
      if (tw < W && (myType == 103 || myType == 202 || (myType == 2 && !mybEmbed))) {
        // The text box (x, top, tw, 20), y up: the baseline one descent up.
        const double descent = m.Metrics(font).descent;
        ctx.DrawText(myHint, {(W - tw) / 2 - ox, top + descent - oy}, font, platform::gfx::Color::White());
      }
    }
    if ((myType == 103 || myType == 202) && myShadowImage) {
      const platform::gfx::Size s = myShadowImage->size();
      myShadowImage->Draw(ctx, Rect((W - s.width) / 2 - ox, top + 15 - oy, s.width, s.height), {},
                          Operation::kSourceOver, 1.0);
    }
    const platform::gfx::Size s = myActiveImage->size();
    myActiveImage->Draw(ctx, Rect((W - s.width) / 2 - ox, top + 25 - oy, s.width, s.height), {},
                        Operation::kSourceOver, 1.0);
    return;
  }
  // Above 14, the wrap width of W - 12 used by DrawTextBox stays greater than 2.
  if (myHint.empty() || W <= 14) return;
  DrawTextBox(ctx, W, H);
}

void StatusView::DrawTextBox(platform::gfx::Context& ctx, double W, double H) {
  const platform::gfx::Font font = SystemFont();
  auto& m = platform::gfx::TextMeasurer::Current();
  const std::vector<std::string> lines = Wrap(myHint, W - 12, font);
  double tw = 0;
  for (const auto& l : lines) tw = std::max(tw, m.Width(l, font));
  const double th = double(lines.size()) * kLineHeight;
  // The box is drawn whole or not at all: three lines make 39 + 12, so H has to exceed 51.
  if (H <= th + 12) return;
  const double ox = myOffsetSize.width, oy = myOffsetSize.height;
  const Rect text((W - tw) / 2 - ox, (H - th) / 2 - oy, tw, th);
  const Rect box(text.x() - 6, text.y() - 6, text.width() + 12, text.height() + 12);
  ctx.Save();
  widgetkit::RoundedRectPath(box, 6, 6).AddTo(ctx);
  ctx.ClipToPath();
  {
    // fillRect_angle takes no context argument, so ctx is made the current one for the length of
    // this block.
    platform::ui::ScopedCurrentContext current(&ctx);
    const platform::gfx::Color black{0, 0, 0, 0.8};
    CGradient(black, black).fillRect_angle(box, 0);
  }
  // Ends the rounded clip before the text is drawn.
  ctx.Restore();
  // Lines from the top of the rectangle (moved up by 2), each centred.
  const double descent = m.Metrics(font).descent;
  // For two lines in a rectangle starting at y = 100, max_y is 126 and y starts at 128, so the
  // lines sit at 115 and 102, each baseline one descent higher.
  double y = text.max_y() + 2;
  for (const auto& l : lines) {
    y -= kLineHeight;
    const double lw = m.Width(l, font);
    ctx.DrawText(l, {text.x() + (tw - lw) / 2, y + descent}, font, platform::gfx::Color::White());
  }
}

// Entering and moving both post true and leaving posts false, each after the base class has had
// the event.
void StatusView::MouseEntered(const platform::ui::MouseEvent& e) {
  AVColorView::MouseEntered(e);
  moviekit::PostEmbedPlayerAction(this, true, "StatusView");
}

void StatusView::MouseMoved(const platform::ui::MouseEvent& e) {
  AVColorView::MouseMoved(e);
  moviekit::PostEmbedPlayerAction(this, true, "StatusView");
}

void StatusView::MouseExited(const platform::ui::MouseEvent& e) {
  AVColorView::MouseExited(e);
  moviekit::PostEmbedPlayerAction(this, false, "StatusView");
}
