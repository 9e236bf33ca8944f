// The control bar's sliders. progressSliderCell paints the bar and the
// knob from the images of an attribute dictionary (keys below): an empty
// bar of three parts, the played part over it up to the knob, a
// background behind, all clipped to a rounded rectangle; without
// AVBarTrackingSupport the slider neither tracks the mouse nor draws a
// knob, and an end cap marks the end of the played part. A cell that lacks
// any of the seven bar images draws no bar. AVSlider holds the value and
// tells a listener when a drag starts and ends; AVToolTipSlider also sends
// the listener the screen point for a time tool tip while the mouse moves
// over its bar. Painting happens on the main thread only. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/path.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_image.h"

extern "C" {
QVX_EXPORT extern const char* const AVBarTrackingSupport;
QVX_EXPORT extern const char* const AVBarHeight;
QVX_EXPORT extern const char* const AVBackgroundImage;
QVX_EXPORT extern const char* const AVLeftNormalImage;
QVX_EXPORT extern const char* const AVMiddleNormalImage;
QVX_EXPORT extern const char* const AVRightNormalImage;
QVX_EXPORT extern const char* const AVDoneLeftImage;
QVX_EXPORT extern const char* const AVDoneMiddleImage;
QVX_EXPORT extern const char* const AVDoneRightImage;
QVX_EXPORT extern const char* const AVKnobNormalImage;
QVX_EXPORT extern const char* const AVKnobPressedImage;
}

// Posted by the cell (as object) when a drag starts and when the mouse
// goes up.
inline constexpr char kNotifySliderCellDidStartEditing[] = "NotifySliderCellDidStartEditing(@(JKFSLJDFL()*)(*)ER";
inline constexpr char kNotifySliderCellDidEndEditing[] = "NotifySliderCellDidEndEditing1(@(JKFSLJDFL()*)(*)ER";

class AVSlider;

// Values: bool (tracking support), int (bar height), ViewImage::Ptr.
using AVCellAttributeMap = std::map<std::string, std::any>;

class QVX_EXPORT progressSliderCell {
 public:
  progressSliderCell() = default;
  void setControlView(AVSlider* slider) { myControlView = slider; }
  AVSlider* controlView() const { return myControlView; }

  void setAVCellAttributes(const AVCellAttributeMap& attributes) { myCellAttributes = attributes; }
  void setAVCellAttribute_value(const std::string& key, std::any value);
  const AVCellAttributeMap& AVCellAttributes() const { return myCellAttributes; }
  bool supportTracking() const;
  // AVBarHeight, 10 when absent.
  int barHeight() const;

  // False without tracking support (the mouse is not tracked).
  bool trackMouse_inRect_ofView_untilMouseUp(bool until_mouse_up);
  void stopTracking_mouseIsUp(bool mouse_is_up);

  void drawKnob(platform::gfx::Context& ctx, const platform::gfx::Rect& knob);
  void drawBarInside_flipped(platform::gfx::Context& ctx, const platform::gfx::Rect& bar, bool flipped);
  platform::gfx::Path createClipPath(const platform::gfx::Rect& rect) const;
  // A new cell without attributes.
  std::unique_ptr<progressSliderCell> copyWithZone() const { return std::make_unique<progressSliderCell>(); }
  platform::ui::ViewImage::Ptr snapshotImage() const { return nullptr; }
  void sendActionToTarget();
  void setTrackRect(const platform::gfx::Rect& rect) { myTrackRect = rect; }
  const platform::gfx::Rect& trackRect() const { return myTrackRect; }

 private:
  platform::ui::ViewImage::Ptr Image(const char* key) const;
  AVCellAttributeMap myCellAttributes;
  AVSlider* myControlView = nullptr;
  platform::gfx::Rect myTrackRect;
};

class QVX_EXPORT AVSlider : public platform::ui::Control {
 public:
  using Selector = std::function<void(AVSlider*)>;
  // Knob side; the knob's centre runs over the track less one knob.
  static constexpr double kKnobSide = 15;

  explicit AVSlider(const platform::gfx::Rect& frame);
  ~AVSlider() override;

  progressSliderCell* cell() const { return myCell.get(); }
  // A cell of its own instead (null restores a new one).
  void setCell(std::unique_ptr<progressSliderCell> cell);

  double doubleValue() const { return myValue; }
  void setDoubleValue(double v);
  double minValue() const { return myMin; }
  double maxValue() const { return myMax; }
  void setMinValue(double v) { myMin = v; SetNeedsDisplay(); }
  void setMaxValue(double v) { myMax = v; SetNeedsDisplay(); }
  bool isContinuous() const { return myContinuous; }
  void setContinuous(bool c) { myContinuous = c; }
  bool isVertical() const { return bounds().height() > bounds().width(); }

  void setAVCellAttributes(const AVCellAttributeMap& attributes);
  void setAVCellAttribute_value(const std::string& key, std::any value);
  const AVCellAttributeMap& AVCellAttributes() const { return myCell->AVCellAttributes(); }
  void reDraw() { SetNeedsDisplay(); }

  // The listener's selectors get the slider; neither is owned.
  void setTracketListener_trackingStart_trackingEnd(void* listener, Selector start, Selector end);
  bool isTracking() const { return myInTracking; }
  // The cell is being dragged.
  bool cellTracking() const { return myCellTracking; }

  // The bar's rectangle: the bounds.
  virtual platform::gfx::Rect barRect() const { return bounds(); }
  // The knob for the current value within the bar.
  platform::gfx::Rect knobRect() const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override;
  void* listener() const { return myListener; }

 private:
  void sliderCellDidStartEditing();
  void sliderCellDidEndEditing();
  void TrackTo(const platform::ui::MouseEvent& e);

  std::unique_ptr<progressSliderCell> myCell;
  double myValue = 0, myMin = 0, myMax = 1;
  bool myContinuous = true;
  bool myInTracking = false;
  bool myCellTracking = false;
  void* myListener = nullptr;
  Selector mySelStart, mySelEnd;
  platform::ScopedObserver myStartObserver, myEndObserver;
};

class QVX_EXPORT AVToolTipSlider : public AVSlider {
 public:
  using ToolTipSelector = std::function<void(AVToolTipSlider*, platform::gfx::Point screen_point)>;
  using AVSlider::AVSlider;
  ~AVToolTipSlider() override;

  void setTracketListener_trackingStart_trackingEnd_trackingShowToolTip(void* listener, Selector start,
                                                                       Selector end, ToolTipSelector tip);
  platform::gfx::Rect _getCellTrackRect() const;
  platform::gfx::Rect getCellVisibleRect() const;
  bool _checkMouseInsideRect() const;
  platform::gfx::Rect barRect() const override { return _getCellTrackRect(); }
  int mouseTrackArea() const { return myMouseTrackArea; }

  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent&) override {}
  void updateTrackingAreas();

 protected:
  void WindowChanged() override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  void _showQTTimeTip();
  int myMouseTrackArea = 0;
  ToolTipSelector mySelShowToolTip;
};
