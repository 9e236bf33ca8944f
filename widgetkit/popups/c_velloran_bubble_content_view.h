// A bubble's content view: fills and outlines the description's border
// path and holds the client view, either the built-in one (laid out by
// itself) or the caller's, placed inside the client rectangle within the
// one-point border. Unflipped. Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/gfx/path.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/popups/c_velloran_bubble_description.h"

// A built-in client view lays itself out from the description.
class QVX_EXPORT VelloranBubbleLayoutView : public platform::ui::View {
 public:
  using View::View;
  virtual void reLayout() = 0;
};

class QVX_EXPORT CVelloranBubbleContentView : public platform::ui::View {
 public:
  explicit CVelloranBubbleContentView(CVelloranBubbleDescription::Ptr description);
  ~CVelloranBubbleContentView() override;
  bool IsFlipped() const override { return false; }

  const CVelloranBubbleDescription::Ptr& bubbleDescription() const { return description_; }
  void setBubbleDescription(CVelloranBubbleDescription::Ptr d) { description_ = std::move(d); }
  const platform::gfx::Path& borderPath() const { return border_path_; }
  platform::ui::View* clientView() const { return client_; }

  // Takes the view (none: no client view), drops the old one, lays out.
  void replaceClientView(std::unique_ptr<platform::ui::View> view);
  void setInternalClientView(std::unique_ptr<platform::ui::View> view) { replaceClientView(std::move(view)); }
  void setExternalClientView(std::unique_ptr<platform::ui::View> view) { replaceClientView(std::move(view)); }

  void caculateBorderPath();
  void reLayout();
  // Recomputes the outline, then redraws everything.
  void setNeedsDisplay(bool);
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

  // An image of rect's size holding the library's shadowed dialog ground in
  // nine parts: its 17-point corners, its edges stretched along the sides
  // and the description's fill in the middle; null without that picture.
  // The bubble's own drawing does not use it.
  platform::ui::ViewImage::Ptr constructBgImageInRect(const platform::gfx::Rect& rect) const;

 private:
  CVelloranBubbleDescription::Ptr description_;
  platform::gfx::Path border_path_;
  platform::ui::View* client_ = nullptr;  // a subview
};
