// TndMLTEView: the channels' read-only, scrolling, wrapping styled text
// view. Containers append runs of text with a style and a colour as play
// time advances, clear it on a backward jump and may keep the reader's
// scroll position across updates. The text object is a styled text view of
// the view tree (a subview filling this one, with the margins); this view
// takes every event first and answers it through YASTControlCarbonEventHandler
// (tnd_mlte_events.cc) on the text state.
//
// Positions are UTF-16 offsets; kTxnEndOffset stands for the end of the
// text and kTxnUseCurrentSelection for the selection. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "outside/kqppx/base_view.h"
#include "outside/kqppx/cf_string.h"
#include "outside/kqppx/os_error.h"
#include "outside/kqppx/ppx_types.h"
#include "outside/kqppx/sys_carbon_event.h"
#include "platform/ui/menu.h"
#include "platform/ui/styled_text_view.h"

namespace component_common {
class TxnObject;
}

// The engine's names for what the view works with.
using TXNObject = component_common::TxnObject*;
using TXNFrameID = uint32_t;
using TXNOffset = uint32_t;

constexpr TXNOffset kTxnEndOffset = 0x7FFFFFFF;
constexpr TXNOffset kTxnUseCurrentSelection = 0xFFFFFFFF;
constexpr PPx::OSStatus kTxnReadOnlyErr = -22004;
constexpr PPx::OSStatus kTxnInvalidRangeErr = -22010;

// One attribute for a range: tag 'fntn' (dataPtr: a 256-byte length-prefixed
// name), 'size' (dataValue), 'face' (dataValue: bold 1, italic 2,
// underline 4), 'klor' (dataPtr: an RGBColor).
struct TXNTypeAttributes {
  uint32_t tag = 0;
  uint32_t size = 0;
  union {
    uint32_t dataValue;
    const void* dataPtr;
  } data{0};
};

// A control value: 'iopv' (1 read-only, 0 read-write), 'drag' (1 off),
// 'fSub', 'tabs' (uValue: the tab width), 'marg' (pointer to TXNMargins),
// 0x7FFF (pointer: a drawing context).
union TXNControlData {
  uint32_t uValue;
  int32_t sValue;
  void* pointer;
};
struct TXNMargins {
  int16_t top, left, bottom, right;
};

struct TXNMacOSPreferredFontDescription {
  uint32_t fontID;
  int32_t pointSize;
  uint32_t encoding;
  uint8_t fontStyle;
};

class TndMLTEView;

// The per-view state the event handler works on.
struct YASTControlState {
  TXNObject fTXNObject = nullptr;         // owned by the view
  TXNFrameID fTXNFrame = 0;
  PPx::ControlRef fControl = nullptr;     // the view
  platform::ui::Window* fWindow = nullptr;  // the control's window at creation
  platform::ui::Window* fGrafPtr = nullptr;
  bool fIsFocused = false;
  bool fIsActive = true;
  bool fTextActive = false;
  bool fTabMovesFocus = true;
  bool fDrawFocusBox = true;
  bool fFocusDrawState = false;
  bool fIsReadOnly = false;
  PPx::QDRect fRTextOutline;   // tested for cursor changes
  PPx::QDRect fRTextArea;      // the engine frame; tested for hits
  PPx::QDRect fRFocusOutline;  // where the focus ring goes
  PPx::QDRect fRTextOutlineRegion;
  PPx::QDRect fTextBackgroundRgn;  // the cursor region (a rectangle)
  PPx::EventHandlerRef fControlEvents = 0;
  PPx::EventHandlerRef fWindowEvents = 0;
  TndMLTEView* fOwner = nullptr;
};

PPx::OSStatus YASTControlCarbonEventHandler(PPx::EventHandlerCallRef call, PPx::EventRef event,
                                            void* state);
// The handler's set-data step alone, for the view's own switches that are
// flipped around every append.
PPx::OSStatus YASTControlSetData(YASTControlState& state, uint32_t tag, const void* data,
                                 int32_t size);

class TndMLTEView : public PPx::BaseView {
 public:
  static constexpr long MAX_SCROLLPOSITION = 0x0FFFFFFF;
  // Feature bits every view is created with.
  static constexpr uint32_t kFeatures = 0x159E;

  TndMLTEView();
  ~TndMLTEView() override;

  void Initialize(PPx::View* super, const PPx::CGRect& frame, bool visible, bool enabled,
                  unsigned long features);
  // For hosts whose parent is a plain view of the tree.
  void Initialize(platform::ui::View* super, const PPx::CGRect& frame, bool visible,
                  bool enabled, unsigned long features);
  static void InitializeSystem(unsigned long options, const TXNMacOSPreferredFontDescription* fonts,
                               unsigned long font_count);
  PPx::OSStatus CreateYASTControl();

  // Text.
  void SetText(PPx::CFStringRef text);
  PPx::CFString GetText() const;
  // Appends one run at the end; null or empty text changes nothing. The run
  // gets the default font name, then each attribute given. Does not touch
  // the read-only state, the selection or the scroll position.
  PPx::OSErr AppendString(PPx::CFStringRef text, long* size, unsigned char* style,
                          PPx::RGBColor* colour);

  // Attributes of a range; engine failures raise PPx::OSError.
  void SetFontName(const unsigned char* name, unsigned long start, unsigned long end);
  void SetFontSize(long size, unsigned long start, unsigned long end);
  void SetFontStyle(unsigned char style, unsigned long start, unsigned long end);
  void SetFontColor(const PPx::RGBColor& colour, unsigned long start, unsigned long end);
  void SetOneTypeAttribute(TXNTypeAttributes* attribute, unsigned long start, unsigned long end);
  void SetOneTypeAttributeForSelection(TXNTypeAttributes* attribute);
  void SetOneControlTag(unsigned long tag, TXNControlData value);
  PPx::OSStatus SetCGContext(platform::gfx::Context* context);
  PPx::OSStatus SetFontMatching(unsigned char on);

  // Control data switches, applied by the event handler.
  PPx::OSStatus SetReadOnly(unsigned char on);
  PPx::OSStatus DisableDragAndDrop(unsigned char on);
  void SetTextActivation(unsigned char on);
  PPx::OSErr ClearAll();

  // Scrolling, in pixels. The arrow keys scroll through SetScrollBarPos,
  // which a variant may replace.
  void GetScrollBarPos(long& out);
  virtual void SetScrollBarPos(long offset);
  long GetMaxScrollBar();
  void UpdateScrollPosition();
  void RestoreScrollPosition();
  // What is appended next starts an item (a message, its sender and time
  // first): at the end the view starts with one.
  void MarkItemStart();
  long GetSavedScrollPosition() const { return saved_scroll_; }

  void RedrawFocusOutline();
  void YASTControlCalculateBounds(const PPx::QDRect* bounds);

  // Class-wide default font, a length-prefixed name.
  static void SetDefaultFontName(const unsigned char* name);
  static const unsigned char* GetDefaultFontName();
  // Back to "System font" and an uninitialised engine.
  static void ResetClassStateForTesting();
  static bool IsSystemInitialized();

  // Hooks and overrides.
  PPx::OSStatus DoControlBoundsChanged(PPx::SysCarbonEvent& event, PPx::ControlRef control,
                                       uint32_t change_attributes, const PPx::CGRect& old_bounds,
                                       const PPx::CGRect& new_bounds) override;
  void AdaptToSuperFrameSize(const PPx::CGRect& old_super_frame,
                             const PPx::CGRect& new_super_frame) override;
  // Default: eventNotHandledErr.
  virtual PPx::OSStatus HandleMosueClick(PPx::EventRef event);
  // point: window (port) coordinates. Default: eventNotHandledErr.
  virtual PPx::OSStatus HandleSetCursor(PPx::QDPoint& point);
  virtual void FinishCreateSelf() {}
  virtual PPx::OSStatus DoControlContextualMenuClick(PPx::EventRef event, PPx::ControlRef control,
                                                     const PPx::CGPoint& point);

  // One engine control; the event handler applies control data with it.
  static PPx::OSStatus SetEngineControl(component_common::TxnObject& engine, uint32_t tag,
                                        TXNControlData value);
  // The engine handles a press (and the drags and release after it).
  void EngineClick(const platform::ui::MouseEvent& e);

  // The file-transfer and notes views answer a few events differently:
  // focus changes leave the activation alone, there are no click and cursor
  // hooks, Command-C copies and Command-A selects all (handled, even with
  // nothing selected), and "Select All" is never disabled.
  enum class Variant { kChannelView, kPlayerTextView };
  Variant GetVariant() const { return variant_; }

  // What tests and subclasses look at.
  YASTControlState* GetState() const { return state_.get(); }
  platform::ui::StyledTextView* GetTextView() const;
  const platform::ui::Menu& GetContextMenu() const { return *menu_; }

  // View tree: events go to this view, not the text object under it.
  platform::ui::View* HitTest(platform::gfx::Point point) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  bool ScrollWheel(const platform::ui::ScrollEvent& e) override;
  std::optional<platform::ui::Cursor> CursorAt(platform::gfx::Point point) override;

 private:
  friend PPx::OSStatus YASTControlCarbonEventHandler(PPx::EventHandlerCallRef, PPx::EventRef,
                                                     void*);
  YASTControlState& RequireState() const;
  void ReleaseState();
  void ApplyEngineFrame();

  platform::ui::View* scroll_bar_ = nullptr;  // the text object scrolls itself
  long saved_scroll_ = MAX_SCROLLPOSITION;
  std::unique_ptr<YASTControlState> state_;
  std::unique_ptr<platform::ui::Menu> menu_;
  std::unique_ptr<component_common::TxnObject> engine_;
  bool mouse_in_engine_ = false;  // the engine took the press
  Variant variant_ = Variant::kChannelView;

 protected:
  // Subclasses that are the file-transfer or notes view say so at once.
  void SetVariant(Variant variant) { variant_ = variant; }
};
