// The newer bar of tool buttons. A segment shows its icon centred in the
// upper band and a one-line title in the 18-point band below it, with
// icons for off (normal), on (open) and warning, each with pressed and
// hovered variants, per-state title colours, and a flashing mode that
// hands out two images in turn, one a redraw, on a half-second timer that
// also runs under modal panels and counts only while the window is
// visible. The bar keeps its segments sorted by priority, 63 wide at a
// 64-point pitch from x 1, and tells each whether it is first, last,
// middle or alone. The background pieces are chosen for clients: the
// segment draws none. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cu_button_base.h"

class QVX_EXPORT RovantaSegmentButton : public CUButtonBase {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  enum Position { kNone = 0, kFirst = 1, kLast = 2, kMiddle = 3, kOnly = 4 };

  // W x 48: W from the title's and the normal image's widths, 48 to 63;
  // missing open and enter images taken from the normal ones.
  static std::unique_ptr<RovantaSegmentButton> InitWithTitle_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
      const std::string& title, Image normal, Image normal_press, Image normal_enter, Image open, Image open_press,
      Image open_enter, Image warning);
  // 63 x 48, images as given.
  static std::unique_ptr<RovantaSegmentButton> InitFixWidthButtonWithTitle_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
      const std::string& title, Image normal, Image normal_press, Image normal_enter, Image open, Image open_press,
      Image open_enter, Image warning);
  static std::unique_ptr<RovantaSegmentButton> InitFixWidthButtonWithTitle2_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage_WarningPressImage_WarningEnterImage(
      const std::string& title, Image normal, Image normal_press, Image normal_enter, Image open, Image open_press,
      Image open_enter, Image warning, Image warning_press, Image warning_enter);
  static std::unique_ptr<RovantaSegmentButton> InitWithFrame_Title_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
      const platform::gfx::Rect& frame, const std::string& title, Image normal, Image normal_press,
      Image normal_enter, Image open, Image open_press, Image open_enter, Image warning);
  explicit RovantaSegmentButton(const platform::gfx::Rect& frame);
  ~RovantaSegmentButton() override;

  // Images: a setter keeps the new one (null allowed) and does not redraw.
  const Image& GetNormalImage() const { return normal_; }
  void SetNormalImage(Image i) { normal_ = std::move(i); }
  const Image& GetNormalEnterImage() const { return normal_enter_; }
  void SetNormalEnterImage(Image i) { normal_enter_ = std::move(i); }
  const Image& GetNormalPressImage() const { return normal_press_; }
  void SetNormalPressImage(Image i) { normal_press_ = std::move(i); }
  const Image& GetOpenImage() const { return open_; }
  void SetOpenImage(Image i) { open_ = std::move(i); }
  const Image& GetOpenPressImage() const { return open_press_; }
  void SetOpenPressImage(Image i) { open_press_ = std::move(i); }
  const Image& GetOpenEnterImage() const { return open_enter_; }
  void SetOpenEnterImage(Image i) { open_enter_ = std::move(i); }
  const Image& GetWarningImage() const { return warning_image_; }
  void SetWarningImage(Image i) { warning_image_ = std::move(i); }
  void SetWarningPressImage(Image i) { warning_press_ = std::move(i); }
  void SetWarningEnterImage(Image i) { warning_enter_ = std::move(i); }
  const Image& GetDisabledImage() const { return disabled_; }
  void SetDisabledImage(Image i) { disabled_ = std::move(i); }

  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& title);  // redraws when it changes

  // Plain values (no redraw).
  long GetTag() const { return tag_; }
  void SetTag(long tag) { tag_ = tag; }
  long GetPriority() const { return priority_; }
  void SetPriority(long p) { priority_ = p; }
  bool GetBeDrawBackground() const { return draw_background_; }
  void SetBeDrawBackground(bool on) { draw_background_ = on; }
  bool GetBePanelButton() const { return panel_button_; }
  void SetBePanelButton(bool on) { panel_button_ = on; }
  bool GetBeMuteSelf() const { return mute_self_; }
  void SetBeMuteSelf(bool on) { mute_self_ = on; }
  bool GetBePause() const { return pause_; }
  void SetBePause(bool on) { pause_ = on; }
  int GetExtraData() const { return extra_; }
  void SetExtraData(int v) { extra_ = v; }
  const std::optional<platform::gfx::Color>& normalColor() const { return normal_color_; }
  void setNormalColor(std::optional<platform::gfx::Color> c) { normal_color_ = c; }
  const std::optional<platform::gfx::Color>& pressColor() const { return press_color_; }
  void setPressColor(std::optional<platform::gfx::Color> c) { press_color_ = c; }

  // Normal is the button's state off; the state stays the button's own.
  bool GetBeNormal() const { return !state(); }
  void SetBeNormal(bool) {}
  void SetButtonState() { SetBeNormal(!GetBeNormal()); }

  bool GetBeWarning() const { return warning_; }
  // Yes flashes six ticks, no stops flashing.
  void SetBeWarning(bool on);
  void SetBeWarningNoFlash(bool on);

  int GetButtonPosition() const;

  // Flashing.
  void SetFlashImage(Image first, Image second);
  void StartFlash();
  void StartFlashWithCount(int count);
  void StopFlash();
  void OnTimer();
  void CleanUp();
  bool IsFlashing() const { return timer_.id() != 0; }
  int flash_count() const { return flash_count_; }
  int already_flashed() const { return already_flashed_; }

  // Selections. GetSegmentImage hands the next flash image out while
  // flashing.
  Image GetSegmentImage();
  platform::gfx::Color GetSegmentTitleColor() const;
  // The three background piece names; none without background or place.
  std::optional<std::array<std::string, 3>> GetBackgroundImageNames() const;
  // The three pieces into the outputs: all null without background, left
  // as they are at place 0.
  void GetBackgroundImage(Image* left, Image* center, Image* right) const;
  // The single background's name for the place; "" at place 0.
  std::string GetSingleBackgroundImageName() const;
  Image GetBackgroundImage() const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void DrawImageRect(platform::gfx::Context& ctx, const platform::gfx::Rect& r);
  void DrawTitleRect(platform::gfx::Context& ctx, const platform::gfx::Rect& r);

 private:
  bool Flashing() const { return IsFlashing() && flash1_ && flash2_; }
  bool Pressed() const { return IsHighlighted(); }

  Image normal_, normal_enter_, normal_press_, open_, open_press_, open_enter_, warning_image_, warning_press_,
      warning_enter_, disabled_;
  std::string title_;
  long tag_ = -1, priority_ = 0;
  bool warning_ = false;
  platform::ScopedTimer timer_;
  bool panel_button_ = false, mute_self_ = false, pause_ = false, draw_background_ = true;
  Image flash1_, flash2_;
  bool next_is_first_ = true;
  int flash_count_ = 0, already_flashed_ = 0;
  int extra_ = 0;
  std::optional<platform::gfx::Color> normal_color_, press_color_;
};

// The bar: it draws nothing itself; its segments are its subviews.
class QVX_EXPORT RovantaSegmentView : public platform::ui::View {
 public:
  using View::View;
  void AddSegment(std::unique_ptr<RovantaSegmentButton> segment);
  // Gives the segment back (null for none or not ours).
  std::unique_ptr<platform::ui::View> RemoveSegment(RovantaSegmentButton* segment);
  // Every segment with the tag.
  void RemoveSegmentWithTag(long tag);
  void RelayoutSegments();
  int GetCount() const { return int(subviews().size()); }
  int GetButtonPosition(const platform::ui::View* segment) const;
  void SelecteButton(RovantaSegmentButton* segment);
};

// The bar's order: -1 first before second (also when either is missing),
// 1 after, 0 the same (also for views without a priority).
QVX_EXPORT int RovantaCompareSubViews(const platform::ui::View* a, const platform::ui::View* b, void* context);
