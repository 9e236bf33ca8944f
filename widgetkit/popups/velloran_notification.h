// Notifications: a message in a rounded box with a coloured strip on its
// left carrying the icon of its kind (information, warning, error,
// success) and, optionally, a small close button in the top-right corner.
// VelloranNotificationView draws it and sizes itself to its text from a
// vnv_config; VelloranNotificationMgr shows a view in an invisible bubble
// in the top-right corner of the main screen or at a point, optionally
// for a time, and closes it when the view's close button is pressed. The
// manager borrows its view, which must outlive it. Screen points are y up.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/size.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cu_divs_button.h"
#include "widgetkit/popups/c_velloran_bubble.h"
#include "widgetkit/popups/tnd_paragraph_style.h"

// "kVelloranNotificationCloseNotification", posted by a view whose close
// button is pressed, with the view as object.
extern "C" QVX_EXPORT const char* const kVelloranNotificationCloseNotification;

namespace widgetkit {
// The family of the library's house font (regular cut); a family that is
// not installed falls back as titles do.
QVX_EXPORT void SetHouseFontFamily(std::string family);
QVX_EXPORT const std::string& HouseFontFamily();
}  // namespace widgetkit

class QVX_EXPORT vnv_config {
 public:
  // Only bits 0-1 count: the strip's colour.
  explicit vnv_config(int style = 0);
  void makeCompactMessageArea();

  float imageBgWidth() const { return _imageBgWidth; }
  void setImageBgWidth(float v) { _imageBgWidth = v; }
  unsigned imageBgColor() const { return _imageBgColor; }
  void setImageBgColor(unsigned v) { _imageBgColor = v; }
  float messageLeftPadding() const { return _messageLeftPadding; }
  void setMessageLeftPadding(float v) { _messageLeftPadding = v; }
  float messageRightPadding() const { return _messageRightPadding; }
  void setMessageRightPadding(float v) { _messageRightPadding = v; }
  float messageTopPadding() const { return _messageTopPadding; }
  void setMessageTopPadding(float v) { _messageTopPadding = v; }
  float messageBottomPadding() const { return _messageBottomPadding; }
  void setMessageBottomPadding(float v) { _messageBottomPadding = v; }
  unsigned textBgColor() const { return _textBgColor; }
  void setTextBgColor(unsigned v) { _textBgColor = v; }
  float borderRadius() const { return _borderRadius; }
  void setBorderRadius(float v) { _borderRadius = v; }
  float borderWidth() const { return _borderWidth; }
  void setBorderWidth(float v) { _borderWidth = v; }
  unsigned borderColor() const { return _borderColor; }
  void setBorderColor(unsigned v) { _borderColor = v; }

 private:
  float _imageBgWidth = 48;
  unsigned _imageBgColor = 0x049FD9;
  float _messageLeftPadding = 16;
  float _messageRightPadding = 16;
  float _messageTopPadding = 16;
  float _messageBottomPadding = 16;
  unsigned _textBgColor = 0xFFFFFF;
  float _borderRadius = 2;
  float _borderWidth = 1;
  unsigned _borderColor = 0xD7D7D8;
};

class QVX_EXPORT VelloranNotificationView : public platform::ui::View {
 public:
  using Message = std::shared_ptr<widgetkit::TndAttributedTitle>;

  // Null for no or an empty string.
  static Message makeBrantelFontAttributtedStringFromString_fontName_size_color_lineHeight(
      const std::string* string, const std::string& fontName, float size, unsigned rgb, float lineHeight);
  // House font 12, 0x858688, line height 18.
  static Message defaultAttributtedStringFromString(const std::string* string);
  // The kind's icon from the library's pictures; null when missing.
  static platform::ui::ViewImage::Ptr imageWithStyle(int style);

  VelloranNotificationView(const platform::gfx::Rect& frame, int style, Message message);
  VelloranNotificationView(const platform::gfx::Rect& frame, int style, const std::string* message);
  explicit VelloranNotificationView(const platform::gfx::Rect& frame = {});
  ~VelloranNotificationView() override;
  bool IsFlipped() const override { return false; }

  platform::gfx::Size textSize() const;
  platform::gfx::Size imageSize() const;
  void updateUI();
  void shrinkWidthWhenPossible();
  void onClose();
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

  const Message& message() const { return _message; }
  void setMessage(Message message) { _message = std::move(message); }
  const std::shared_ptr<vnv_config>& config() const { return _config; }
  void setConfig(std::shared_ptr<vnv_config> config) { _config = std::move(config); }
  const platform::ui::ViewImage::Ptr& image() const { return _image; }
  CUDivsButton* closeButton() const { return _closeButton; }

 private:
  Message _message;
  std::shared_ptr<vnv_config> _config;
  platform::ui::ViewImage::Ptr _image;
  CUDivsButton* _closeButton = nullptr;  // a subview
};

class QVX_EXPORT VelloranNotificationMgr {
 public:
  explicit VelloranNotificationMgr(VelloranNotificationView& view);
  ~VelloranNotificationMgr();
  VelloranNotificationMgr(const VelloranNotificationMgr&) = delete;
  VelloranNotificationMgr& operator=(const VelloranNotificationMgr&) = delete;

  void showNotification();
  void showNotificationAtPosition(platform::gfx::Point screen_point);
  void showNotificationAndAutoHideAfterDelay(double seconds);
  void closeNotification();
  // Keeps a shown notification where it is.
  void updateMessage(const std::string* message);
  platform::gfx::Point _caculatePosition() const;
  void onCloseNotification();

  CVelloranBubble& bubble() { return *_container; }
  VelloranNotificationView& view() { return *_view; }

 private:
  std::unique_ptr<CVelloranBubble> _container;
  VelloranNotificationView* _view;
  platform::ui::View* holder_ = nullptr;  // the bubble's client view, holding _view
  platform::ScopedObserver close_observer_;
};
