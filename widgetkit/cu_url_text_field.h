// CUURLTextField shows its text as a link: blue, underlined while the
// pointer is over it in the active window, with a pointing hand, opening
// its URL (http and https only) when clicked. CVelloranTextField frames a
// read-only inner field with an inset on a light background and border.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_attributes.h"
#include "widgetkit/timer_proxy.h"

class QVX_EXPORT CUURLTextField : public platform::ui::TextField {
 public:
  explicit CUURLTextField(const platform::gfx::Rect& frame);
  void setHyperlinkWithTextField(const std::string& url);
  // The text's attributes made a link's (blue over the whole text); the URL
  // becomes the field's.
  platform::ui::TextAttributes hyperlinkFromString_withURL(const platform::ui::TextAttributes& attributes,
                                                          const std::string& url);
  // One attribute set over the whole text (the underline is the one used).
  void changeAttribute_value(bool platform::ui::TextAttributes::*attribute, bool value);
  const std::optional<std::string>& url() const { return url_; }
  bool underlined() const { return link_.underline; }
  // Underlines the text while it should be, and only then.
  void _onCheckMouseLocation();

  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  std::optional<platform::ui::Cursor> CursorAt(platform::gfx::Point p) override;

 protected:
  void DrawInterior(platform::gfx::Context& ctx, const platform::gfx::Rect& frame) override;
  void WindowChanged() override;

 private:
  bool PointerOverMe() const;
  std::unique_ptr<TimerProxy> proxy_;
  std::optional<std::string> url_;
  bool mouse_down_ = false;
  bool linked_ = false;
  platform::ui::TextAttributes link_;  // the link's look, over the whole text
  std::optional<platform::gfx::Point> pointer_;  // window coordinates, while seen
  int area_ = 0;
};

class QVX_EXPORT CVelloranTextField : public platform::ui::View {
 public:
  explicit CVelloranTextField(const platform::gfx::Rect& frame);
  platform::ui::Label* textInfo() const { return inner_; }
  int lineNumber() const { return line_number_; }
  void setLineNumber(int n) { line_number_ = n; }
  // Kept for the owner; the field itself reads neither.
  const std::map<std::string, std::string>& textDic() const { return text_dic_; }
  void setTextDic(const std::map<std::string, std::string>& d) { text_dic_ = d; }
  const std::map<std::string, double>& numberDic() const { return number_dic_; }
  void setNumberDic(const std::map<std::string, double>& d) { number_dic_ = d; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  platform::ui::Label* inner_ = nullptr;  // owned through the subview list
  int line_number_ = 0;
  std::map<std::string, std::string> text_dic_;
  std::map<std::string, double> number_dic_;
};
