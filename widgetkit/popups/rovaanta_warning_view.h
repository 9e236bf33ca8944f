// An inline warning strip: a pale yellow (warning) or pale red (error)
// rectangle with a 16-point icon at its top left and a selectable text
// beside it. Setting the text makes the strip as high as the text plus 20
// (36 when empty), keeping its top edge where it was: in a container that
// grows upward the origin moves, in one that grows downward (mFilppe) it
// stays. Main thread only.
#pragma once

#include <string>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

class QVX_EXPORT RovaantaWarningView : public platform::ui::View {
 public:
  RovaantaWarningView();
  explicit RovaantaWarningView(const platform::gfx::Rect& frame);
  ~RovaantaWarningView() override;

  void setWarningText(const std::string& text);
  bool isError() const { return _isError; }
  void setIsError(bool error);
  bool mFilppe() const { return _mFilppe; }
  void setMFilppe(bool flipped) { _mFilppe = flipped; }
  void setFlipped(bool flipped) { _mFilppe = flipped; }
  bool IsFlipped() const override { return false; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;

  platform::ui::TextField* warningTextField() { return textField; }
  platform::ui::ImageView* warningImageView() { return imageView; }
  const std::string& iconName() const { return icon_name_; }
  platform::gfx::Color BackgroundColor() const;

 private:
  void initSelf();
  void SetIconNamed(const std::string& name);

  bool _isError = false;
  bool _mFilppe = false;
  platform::ui::TextField* textField = nullptr;
  platform::ui::ImageView* imageView = nullptr;
  std::string icon_name_;
};
