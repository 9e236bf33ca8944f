// The text object of a TndMLTEView: the view tree's styled text view plus
// the engine switches the view's controls set (privileges, drag, font
// substitution, tabs, activation, focus, drawing context). It never takes
// the window's focus itself: the TndMLTEView over it does.
#pragma once

#include <cstdint>

#include "outside/kqppx/ppx_types.h"
#include "platform/gfx/context.h"
#include "platform/ui/styled_text_view.h"

namespace component_common {

class TxnObject : public platform::ui::StyledTextView {
 public:
  // Control tags the engine knows.
  static constexpr uint32_t kIOPrivileges = PPx::FourCC("iopv");
  static constexpr uint32_t kDrag = PPx::FourCC("drag");
  static constexpr uint32_t kFontSubstitution = PPx::FourCC("fSub");
  static constexpr uint32_t kTabSettings = PPx::FourCC("tabs");
  static constexpr uint32_t kMargins = PPx::FourCC("marg");
  static constexpr uint32_t kDrawingContext = 0x7FFF;

  bool AcceptsFirstResponder() const override { return false; }

  // Engine state.
  bool engine_focused = false;
  bool engine_active = false;
  bool drag_off = false;
  bool font_substitution = false;
  int16_t tab_width = 0;
  int16_t tab_type = 0;
  platform::gfx::Context* drawing_context = nullptr;  // borrowed, never drawn into after the view goes
};

}  // namespace component_common
