// The library's alert dialogs. CUWarningWindow is a 448-point panel with a
// warning icon, a main and a smaller second text and up to three buttons
// (codes 1, 2, 3 from right to left) titled by a numbered dialog style or a
// dictionary of titles; its texts wrap at their width. Escape and the
// window manager's close press Cancel, else No, else the only button. ShowWarningWindow2 runs one in the application's
// modal loop and answers the button; the asynchronous shows keep one
// current window, run it on the main loop's next default-mode pass and post
// the answer on the process-local centre under the sink's name, where
// CWarningEventSink turns it into OnWarningAction. A queued run waits until
// any modal run already going ends. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/rect.h"
#include "platform/ui/controls.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/window.h"

class CUColorView;

// Receives the answer as the message OnWarningAction::: when set on a sink.
class QVX_EXPORT CWarningActionDelegate {
 public:
  virtual ~CWarningActionDelegate() = default;
  virtual void OnWarningAction__(int choice, int action, unsigned long userData) {
    (void)choice, (void)action, (void)userData;
  }
};

class QVX_EXPORT CWarningEventSink {
 public:
  CWarningEventSink();
  virtual ~CWarningEventSink();
  CWarningEventSink(const CWarningEventSink&) = delete;
  CWarningEventSink& operator=(const CWarningEventSink&) = delete;
  virtual void OnWarningAction(int choice, int action, unsigned long userData);

  // prefix followed by the whole address in hexadecimal.
  static std::string NameFor(const char* prefix, uintptr_t address);
  static void MyCFNotificationCallback(platform::NotificationCenter* center, CWarningEventSink* observer,
                                       const std::string& name, const void* object,
                                       const std::map<std::string, platform::NotificationValue>& userInfo);

  std::string m_warningNotificationName;
  std::string m_observerNotificationName;
  CWarningActionDelegate* m_delegate = nullptr;

 private:
  platform::ScopedObserver observer_;
};

// Button titles by key.
using WarningButtons = std::map<std::string, std::string>;

extern "C" {
QVX_EXPORT extern const char* const kCUWariningWindowClosedNotification;
QVX_EXPORT extern const char* const YESBUTTONKEY;
QVX_EXPORT extern const char* const NOBUTTONKEY;
QVX_EXPORT extern const char* const CANCELBUTTONKEY;
}

// Frames of the panel and its controls are bottom-left (y up), as the
// panel's content lays them out; frame() includes the title bar.
class QVX_EXPORT CUWarningPanelBase {
 public:
  static constexpr double kTitleBarHeight = 22;
  static constexpr double kWidth = 448;

  virtual ~CUWarningPanelBase();
  CUWarningPanelBase(const CUWarningPanelBase&) = delete;
  CUWarningPanelBase& operator=(const CUWarningPanelBase&) = delete;

  void SetWarningMessage(const std::string* text);
  void SetWarningMessage(const platform::ui::StyledText& text);
  void SetWarningMessage2(const std::string* text);
  void setTitle(const std::string& title);
  const std::string& title() const;
  virtual void SetDialogStyle(int style) = 0;
  void SetButtonStyle(const WarningButtons& buttons);
  void SetDefaultButton(int button);
  void SetButtonWidth(float width);
  virtual void Relayout();
  void SetModalMode(int mode);
  void SetNeedShow(int need) { m_bNeedShow = need; }
  void SetWarningWhatToDoNext(int action) { m_warningAction = action; }
  void SetWarningUserData(unsigned long data) { m_usersData = data; }
  void SetWarningEventSink(CWarningEventSink* sink) { m_pEventSink = sink; }
  void SetWarningNotificationName(const std::string* name);
  int GetWarningAction() const { return m_warningAction; }
  int GetDialogStyle() const { return m_warningDialogStyle; }
  unsigned long GetUsersData() const { return m_usersData; }
  // Whatever is asked, the pop-up-menu level minus 2.
  void setLevel(int level);
  int level() const { return level_; }
  bool IsFloating() const { return floating_; }
  bool NeedShow() const { return m_bNeedShow != 0; }
  int ModalMode() const { return m_bMdoalMode; }
  void OnYes();
  void OnNo();
  void OnCancel();
  void PostNotification___(int choice, int action, unsigned long userData, const std::string* name);

  // The window it is shown over and kept above (borrowed; null: none, the
  // panel goes where its frame says). It must outlive the shown panel.
  void SetOwner(platform::ui::Window* owner);
  // The panel on screen.
  platform::gfx::Rect frame() const;
  void SetFrameOrigin(platform::gfx::Point origin);
  void Show();
  void OrderOut();
  void close();
  bool IsVisible() const;
  void Center();
  platform::ui::Window& window() { return *window_; }

  // The parts, for callers and tests.
  platform::ui::ImageView& imageView() { return *m_imageView; }
  const std::string& iconName() const { return icon_name_; }
  platform::ui::Label& warningText1() { return *m_warningText1; }
  platform::ui::Label& warningText2() { return *m_warningText2; }
  const platform::ui::StyledText& styledText1() const;
  platform::ui::Button& yesButton() { return *m_yesBtn; }
  platform::ui::Button& noButton() { return *m_noBtn; }
  platform::ui::Button& cancelButton() { return *m_cancelBtn; }
  // The button Escape presses (null: none) and the one Return presses.
  platform::ui::Button* escapeButton() const { return escape_; }
  platform::ui::Button* defaultButton() const { return default_; }
  // Presses Return / Escape in the panel.
  void PressKey(platform::ui::KeyEvent::Key key);

  // Width of a button title in the buttons' font.
  static double TitleWidthOf(const std::string& title);

  // Shows the panel and runs the application's modal loop for it.
  int RunModal();

  // The window an application-modal run shows now (the innermost), or null.
  static CUWarningPanelBase* RunningModal();

 protected:
  CUWarningPanelBase();
  // Builds the panel; the buttons come from MakeButton.
  void init();
  virtual std::unique_ptr<platform::ui::Button> MakeButton(const platform::gfx::Rect& frame,
                                                           const std::string& title) = 0;
  virtual const char* YesKey() const = 0;
  virtual const char* NoKey() const = 0;
  virtual const char* CancelKey() const = 0;
  virtual const char* StringTable() const = 0;
  virtual const char* ClosedNotification() const = 0;
  virtual void TraceButton(int code) = 0;
  // Between the texts and the new height.
  virtual void RelayoutButtons() {}
  virtual void SetButtonTitle(platform::ui::Button& button, const std::string& title) { button.SetTitle(title); }
  void ResetButtons();
  void ApplyEscapeRule();
  void SetIconNamed(const std::string& name);
  // Puts the window where frame() says.
  void PlaceWindow();
  void SetIcon(const std::optional<platform::gfx::Image>& image);
  void ButtonPressed(int code);
  // Measured width of a button's title in the buttons' font.
  static double TitleWidth(const platform::ui::Button& button) { return TitleWidthOf(button.title()); }

  platform::ui::ImageView* m_imageView = nullptr;
  platform::ui::Label* m_warningText1 = nullptr;
  platform::ui::Label* m_warningText2 = nullptr;
  platform::ui::Button* m_yesBtn = nullptr;
  platform::ui::Button* m_noBtn = nullptr;
  platform::ui::Button* m_cancelBtn = nullptr;
  int m_warningDialogStyle = 0;
  int m_warningAction = 0;
  std::optional<std::string> m_notificationName;
  unsigned long m_usersData = 0;
  int m_bMdoalMode = 1;
  int m_windowLevel = 0;
  int m_bNeedShow = 1;
  CWarningEventSink* m_pEventSink = nullptr;

 private:
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::Window* owner_ = nullptr;
  CUColorView* content_ = nullptr;
  std::string icon_name_;
  platform::ui::Button* escape_ = nullptr;
  platform::ui::Button* default_ = nullptr;
  platform::gfx::Point origin_{0, 0};  // bottom-left of the frame, y up
  double frame_height_ = 250 + kTitleBarHeight;
  int level_ = 0;
  bool floating_ = false;
  bool closed_ = false;
};

class QVX_EXPORT CUWarningWindow : public CUWarningPanelBase {
 public:
  CUWarningWindow();
  void SetDialogStyle(int style) override;
  void SetButtonStyle2(const WarningButtons& buttons);
  // The queued part of an asynchronous show.
  void ShowWarningWindow(const void* ignored);

 protected:
  std::unique_ptr<platform::ui::Button> MakeButton(const platform::gfx::Rect& frame,
                                                   const std::string& title) override;
  const char* YesKey() const override { return YESBUTTONKEY; }
  const char* NoKey() const override { return NOBUTTONKEY; }
  const char* CancelKey() const override { return CANCELBUTTONKEY; }
  const char* StringTable() const override { return "commonstring"; }
  const char* ClosedNotification() const override { return kCUWariningWindowClosedNotification; }
  void TraceButton(int code) override;
};

// Texts are UTF-8; null stands where the caller may pass none.
extern "C" {
QVX_EXPORT int ShowWarningWindow2(int style, const char* message, const char* message2, const char* title);
QVX_EXPORT int ShowWarningWindow(int style, const char* message, const char* message2, const char* title, int action,
                                 unsigned long userData, CWarningEventSink* sink);
QVX_EXPORT int ShowWarningWindow4(int style, const char* message, const char* message2, const char* title,
                                  int action, unsigned long userData, CWarningEventSink* sink);
QVX_EXPORT int ShowWarningWindow5(const WarningButtons* buttons, const char* message, const char* message2,
                                  const char* title, int action, unsigned long userData, CWarningEventSink* sink);
QVX_EXPORT int ShowWarningWindow6(const WarningButtons* buttons, const char* message, const char* message2,
                                  const char* title, int action, unsigned long userData, CWarningEventSink* sink);
QVX_EXPORT CUWarningWindow* ShowWarningWindow3(const char* message, const char* message2, const char* title);
QVX_EXPORT int GetCurrentWarningDialogAction();
QVX_EXPORT int GetCurrentWarningDialogStyle();
QVX_EXPORT int GetCurrentWarningUsersData();
QVX_EXPORT int GetWarningDialogBeShowing(int action);
QVX_EXPORT void SetDefaultButtonInWarningWindow(int action, int button);
QVX_EXPORT void SetButtonWidthInWarningWindow(int action, float width);
QVX_EXPORT void CleanWarningWindow();
QVX_EXPORT void CloseWarningWindow(int action);
QVX_EXPORT void CloseWarningWindow2();
QVX_EXPORT void CloseWarningWindow3(CUWarningWindow* window);
}

// ShowWarningWindow2 over owner (null: none), kept above it.
QVX_EXPORT int ShowWarningWindowOver(platform::ui::Window* owner, int style, const char* message,
                                     const char* message2, const char* title);
// The current window of the asynchronous shows, or null.
QVX_EXPORT CUWarningWindow* CurrentWarningWindow();
// Tests: forgets the current window and the non-modal ones.
QVX_EXPORT void ResetWarningWindowsForTesting();
// The message in bold followed by the second text in the small font.
QVX_EXPORT platform::ui::StyledText ComposeWarningText(const char* message, const char* message2);
