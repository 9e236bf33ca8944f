// tndURLView: the chat's text view with clickable links. While the mouse
// moves over it, the word under the mouse is remembered; over a link the
// link cursor (colour cursor resource 200 of the chat bundle, a pointing
// hand) is shown, and a click opens the remembered link in the user's
// browser (url_launcher.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "outside/kqppx/cf_string.h"
#include "outside/kqppx/mouse_doers.h"
#include "player/channels/component_common/tnd_mlte_view.h"
#include "platform/ui/cursor.h"

// The chat bundle, whose resources hold the link cursor.
inline constexpr char kChatBundleIdentifier[] = "com.qvx.qvxchat";
// Resources/200.crsr names the shape of colour cursor 200 ("pointing-hand").
inline constexpr char kLinkCursorResource[] = "200.crsr";

class tndURLView : public TndMLTEView,
                   public PPx::MouseEnteredDoer,
                   public PPx::MouseExitedDoer,
                   public PPx::MouseMovedDoer {
 public:
  // A word of the view's text: its bytes and the offsets (UTF-16 units) of
  // its first and last character.
  class CUrlItem {
   public:
    CUrlItem() = default;
    explicit CUrlItem(const char* text) : text(text ? text : "") {}
    friend bool operator==(const CUrlItem&, const CUrlItem&) = default;

    std::string text;
    uint32_t start = 0;
    uint32_t end = 0;
  };

  using CursorLoader = std::function<std::optional<platform::ui::Cursor>()>;

  tndURLView();
  ~tndURLView() override;

  void AdaptToSuperFrameSize(const PPx::CGRect& old_super_frame,
                             const PPx::CGRect& new_super_frame) override;
  PPx::OSStatus HandleMosueClick(PPx::EventRef event) override;
  PPx::OSStatus HandleSetCursor(PPx::QDPoint& point) override;
  void FinishCreateSelf() override;
  PPx::OSStatus DoMouseEntered(PPx::SysCarbonEvent& event, PPx::MouseTrackingRef tracking,
                               const PPx::CGPoint& location, uint32_t modifiers) override;
  PPx::OSStatus DoMouseExited(PPx::SysCarbonEvent& event, PPx::MouseTrackingRef tracking,
                              const PPx::CGPoint& location, uint32_t modifiers) override;
  PPx::OSStatus DoMouseMoved(PPx::SysCarbonEvent& event, const PPx::CGPoint& location,
                             uint32_t modifiers) override;

  // The whole text as a new string the caller releases (CFRelease).
  PPx::CFStringRef CopyCFDescriptor();
  void GetString(std::string& out);
  // The word around a text offset: delimiters are LF, CR and space.
  CUrlItem GetUrlStringByPos(unsigned long offset);
  void CreateMouseTrack();

  const CUrlItem& GetRememberedWord() const { return word_; }
  PPx::MouseTrackingRef GetTrackingRegion() const { return tracking_; }

  // The link cursor is loaded once per process (per bundle); tests plug in
  // a loader and reset it.
  static void SetCursorLoaderForTesting(CursorLoader loader);
  static void ResetCursorForTesting();

 private:
  CUrlItem word_;
  PPx::MouseTrackingRef tracking_ = 0;
};

// The UTF-16 unit at index; 0 for a null or empty string or an index past
// the end.
uint16_t GetUniCharByIndex(PPx::CFStringRef string, unsigned long index);
// A point in the coordinates of view's frame (its super view's), in window
// coordinates.
PPx::CGPoint GetWindowPoint(PPx::View* view, PPx::CGPoint& point);
