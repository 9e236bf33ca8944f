/*
 * Builds warning dialogs with an icon, two wrapped texts and up to three buttons, and reports the
 * answer as 1, 2 or 3. A blocking call runs a local window and returns the code. The asynchronous
 * calls fill one shared current window, which a timer later runs modally; the answer is then
 * posted under the window's notification name, where an event sink passes it to its delegate or
 * its own handler. A third route shows a modeless window and keeps it in a list. Texts must be set
 * before the button style, because applying a style measures them and sizes the panel.
 */
#include "widgetkit/popups/cu_warning_window.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "outside/playercontract/trace_front.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/modal.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/c_gradient.h"
#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Button;
using platform::ui::KeyEvent;
using platform::ui::StyledText;
using platform::ui::TextAttributes;

const char* const kCUWariningWindowClosedNotification = "WarningWindowClosedNotification";
const char* const YESBUTTONKEY = "WarningDialogYesButton";
const char* const NOBUTTONKEY = "WarningDialogNoButton";
const char* const CANCELBUTTONKEY = "WarningDialogCancelButton";

namespace {

constexpr const char* kModule = "widgetkit";
// Measuring, drawing and the label frames share this width. If one of them differed, lines would
// break in other places than the reserved height allows for.
constexpr double kTextWidth = 314;

TextAttributes FieldAttributes(double size, bool bold = false) {
  TextAttributes a;
  a.family = "Lucida Grande";
  a.size = size;
  a.bold = bold;
  return a;
}

// The bounding height of text laid out at width, unbounded downwards.
double MeasuredHeight(const StyledText& text, double width) {
  if (text.length() == 0) return 0;
  platform::ui::TextLayout layout(text);
  layout.SetWidth(width);
  return layout.Height();
}


// Panels alive now: a window handed to a caller may be closed twice.
std::set<const CUWarningPanelBase*>& LivePanels() {
  // Allocated once and never freed, so a panel destroyed while the process shuts down can still
  // take itself out of the set.
  static auto* live = new std::set<const CUWarningPanelBase*>();
  return *live;
}

std::vector<CUWarningPanelBase*>& ModalPanels() {
  // Used as a stack: RunModal pushes on entry and pops on return, so the last entry is the
  // innermost run.
  static auto* panels = new std::vector<CUWarningPanelBase*>();
  return *panels;
}

// The content: the grey fill, and Return and Escape for the panel.
class WarningContentView : public CUColorView {
 public:
  WarningContentView(const Rect& frame, CUWarningPanelBase* panel) : CUColorView(frame), panel_(panel) {}
  bool AcceptsFirstResponder() const override { return true; }
  // Other keys return false so that they can be handled elsewhere. Return and Escape count as
  // handled even when PressKey finds no visible button for them.
  bool KeyDown(const KeyEvent& e) override {
    if (e.key != KeyEvent::Key::kReturn && e.key != KeyEvent::Key::kEscape) return false;
    panel_->PressKey(e.key);
    return true;
  }

 private:
  CUWarningPanelBase* panel_;
};

// A text that wraps at the label's width, as Relayout measured it: the
// plain label draws one line, cut at its edge. The panel's one copy of
// the text, styled, and as its plain string value.
class WrappedLabel : public platform::ui::Label {
 public:
  using Label::Label;
  void SetStyledText(const StyledText& text, std::string plain) {
    text_ = text;
    // The copy would otherwise keep the source text's change callback and could call into an
    // object that has nothing to do with this label.
    text_.on_change = nullptr;
    SetStringValue(std::move(plain));
    SetNeedsDisplay();
  }
  const StyledText& styled() const { return text_; }

 protected:
  void DrawInterior(platform::gfx::Context& c, const Rect& b) override {
    if (text_.length() == 0) return;
    platform::ui::TextLayout layout(text_);
    // The layout uses the fixed width rather than that of b, to get the same lines Relayout
    // measured. Text 32 high gets a label 49 high, and the 17 left over puts it trunc(8.5) = 8
    // down. Text taller than the label starts at its top edge and is clipped.
    layout.SetWidth(kTextWidth);
    const double height = layout.Height();
    c.Save();
    c.ClipToRect(b);
    c.Translate(b.x(), b.y() + std::max(0.0, std::trunc((b.height() - height) / 2)));
    layout.Draw(c, 0, height, 0, 0, Color::Clear());
    c.Restore();
  }

 private:
  StyledText text_;
};

const StyledText& StyledOf(const platform::ui::Label* label) {
  // The cast is unchecked: the label must be one of the two WrappedLabels made in init.
  return static_cast<const WrappedLabel*>(label)->styled();
}

void SetStyledOf(platform::ui::Label* label, const StyledText& text, std::string plain) {
  static_cast<WrappedLabel*>(label)->SetStyledText(text, std::move(plain));
}

// The current window of the asynchronous shows.
std::unique_ptr<CUWarningWindow>& Current() {
  // At most one window is current. It stays here from the first asynchronous call until its run
  // has ended, and the functions that take an action number look only here.
  static auto* current = new std::unique_ptr<CUWarningWindow>();
  return *current;
}

// Non-modal windows handed to callers; closing one releases it later.
std::vector<std::unique_ptr<CUWarningWindow>>& Modeless() {
  static auto* windows = new std::vector<std::unique_ptr<CUWarningWindow>>();
  return *windows;
}

}  // namespace

// ---- CWarningEventSink

std::string CWarningEventSink::NameFor(const char* prefix, uintptr_t address) {
  // The address keeps the names of sinks that live at the same time apart: a sink at 0x7f10 gets
  // "warningnotification7f10". The longer prefix has 20 characters and a 64-bit address adds at
  // most 16, which fits the buffer.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s%" PRIxPTR, prefix, address);
  return buf;
}

CWarningEventSink::CWarningEventSink()
    : m_warningNotificationName(NameFor("warningnotification", reinterpret_cast<uintptr_t>(this))),
      m_observerNotificationName(NameFor("observernotification", reinterpret_cast<uintptr_t>(this))) {
  // PostNotification___ posts to this same local centre, so the sink has to listen here and not on
  // the default one.
  platform::NotificationCenter* center = &widgetkit::LocalNotificationCenter();
  observer_ = platform::ScopedObserver(*center, m_warningNotificationName,
                                       [this, center](const platform::Notification& n) {
                                         MyCFNotificationCallback(center, this, n.name, n.object, n.values);
                                       });
}

// The callback holds a bare this, so it is disconnected before the members it uses are destroyed.
CWarningEventSink::~CWarningEventSink() { observer_.Reset(); }

void CWarningEventSink::OnWarningAction(int, int, unsigned long) {}

void CWarningEventSink::MyCFNotificationCallback(platform::NotificationCenter*, CWarningEventSink* observer,
                                                 const std::string&, const void*,
                                                 const std::map<std::string, platform::NotificationValue>& info) {
  if (!observer) return;
  // Accepts a whole number, a double or a bool under the key; a double loses its fraction, so 2.7
  // reads as 2. A missing key or another type yields nothing, and then the whole notification is
  // dropped rather than delivered with a made-up value.
  auto number = [&](const char* key) -> std::optional<int64_t> {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    if (const int64_t* v = std::get_if<int64_t>(&it->second)) return *v;
    if (const double* d = std::get_if<double>(&it->second)) return int64_t(*d);
    if (const bool* b = std::get_if<bool>(&it->second)) return int64_t(*b);
    return std::nullopt;
  };
  const auto choice = number("WARNINGCHOICEKEY");
  const auto action = number("WARNINGACTIONKEY");
  const auto data = number("WARNINGUSERDATAKEY");
  if (!choice || !action || !data) return;
  if (observer->m_delegate)
    observer->m_delegate->OnWarningAction__(int(*choice), int(*action), static_cast<unsigned long>(*data));
  else
    observer->OnWarningAction(int(*choice), int(*action), static_cast<unsigned long>(*data));
}

// ---- CUWarningPanelBase

CUWarningPanelBase::CUWarningPanelBase() { LivePanels().insert(this); }

// Leaving the set is what makes CloseWarningWindow3 ignore a pointer to this panel from now on.
// window_ is still null if init was never called.
CUWarningPanelBase::~CUWarningPanelBase() {
  LivePanels().erase(this);
  if (window_) window_->Hide();
}

// Called from the derived constructor and not from the base one, because it needs MakeButton,
// which the derived class supplies and which cannot be reached while the base is still being
// built. The raw view pointers stored here are borrowed from the view tree that window_ holds.
void CUWarningPanelBase::init() {
  window_ = platform::ui::Window::Create({kWidth, 250});
  window_->SetStyleMask(platform::ui::kTitledWindowMask);
  window_->SetDialog(true);  // an alert, to the window manager
  window_->SetHasShadow(true);
  floating_ = true;
  window_->SetLevel(platform::ui::Window::kFloatingLevel);
  auto content = std::make_unique<WarningContentView>(Rect(0, 0, kWidth, 250), this);
  content->SetFlipped(false);
  content->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  content->setColor(Color{0.91015625, 0.91015625, 0.91015625, 1.0});
  content_ = content.get();
  window_->content_view().AddSubview(std::move(content));

  auto icon = std::make_unique<platform::ui::ImageView>(Rect(24, 170, 64, 64));
  // The margin below the icon is the one that stretches, so in this y-up view the icon keeps its
  // 16 units from the top (250 - 170 - 64) when Relayout changes the height.
  icon->SetAutoresizingMask(platform::ui::View::kMinYMargin);
  m_imageView = icon.get();
  content_->AddSubview(std::move(icon));
  SetIconNamed("warninglogo.png");

  auto text1 = std::make_unique<WrappedLabel>(Rect(114, 100, kTextWidth, 129));
  text1->SetFont(FieldAttributes(13).font());
  m_warningText1 = text1.get();
  content_->AddSubview(std::move(text1));
  auto text2 = std::make_unique<WrappedLabel>(Rect(114, 40, kTextWidth, 50));
  text2->SetFont(FieldAttributes(11).font());
  m_warningText2 = text2.get();
  content_->AddSubview(std::move(text2));

  auto add_button = [&](const Rect& frame, const char* title, void (CUWarningPanelBase::*act)()) {
    std::unique_ptr<Button> b = MakeButton(frame, title);
    // The action copies act and this, since act is a parameter that is gone by the time a click
    // arrives.
    b->action = [this, act](platform::ui::Control&) { (this->*act)(); };
    Button* raw = b.get();
    content_->AddSubview(std::move(b));
    return raw;
  };
  m_yesBtn = add_button(Rect(349, 10, 90, 25), "Yes", &CUWarningPanelBase::OnYes);
  m_noBtn = add_button(Rect(254, 10, 90, 25), "No", &CUWarningPanelBase::OnNo);
  m_cancelBtn = add_button(Rect(109, 10, 90, 25), "Cancel", &CUWarningPanelBase::OnCancel);
  m_noBtn->SetHidden(true);
  m_cancelBtn->SetHidden(true);
  default_ = m_yesBtn;
  window_->MakeFirstResponder(content_);
  // The window manager's close is Escape's answer.
  window_->on_close_request = [this] { PressKey(KeyEvent::Key::kEscape); };
}

void CUWarningPanelBase::SetIconNamed(const std::string& name) {
  icon_name_ = name;
  if (m_imageView) m_imageView->SetImage(widgetkit::LibraryImageNamed(name));
}

// An image given directly has no name, so the stored one is cleared to keep it from describing an
// icon no longer shown.
void CUWarningPanelBase::SetIcon(const std::optional<platform::gfx::Image>& image) {
  if (!m_imageView) return;
  icon_name_.clear();
  m_imageView->SetImage(image);
}

// Null empties the text. Nothing is laid out here, so the panel keeps its old size until
// SetDialogStyle, SetButtonStyle or SetButtonStyle2 ends in Relayout.
void CUWarningPanelBase::SetWarningMessage(const std::string* text) {
  StyledText styled;
  if (text) styled.AppendUtf8(*text, FieldAttributes(13));
  SetStyledOf(m_warningText1, styled, text ? *text : std::string());
}

void CUWarningPanelBase::SetWarningMessage(const StyledText& text) { SetStyledOf(m_warningText1, text, text.Utf8()); }

void CUWarningPanelBase::SetWarningMessage2(const std::string* text) {
  StyledText styled;
  if (text) styled.AppendUtf8(*text, FieldAttributes(11));
  SetStyledOf(m_warningText2, styled, text ? *text : std::string());
}

const StyledText& CUWarningPanelBase::styledText1() const { return StyledOf(m_warningText1); }

void CUWarningPanelBase::setTitle(const std::string& title) { window_->SetTitle(title); }
const std::string& CUWarningPanelBase::title() const { return window_->title(); }

// Undoes the frames left by SetButtonWidth or a fitted style, so a reused window starts from the
// standard row. Titles and visibility are left to the caller, which must run ApplyEscapeRule
// afterwards, as Escape does nothing while escape_ is null.
void CUWarningPanelBase::ResetButtons() {
  m_yesBtn->SetFrame(Rect(349, 10, 90, 25));
  m_noBtn->SetFrame(Rect(254, 10, 90, 25));
  m_cancelBtn->SetFrame(Rect(109, 10, 90, 25));
  escape_ = nullptr;
}

// Goes by which buttons are visible, so it must run after they are shown or hidden. The titles
// play no part: in dialog style 1 the title "Cancel" sits on m_noBtn, and Escape therefore answers
// 2.
void CUWarningPanelBase::ApplyEscapeRule() {
  // With one button it is the only answer: Escape gives it too.
  if (!m_cancelBtn->IsHidden()) escape_ = m_cancelBtn;
  else if (!m_noBtn->IsHidden()) escape_ = m_noBtn;
  else escape_ = m_yesBtn;
}

void CUWarningPanelBase::SetButtonStyle(const WarningButtons& buttons) {
  ResetButtons();
  auto yes = buttons.find(YesKey());
  if (yes != buttons.end()) {
    SetButtonTitle(*m_yesBtn, yes->second);
    m_yesBtn->SetHidden(false);
  } else {
    // Without a yes entry the button gets the standard title and keeps the visibility it had,
    // unlike the other two, which are hidden when their key is absent.
    SetButtonTitle(*m_yesBtn, widgetkit::HostLocalizedString("YES", "Yes", StringTable()));
  }
  for (auto [key, button] : {std::pair{NoKey(), m_noBtn}, std::pair{CancelKey(), m_cancelBtn}}) {
    auto it = buttons.find(key);
    if (it != buttons.end()) {
      SetButtonTitle(*button, it->second);
      button->SetHidden(false);
    } else {
      button->SetHidden(true);
    }
  }
  ApplyEscapeRule();
  Relayout();
}

// Other numbers leave the default as it was. Choosing a hidden button makes Return do nothing,
// because PressKey skips hidden ones.
void CUWarningPanelBase::SetDefaultButton(int button) {
  if (button == 1) default_ = m_yesBtn;
  else if (button == 2) default_ = m_noBtn;
  else if (button == 3) default_ = m_cancelBtn;
}

void CUWarningPanelBase::SetButtonWidth(float width) {
  // The shift adds up from right to left, so the right edge of the row and the gaps stay put. At
  // width 120 Yes moves from 349 to 319 and still ends at 439, while No moves by 60 to 194 and
  // ends at 314, 5 before Yes. Hidden buttons neither move nor add to the shift.
  double shift = 0;
  for (Button* b : {m_yesBtn, m_noBtn, m_cancelBtn}) {
    if (b->IsHidden()) continue;
    const Rect f = b->frame();
    shift += f.width() - width;
    b->SetFrame(Rect(f.x() + shift, f.y(), width, f.height()));
  }
}

// Stacks from the bottom up: buttons, second text, first text. If the first text measures 32 and
// the second 14, then h2 is 31 at y 50, h1 is 49 at y 81, and the frame height is 31 + 49 + 90 =
// 170. An empty second text takes no room, while an empty first one still counts 17. The origin is
// the lower left corner, so a taller panel grows upwards.
void CUWarningPanelBase::Relayout() {
  const StyledText& styled1 = StyledOf(m_warningText1);
  const StyledText& styled2 = StyledOf(m_warningText2);
  double h2 = 0;
  if (styled2.length() > 0) {
    h2 = std::trunc(MeasuredHeight(styled2, kTextWidth) + 17);
    m_warningText2->SetHidden(false);
    m_warningText2->SetFrame(Rect(114, 50, kTextWidth, h2));
  } else {
    m_warningText2->SetHidden(true);
  }
  double h1 = 0;
  const double measured = MeasuredHeight(styled1, kTextWidth);
  h1 = std::trunc(measured + 17);
  if (measured > 0) m_warningText1->SetFrame(Rect(114, h2 + 50, kTextWidth, h1));
  RelayoutButtons();
  frame_height_ = h2 + h1 + 90;
  PlaceWindow();
  window_->Invalidate(Rect(0, 0, kWidth, frame_height_));
}

// The mode decides how ButtonPressed ends the panel: 0 hides it at once, any other value stops the
// modal run and leaves the hiding to the caller of RunModal.
void CUWarningPanelBase::SetModalMode(int mode) {
  m_bMdoalMode = mode;
  if (mode == 0) floating_ = true;
}

void CUWarningPanelBase::SetWarningNotificationName(const std::string* name) {
  // Null keeps the earlier name, so a reused window goes on answering to the sink it already had.
  if (name) m_notificationName = *name;
}

// The argument is ignored: whatever is passed, the panel goes two levels below pop-up menus, which
// therefore still open above it.
void CUWarningPanelBase::setLevel(int) {
  level_ = platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey) - 2;
  window_->SetLevel(level_);
}

void CUWarningPanelBase::ButtonPressed(int code) {
  TraceButton(code);
  if (m_bMdoalMode) platform::ui::ModalRun::Stop(code);
  else close();
  // Only the Yes button announces itself on the default centre. This is separate from the choice
  // that PostNotification___ sends to a sink through the local centre.
  if (code == 1) {
    platform::Notification n;
    n.name = ClosedNotification();
    n.object = this;
    platform::NotificationCenter::Default().Post(n);
  }
}

void CUWarningPanelBase::OnYes() { ButtonPressed(1); }
void CUWarningPanelBase::OnNo() { ButtonPressed(2); }
void CUWarningPanelBase::OnCancel() { ButtonPressed(3); }

void CUWarningPanelBase::PressKey(KeyEvent::Key key) {
  Button* b = key == KeyEvent::Key::kReturn ? default_ : key == KeyEvent::Key::kEscape ? escape_ : nullptr;
  // Going through PerformClick gives a key press the same path as a mouse click, down to
  // ButtonPressed.
  if (b && !b->IsHidden()) b->PerformClick();
}

void CUWarningPanelBase::PostNotification___(int choice, int action, unsigned long userData,
                                             const std::string* name) {
  if (!name) return;
  platform::Notification n;
  n.name = *name;
  // The values are stored as int64_t, the first type the sink's callback looks for. User data
  // above the signed range turns negative here, and the callback's cast to unsigned long restores
  // it.
  n.values["WARNINGCHOICEKEY"] = int64_t(int32_t(choice));
  n.values["WARNINGACTIONKEY"] = int64_t(int32_t(action));
  n.values["WARNINGUSERDATAKEY"] = int64_t(userData);
  widgetkit::LocalNotificationCenter().Post(n);
}

Rect CUWarningPanelBase::frame() const { return Rect(origin_, {kWidth, frame_height_}); }
void CUWarningPanelBase::SetFrameOrigin(Point origin) {
  origin_ = origin;
  PlaceWindow();
}

// origin_ and frame_height_ describe the whole frame with its title bar, y up. Whatever changes
// either of them has to call this for the window to follow.
void CUWarningPanelBase::PlaceWindow() {
  // The content sits below the title bar; the screen counts y down.
  const Rect content(origin_, {kWidth, frame_height_ - kTitleBarHeight});
  window_->SetScreenFrame(platform::ui::Screen::RectFromYUp(content));
}
void CUWarningPanelBase::SetOwner(platform::ui::Window* owner) { owner_ = owner; }

void CUWarningPanelBase::Show() {
  closed_ = false;
  // A panel named as its own owner is treated as having none, so it is never made a child of
  // itself.
  if (owner_ != nullptr && owner_ != window_.get()) {
    // Over its owner, a little above its middle, and kept above it.
    owner_->AddChildWindow(window_.get());
    // This rectangle counts y down, while origin_ counts up, hence the conversion before it is
    // stored. With an owner 600 high and content 150 high, the panel starts (600 - 150) / 3 = 150
    // below the owner's top; an owner shorter than the content gives 0.
    const Rect over = owner_->screen_frame();
    const double content_height = frame_height_ - kTitleBarHeight;
    const Rect content(std::trunc(over.x() + (over.width() - kWidth) / 2),
                       std::trunc(over.y() + std::max(0.0, (over.height() - content_height) / 3)), kWidth,
                       content_height);
    origin_ = platform::ui::Screen::RectToYUp(content).origin;
    PlaceWindow();
  }
  window_->Show();
}
void CUWarningPanelBase::OrderOut() { window_->Hide(); }
// Hides the window but frees nothing, so the panel can be closed again or shown again.
void CUWarningPanelBase::close() {
  closed_ = true;
  window_->Hide();
}
bool CUWarningPanelBase::IsVisible() const { return window_->IsVisible(); }
void CUWarningPanelBase::Center() {
  // Across the middle of the main screen, a little above its middle.
  const Rect screen = platform::ui::Screen::MainFrame();
  // origin_ is the lower edge, y up: on a screen 900 high a panel of 150 sits at 750 * 2 / 3 =
  // 500, which leaves 250 above it. The height must be final, so this comes after Relayout.
  origin_ = Point{std::trunc(screen.x() + (screen.width() - kWidth) / 2),
                  std::trunc(screen.y() + (screen.height() - frame_height_) * 2 / 3)};
  PlaceWindow();
}

double CUWarningPanelBase::TitleWidthOf(const std::string& title) {
  if (title.empty()) return 0;
  return platform::gfx::TextMeasurer::Current().Width(title, FieldAttributes(13).font());
}

CUWarningPanelBase* CUWarningPanelBase::RunningModal() {
  return ModalPanels().empty() ? nullptr : ModalPanels().back();
}

// Blocks until the run ends and returns its code. The modal mode must not be 0, or a click would
// hide the panel without calling ModalRun::Stop. The panel is still visible on return, so the
// caller closes it.
int CUWarningPanelBase::RunModal() {
  window_->SetModal(true);
  Show();
  window_->MakeFirstResponder(content_);
  ModalPanels().push_back(this);
  platform::ui::AlertSpec spec;
  spec.title = title();
  spec.message = StyledOf(m_warningText1).Utf8();
  if (const StyledText& styled2 = StyledOf(m_warningText2); styled2.length() > 0) {
    spec.message += '\n';
    spec.message += styled2.Utf8();
  }
  for (platform::ui::Button* b : {m_yesBtn, m_noBtn, m_cancelBtn})
    if (!b->IsHidden()) spec.buttons.push_back(b->title());
  // An answer given by number is turned into a click on the matching button, so tracing and the
  // closed notification happen as for a real click. A number outside 1 to 3 stops the run
  // directly.
  const int code = platform::ui::RunAlertWindow(spec, [this](int button) {
    platform::ui::Button* b = button == 1 ? m_yesBtn : button == 2 ? m_noBtn : button == 3 ? m_cancelBtn : nullptr;
    if (b) b->PerformClick();
    else platform::ui::ModalRun::Stop(button);
  });
  ModalPanels().pop_back();
  window_->SetModal(false);
  return code;
}

// ---- CUWarningWindow

CUWarningWindow::CUWarningWindow() { init(); }

std::unique_ptr<Button> CUWarningWindow::MakeButton(const Rect& frame, const std::string& title) {
  return std::make_unique<Button>(frame, title);
}

void CUWarningWindow::TraceButton(int code) {
  if (code == 1) TNDWARN2(kModule, "[CUWarningWindow OnYes],action =%d", m_warningAction);
}

// Each row fills the buttons by position, and the answer follows the position and not the title:
// first is m_yesBtn and 1, second is m_noBtn and 2, third is m_cancelBtn and 3. In style 7
// "Cancel" therefore answers 2 and "Don't Save" 3. A style outside 0 to 14 leaves the Yes button
// as it was and hides the others.
void CUWarningWindow::SetDialogStyle(int style) {
  m_warningDialogStyle = style;
  ResetButtons();
  m_noBtn->SetHidden(true);
  m_cancelBtn->SetHidden(true);
  struct Row {
    const char* first;
    const char* second;
    const char* third;
    int widen;  // 0 none, 1 both titles, 2 the first
  };
  static const Row kRows[15] = {
      {"OK", nullptr, nullptr, 0},
      {"OK", "Cancel", nullptr, 0},
      {"YES", "NO", nullptr, 0},
      {"Restart", "Exit", nullptr, 0},
      {"Cancel", nullptr, nullptr, 0},
      {"YES", "NO", "Cancel", 0},  // keys; texts "Yes", "No"
      {"YES", "Cancel", nullptr, 0},
      {"Save", "Cancel", "Don't Save", 0},
      {"Change", "Cancel", nullptr, 0},
      {"Don't Start", "Start", nullptr, 0},
      {"Pause Recording", "Continue Recording", nullptr, 0},
      {"Continue", "Cancel Sharing", nullptr, 1},
      {"Open", "Cancel", nullptr, 0},
      {"Connect Anyway", "Don't Connect", nullptr, 1},
      {"Don't Connect", nullptr, nullptr, 2},
  };
  if (style >= 0 && style <= 14) {
    const Row& row = kRows[style];
    auto text = [&](const char* key) {
      std::string value = key;
      if (style == 5 && value == "YES") value = "Yes";
      if (style == 5 && value == "NO") value = "No";
      return widgetkit::HostLocalizedString(key, value, "commonstring");
    };
    m_yesBtn->SetTitle(text(row.first));
    m_yesBtn->SetHidden(false);
    if (row.second) {
      m_noBtn->SetTitle(text(row.second));
      m_noBtn->SetHidden(false);
    }
    if (row.third) {
      m_cancelBtn->SetTitle(text(row.third));
      m_cancelBtn->SetHidden(false);
    }
    if (row.widen) {
      // The buttons are only ever widened here. Titles 95 and 88 wide need 95 + 40 = 135, more
      // than the standard 90, so the visible buttons all become 135 wide; a longest title of 50 or
      // less changes nothing.
      double needed = TitleWidth(*m_yesBtn);
      if (row.widen == 1) needed = std::max(needed, TitleWidth(*m_noBtn));
      needed += 40;
      if (needed > m_yesBtn->frame().width()) SetButtonWidth(float(needed));
    }
  }
  ApplyEscapeRule();
  Relayout();
}

void CUWarningWindow::SetButtonStyle2(const WarningButtons& buttons) {
  ResetButtons();
  // The platform's size-to-fit for a push button: the title and its margins.
  auto fit = [](Button* b) { return TitleWidth(*b) + 28; };
  auto yes = buttons.find(YESBUTTONKEY);
  if (yes != buttons.end()) {
    m_yesBtn->SetTitle(yes->second);
    const double w = fit(m_yesBtn);
    // The extra width is taken on the left, so the right edge stays near 439: a fitted width of
    // 120 gives extra 30 and x 319.
    const double extra = std::trunc(w - 90);
    if (extra > 0) m_yesBtn->SetFrame(Rect(349 - extra, 10, w, 25));
    else m_yesBtn->SetFrame(Rect(349, 10, 90, 25));
    m_yesBtn->SetHidden(false);
  } else {
    m_yesBtn->SetTitle(widgetkit::HostLocalizedString("YES", "Yes", "commonstring"));
  }
  // The No button is placed from the final position of Yes, so Yes has to be laid out first. With
  // yes_x 319 and a fitted width of 110, No starts at 204 and ends 5 before Yes.
  const double yes_x = m_yesBtn->frame().x();
  auto no = buttons.find(NOBUTTONKEY);
  if (no != buttons.end()) {
    m_noBtn->SetTitle(no->second);
    const double w = fit(m_noBtn);
    const double extra = std::trunc(w - 90);
    if (extra > 0) m_noBtn->SetFrame(Rect(std::trunc(yes_x - w - 5), 10, w, 25));
    else m_noBtn->SetFrame(Rect(std::trunc(yes_x - 95), 10, 90, 25));
    m_noBtn->SetHidden(false);
  } else {
    m_noBtn->SetHidden(true);
  }
  auto cancel = buttons.find(CANCELBUTTONKEY);
  if (cancel != buttons.end()) {
    m_cancelBtn->SetTitle(cancel->second);
    const double w = fit(m_cancelBtn);
    const double extra = std::trunc(w - 90);
    // Without a No button its place is only roughly kept. In the standard row Cancel lands at 254
    // - 145 = 109 with No shown and at 349 - 90 - 145 = 114 without it. x does not depend on
    // Cancel's own width, so a wide Cancel grows to the right.
    const double ref = no != buttons.end() ? m_noBtn->frame().x() : yes_x - 90;
    const double x = std::trunc(ref - 145);
    if (extra < 0) m_cancelBtn->SetFrame(Rect(x, 10, 90, 25));
    else m_cancelBtn->SetFrame(Rect(m_cancelBtn->frame().x(), 10, w, 25));
    m_cancelBtn->SetFrameOrigin(Point{x, 10});
    m_cancelBtn->SetHidden(false);
  } else {
    m_cancelBtn->SetHidden(true);
  }
  ApplyEscapeRule();
  Relayout();
}

void CUWarningWindow::ShowWarningWindow(const void*) {
  TNDWARN2(kModule, "[CUWarningWindow ShowWarningWindow],begin,action=%d", m_warningAction);
  std::unique_ptr<CUWarningWindow> self;
  // Taking the window out of Current gives this function its ownership. On the cancelled path
  // below, the local pointer destroys this object on return, and a later call finds no current
  // window and makes a new one.
  if (Current().get() == this) self = std::move(Current());
  // Zero means CloseWarningWindow was called before the timer fired, so the window is dropped
  // without being shown and no answer is posted.
  if (!m_bNeedShow) {
    m_bNeedShow = 1;
    close();
    return;  // self goes with it
  }
  // The window stays current while it runs.
  Current() = std::move(self);
  const int result = RunModal();
  // Read after the run and not before it, because another asynchronous call may have refilled this
  // window while it was open; the answer then carries the latest action, data and name.
  const int action = m_warningAction;
  const unsigned long data = m_usersData;
  const std::optional<std::string> name = m_notificationName;
  close();
  std::unique_ptr<CUWarningWindow> keep;
  // The window leaves Current before the answer is posted, so a handler that asks for another
  // warning gets a new window instead of refilling this finished one. The local pointer keeps this
  // object alive until the last line.
  if (Current().get() == this) keep = std::move(Current());
  // A stopped or aborted run has no button behind it, so nothing is posted for it.
  if (result != platform::ui::kModalStopped && result != platform::ui::kModalAborted)
    PostNotification___(result, action, data, name ? &*name : nullptr);
  TNDWARN2(kModule, "[CUWarningWindow ShowWarningWindow],end,action=%d", action);
}

// ---- exported functions

StyledText ComposeWarningText(const char* message, const char* message2) {
  StyledText text;
  // Without a message the result is empty, even if message2 is given. Otherwise the bold message,
  // a blank line and the smaller second text form one styled text for the panel's first label.
  if (!message) return text;
  text.AppendUtf8(std::string(message) + "\n\n", FieldAttributes(13, true));
  if (message2) text.AppendUtf8(message2, FieldAttributes(11));
  return text;
}

CUWarningWindow* CurrentWarningWindow() { return Current().get(); }

void ResetWarningWindowsForTesting() {
  Current().reset();
  Modeless().clear();
}

int ShowWarningWindow2(int style, const char* message, const char* message2, const char* title) {
  return ShowWarningWindowOver(nullptr, style, message, message2, title);
}

int ShowWarningWindowOver(platform::ui::Window* owner, int style, const char* message, const char* message2,
                          const char* title) {
  // Null shows nothing and returns 0, a value no button gives.
  if (!message) return 0;
  TNDWARN2(kModule, "ShowWarningWindow2");
  // This window is local and never becomes the current one, so CloseWarningWindow and the other
  // functions that go through Current do not reach it.
  CUWarningWindow window;
  window.SetOwner(owner);
  const std::string m = message;
  window.SetWarningMessage(&m);
  if (message2) {
    const std::string m2 = message2;
    window.SetWarningMessage2(&m2);
  }
  if (title) window.setTitle(title);
  window.SetDialogStyle(style);
  const int result = window.RunModal();
  window.close();
  return result;
}

namespace {

enum class AsyncKind { kPlain, kComposed, kButtons, kFittedButtons };

// The return value is 0 in every case; the choice arrives later through the sink. The strings are
// copied into the window, so the caller's pointers need not outlive the call.
int ShowAsync(AsyncKind kind, const char* trace, int style, const WarningButtons* buttons, const char* message,
              const char* message2, const char* title, int action, unsigned long userData,
              CWarningEventSink* sink) {
  if (!message) return 0;
  TNDWARN2(kModule, "%s,action =%d", trace, action);
  // A modal run going on now belongs to someone else; the new window's run
  // waits for it instead of ending it.
  const bool fresh = !Current();
  if (fresh) Current() = std::make_unique<CUWarningWindow>();
  CUWarningWindow* w = Current().get();
  // Also revives a window that CloseWarningWindow had cancelled but whose timer has not fired yet.
  w->SetNeedShow(1);
  const std::string m = message;
  const std::string m2 = message2 ? message2 : "";
  switch (kind) {
    case AsyncKind::kPlain:
      w->SetWarningMessage(&m);
      // The plain kind passes an empty string for a null message2, which wipes a second text left
      // by an earlier call; the fitted kind leaves that text in place.
      w->SetWarningMessage2(&m2);
      break;
    case AsyncKind::kFittedButtons:
      w->SetWarningMessage(&m);
      if (message2) w->SetWarningMessage2(&m2);
      break;
    case AsyncKind::kComposed:
    case AsyncKind::kButtons:
      w->SetWarningMessage(ComposeWarningText(message, message2));
      break;
  }
  w->setTitle(title ? title : "");
  if (sink) w->SetWarningNotificationName(&sink->m_warningNotificationName);
  w->SetWarningWhatToDoNext(action);
  w->SetWarningUserData(userData);
  const WarningButtons none;
  // Comes after the texts because each of these calls ends in Relayout, which measures them.
  switch (kind) {
    case AsyncKind::kPlain:
    case AsyncKind::kComposed: w->SetDialogStyle(style); break;
    case AsyncKind::kButtons: w->SetButtonStyle(buttons ? *buttons : none); break;
    case AsyncKind::kFittedButtons: w->SetButtonStyle2(buttons ? *buttons : none); break;
  }
  if (fresh) {
    // The default mode only: a modal run in progress is not entered.
    platform::RunLoop::Current().AddTimer(
        platform::Duration(0), platform::Duration(0),
        [w] {
          // The window may be gone before the timer fires, so the captured pointer is only
          // compared until it is known to be the current one.
          if (Current().get() == w) w->ShowWarningWindow(nullptr);
        },
        platform::RunLoopMode::kDefault);
  }
  return 0;
}

}  // namespace

int ShowWarningWindow(int style, const char* message, const char* message2, const char* title, int action,
                      unsigned long userData, CWarningEventSink* sink) {
  return ShowAsync(AsyncKind::kPlain, "ShowWarningWindow", style, nullptr, message, message2, title, action,
                   userData, sink);
}

int ShowWarningWindow4(int style, const char* message, const char* message2, const char* title, int action,
                       unsigned long userData, CWarningEventSink* sink) {
  return ShowAsync(AsyncKind::kComposed, "ShowWarningWindow4", style, nullptr, message, message2, title, action,
                   userData, sink);
}

int ShowWarningWindow5(const WarningButtons* buttons, const char* message, const char* message2, const char* title,
                       int action, unsigned long userData, CWarningEventSink* sink) {
  return ShowAsync(AsyncKind::kButtons, "ShowWarningWindow5", 0, buttons, message, message2, title, action,
                   userData, sink);
}

int ShowWarningWindow6(const WarningButtons* buttons, const char* message, const char* message2, const char* title,
                       int action, unsigned long userData, CWarningEventSink* sink) {
  return ShowAsync(AsyncKind::kFittedButtons, "ShowWarningWindow6", 0, buttons, message, message2, title, action,
                   userData, sink);
}

// The pointer returned is borrowed: Modeless owns the window, and once it is hidden the next call
// of this function destroys it. Either text may be null.
CUWarningWindow* ShowWarningWindow3(const char* message, const char* message2, const char* title) {
  TNDWARN2(kModule, "ShowWarningWindow3");
  // Windows closed earlier go now that nothing of theirs runs.
  std::erase_if(Modeless(), [](const std::unique_ptr<CUWarningWindow>& w) { return !w->IsVisible(); });
  auto window = std::make_unique<CUWarningWindow>();
  // With mode 0 a button hides the window itself, as there is no modal run to stop.
  window->SetModalMode(0);
  if (message) {
    const std::string m = message;
    window->SetWarningMessage(&m);
  }
  if (message2) {
    const std::string m2 = message2;
    window->SetWarningMessage2(&m2);
  }
  if (title) window->setTitle(title);
  window->SetDialogStyle(0);
  // Needs the final height, so it follows SetDialogStyle.
  window->Center();
  window->Show();
  CUWarningWindow* raw = window.get();
  Modeless().push_back(std::move(window));
  return raw;
}

// With no current window the result is 0, which a real action could also be; the next two
// functions use -1 for that case.
int GetCurrentWarningDialogAction() { return Current() ? Current()->GetWarningAction() : 0; }
int GetCurrentWarningDialogStyle() { return Current() ? Current()->GetDialogStyle() : -1; }
int GetCurrentWarningUsersData() { return Current() ? int(Current()->GetUsersData()) : -1; }
// A window still waiting for its timer is not visible yet and gives 0.
int GetWarningDialogBeShowing(int action) {
  return Current() && Current()->GetWarningAction() == action && Current()->IsVisible() ? 1 : 0;
}

void SetDefaultButtonInWarningWindow(int action, int button) {
  // The action has to match, so a call meant for one dialog does not alter another that has since
  // become current.
  if (Current() && Current()->GetWarningAction() == action) Current()->SetDefaultButton(button);
}

void SetButtonWidthInWarningWindow(int action, float width) {
  if (Current() && Current()->GetWarningAction() == action) Current()->SetButtonWidth(width);
}

void CleanWarningWindow() {
  if (!Current()) return;
  // The window is only hidden: it stays current and its modal run, if one is going on, is not
  // ended.
  Current()->OrderOut();
  Current()->setLevel(0);
}

void CloseWarningWindow(int action) {
  if (!Current()) return;
  TNDWARN2(kModule, "CloseWarningWindow");
  Current()->setLevel(0);
  // The level has already been changed by now, so that step applies even when the action does not
  // match.
  if (Current()->GetWarningAction() != action) return;
  // Covers a window whose timer has not fired: ShowWarningWindow then discards it. For one already
  // running, the abort below ends the run, and no choice is posted.
  Current()->SetNeedShow(0);
  platform::ui::ModalRun::Abort();
}

void CloseWarningWindow2() {
  TNDWARN2(kModule, "CloseWarningWindow2");
  platform::ui::ModalRun::Abort();
}

void CloseWarningWindow3(CUWarningWindow* window) {
  // A pointer to a destroyed window is only looked up in the set and not followed, so a caller may
  // pass one that was closed and released earlier.
  if (!window || !LivePanels().count(window)) return;
  TNDWARN2(kModule, "CloseWarningWindow3");
  window->close();
}
