// A borderless child window that shows a caller's view in a bubble
// hanging from an anchor point on the screen (y up): a soft shadow frame
// with a notch in its top edge 45 points from the right end, a white body
// and a small close button in the top-right corner that shows its hover
// picture under the pointer and, clicked, runs the caller's routine and
// closes the window. A close picture that is missing leaves an empty one
// in its slot. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"

class QVX_EXPORT RovantaBubbleView : public platform::ui::View {
 public:
  // The close button: image 0 at rest, 1 under the pointer, 2 pressed.
  class CloseButton : public platform::ui::Button {
   public:
    explicit CloseButton(const platform::gfx::Rect& frame) : Button(frame) {}
    void setShown(int index) {
      shown_ = index;
      SetNeedsDisplay();
    }
    int shown() const { return shown_; }
    std::array<platform::ui::ViewImage::Ptr, 3>* images = nullptr;  // the bubble's
    void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

   private:
    int shown_ = 0;
  };

  RovantaBubbleView(std::unique_ptr<platform::ui::View> content, platform::gfx::Point anchor,
                    std::function<void()> close_callback);
  ~RovantaBubbleView() override;

  platform::ui::View* contentView() const { return content_; }
  CloseButton* closeButton() const { return close_; }
  const std::array<platform::ui::ViewImage::Ptr, 3>& closeButtonImages() const { return close_images_; }
  const std::function<void()>& closeCallback() const { return close_callback_; }
  void setCloseCallback(std::function<void()> cb) { close_callback_ = std::move(cb); }

  void onCloseBubble();
  platform::ui::ViewImage::Ptr shadowImageInRect(const platform::gfx::Rect& rect);
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  // Runs when the button closes the bubble's window (the window's owner
  // closes it).
  std::function<void()> close_window;

 private:
  float anchor_width_ = 21, anchor_height_ = 10;
  int tracking_tag_ = 0;
  CloseButton* close_ = nullptr;  // owned through the subview list
  std::array<platform::ui::ViewImage::Ptr, 3> close_images_;
  platform::ui::View* content_ = nullptr;  // owned through the subview list
  std::function<void()> close_callback_;
  platform::ui::ViewImage::Ptr origin_image_;
};

class QVX_EXPORT RovantaBubbleWindow {
 public:
  // Shown at once as a child of parent (borrowed), above it.
  RovantaBubbleWindow(platform::ui::Window* parent, std::unique_ptr<platform::ui::View> content,
                      platform::gfx::Point anchor, std::function<void()> close_callback = {});
  ~RovantaBubbleWindow();
  platform::ui::Window& window() { return *window_; }
  RovantaBubbleView& bubbleView() { return *bubble_; }
  // y up on the screen.
  platform::gfx::Rect frame() const;
  void resetAnchorPoint(platform::gfx::Point anchor);
  void close();

 private:
  std::unique_ptr<platform::ui::Window> window_;
  RovantaBubbleView* bubble_ = nullptr;  // owned through the window's content view
};
