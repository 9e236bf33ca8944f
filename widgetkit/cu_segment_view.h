// A bar of big image buttons: each segment is 48 points high with an image
// above a one-line title; segments sit side by side at a stride of 63
// points, ordered by priority (lowest on the left). A segment draws a
// three-piece background picked by its place in the bar (alone, first,
// middle, last) and its state (normal, open, pressed, warning, flashing),
// so that neighbours join into one rounded bar with dividers. A warning
// flashes the background for six half-second ticks. Background pieces are
// the library's pictures, looked up by name; a missing one means no
// background. CUStringLayoutMgr measures text laid out in a box. Main
// thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view_image.h"

class CUSegmentView;

namespace widgetkit {
// The background piece names of a bar segment at a place in the bar (1
// first, 2 last, 3 middle, 4 alone): a family chosen by state (flashing:
// alert on odd ticks done, else normal; warning: alert; open; normal; each
// with "_press" while pressed), as left, centre and right pieces. None for
// place 0.
QVX_EXPORT std::optional<std::array<std::string, 3>> SegmentBackgroundPieceNames(int position, bool flashing,
                                                                                int flashed, bool warning, bool open,
                                                                                bool pressed);
}  // namespace widgetkit

class QVX_EXPORT CUSegmentButton : public platform::ui::Button {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  struct Images {
    Image normal, normal_press, normal_enter, open, open_press, open_enter, warning;
  };
  enum Position { kNone = 0, kFirst = 1, kLast = 2, kMiddle = 3, kAlone = 4 };

  // Sized to the title and the normal image (48 to 63 wide), with missing
  // open and enter images taken from the normal ones.
  static std::unique_ptr<CUSegmentButton> InitWithTitle(const std::string& title, Images images);
  // 63 x 48, images as given.
  static std::unique_ptr<CUSegmentButton> InitFixWidthButtonWithTitle(const std::string& title, Images images);
  CUSegmentButton(const platform::gfx::Rect& frame, const std::string& title, Images images);
  ~CUSegmentButton() override;

  const Images& images() const { return images_; }
  void SetDisabledImage(Image image) { disabled_ = std::move(image); }
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& title);
  long GetTag() const { return tag_; }
  void SetTag(long tag) { tag_ = tag; }
  long GetPriority() const { return priority_; }
  void SetPriority(long p) { priority_ = p; }
  int GetExtraData() const { return extra_; }
  void SetExtraData(int v) { extra_ = v; }
  bool GetBeDrawBackground() const { return draw_background_; }
  void SetBeDrawBackground(bool on) { draw_background_ = on; }
  bool GetBeTitleFontVariety() const { return font_variety_; }
  void SetBeTitleFontVariety(bool on) { font_variety_ = on; }
  bool GetBeNormal() const { return !state(); }
  void SetBeNormal(bool) {}  // the state stays the button's own
  bool GetBeWarning() const { return warning_; }
  void SetBeWarning(bool on);
  void SetBeWarningNoFlash(bool on);
  void SetFlashImage(Image first, Image second);
  void StartFlash() { StartFlashWithCount(-1); }
  void StartFlashWithCount(int n);
  void StopFlash();
  void OnTimer();
  void CleanUp();
  bool IsFlashing() const { return timer_.id() != 0; }
  int flash_count() const { return flash_count_; }
  int flashed() const { return flashed_; }

  int GetButtonPosition() const;
  // The picture names of the three background pieces now; none drawn when
  // empty.
  std::optional<std::array<std::string, 3>> BackgroundPieceNames() const;
  // The three pieces (all null when any is missing or none is drawn).
  std::array<Image, 3> GetBackgroundImage() const;
  Image GetSegmentImage();

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  void DrawBackgroundRect(platform::gfx::Context& ctx, const platform::gfx::Rect& r);
  void DrawImageRect(platform::gfx::Context& ctx);
  void DrawTitleRect(platform::gfx::Context& ctx);

  Images images_;
  Image disabled_;
  std::string title_;
  long tag_ = -1, priority_ = 0;
  bool warning_ = false;
  platform::ScopedTimer timer_;
  bool font_variety_ = false;
  bool draw_background_ = true;
  Image flash1_, flash2_;
  bool next_is_first_ = true;
  int flash_count_ = 0, flashed_ = 0;
  int extra_ = 0;
};

class QVX_EXPORT CUSegmentView : public platform::ui::View {
 public:
  using View::View;
  static constexpr double kStride = 63;
  void AddSegment(std::unique_ptr<CUSegmentButton> button);
  // Gives the segment back.
  std::unique_ptr<platform::ui::View> RemoveSegment(CUSegmentButton* button);
  void RemoveSegmentWithTag(long tag);
  void RelayoutSegments();
  int GetCount() const { return int(subviews().size()); }
  int GetButtonPosition(const CUSegmentButton* button) const;
  void SelecteButton(CUSegmentButton* button);
  // -1, 0, 1 as a sort compares; -1 for a missing view, 0 for a view that
  // has no priority.
  static int CompareSubViews(const platform::ui::View* a, const platform::ui::View* b);
};

class QVX_EXPORT CUStringLayoutMgr {
 public:
  // The room the text takes laid out in a box of width x height.
  static platform::gfx::Size GetStringHoldSizeInWidthAndHeight(const platform::ui::StyledText& text, int width,
                                                              int height);
  // The same for plain text in a font (12-point when none); zero for none.
  static platform::gfx::Size GetStringHoldSizeInWidthAndHeight(const std::string* text,
                                                              const platform::gfx::Font* font, int width, int height);
};
