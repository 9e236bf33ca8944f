// A floating dark panel drawn from pictures: a 20-point title strip with a
// centred white title and a close button at its left, over a body built
// from corner and fill pieces. Dragging anywhere on the background moves
// the panel. The close button asks the delegate (or, without one, the
// panel itself) whether to close; nobody answering closes. Geometry is the
// content view's, y up. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/font.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"

// What may stop a window from closing; true unless overridden.
class QVX_EXPORT HUDWindowDelegate {
 public:
  virtual ~HUDWindowDelegate() = default;
  virtual bool windowShouldClose(const void* sender) {
    (void)sender;
    return true;
  }
};

// The background: its picture, and a drag on it moves the window.
class QVX_EXPORT CHUDImageView : public platform::ui::View {
 public:
  explicit CHUDImageView(const platform::gfx::Rect& frame);
  void setImage(platform::ui::ViewImage::Ptr image);
  const platform::ui::ViewImage::Ptr& image() const { return image_; }
  bool mouseDownCanMoveWindow() const { return true; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;

 private:
  platform::ui::ViewImage::Ptr image_;
  platform::gfx::Point start_;
};

// The title: centred, or from 15 points in when wider than all but 15 of
// its frame, clear of the close button.
class QVX_EXPORT CHUDTextFieldCell {
 public:
  // Where the text goes in frame f and whether it is centred there.
  struct Placement {
    platform::gfx::Rect rect;
    bool centred = true;
  };
  static Placement PlaceText(const std::string& text, const platform::gfx::Font& font, const platform::gfx::Rect& f);
  static void drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const std::string& text,
                                           const platform::gfx::Font& font, const platform::gfx::Rect& f,
                                           const platform::ui::View& view);
};

class QVX_EXPORT CHUDTitleField : public platform::ui::View {
 public:
  using View::View;
  const std::string& stringValue() const { return text_; }
  void setStringValue(const std::string& text);
  const platform::gfx::Font& font() const { return font_; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::string text_;
  platform::gfx::Font font_ = platform::gfx::UserInterfaceFont(12);
};

// A close button for a window it is given (borrowed): a press asks that
// window's delegate, or the window itself, before closing it.
class QVX_EXPORT CHUDCloseButton : public platform::ui::Button {
 public:
  // What it closes: asked first, then closed.
  struct Target {
    HUDWindowDelegate* delegate = nullptr;  // null: the window itself answers
    std::function<void()> close;
  };
  explicit CHUDCloseButton(const platform::gfx::Rect& frame) : Button(frame) {}
  void setWindowPoint(Target target) { target_ = std::move(target); }
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  void setButtonImage(platform::ui::ViewImage::Ptr image) { image_ = std::move(image); }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  Target target_;
  platform::ui::ViewImage::Ptr image_;
};

class QVX_EXPORT HUDWindow : public HUDWindowDelegate {
 public:
  HUDWindow(const platform::gfx::Rect& rect, const std::string& title);
  ~HUDWindow() override;

  platform::ui::Window& window() { return *window_; }
  void setTitle(const std::string& title) { title_->setStringValue(title); }
  CHUDTitleField* titleField() const { return title_; }
  CHUDCloseButton* closeButton() const { return button_; }
  CHUDImageView* backgroundView() const { return background_; }
  HUDWindowDelegate* delegate() const { return delegate_; }
  void setDelegate(HUDWindowDelegate* delegate) { delegate_ = delegate; }  // borrowed

  // The background picture for a size, and its eight pieces drawn into a
  // context (y up) as the picture is.
  static platform::ui::ViewImage::Ptr combineImage(const platform::gfx::Rect& r);
  static void DrawBackground(platform::gfx::Context& ctx, platform::gfx::Size size);
  void closeWindow(const void* sender);
  void close();
  // The frame's size (points cut to whole ones) lays the panel out again.
  void setFrame_display(const platform::gfx::Rect& frame_y_up, bool display);

 private:
  void Layout(double w, double h);
  std::unique_ptr<platform::ui::Window> window_;
  CHUDTitleField* title_ = nullptr;  // owned through the content view
  CHUDCloseButton* button_ = nullptr;
  CHUDImageView* background_ = nullptr;
  HUDWindowDelegate* delegate_ = nullptr;
};
