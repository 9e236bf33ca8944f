// The video plug-in's view inside the host's view: the current picture
// (three bytes per pixel, blue first, as the decoder writes them) scaled
// into its frame with a 2-point margin. A new picture size is announced to
// the window as event "ccwn"/"wnsc" with parameter "ccsz" (two floats).
// A scaled picture is converted straight to the device pixels it covers,
// sampled as drawing it without interpolation would, and drawn as a copy.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/kqppx/base_view.h"
#include "platform/gfx/affine_transform.h"
#include "platform/gfx/image.h"
#include "platform/gfx/native_image.h"

namespace platform::gfx {
class Context;
}

inline constexpr uint32_t kEventClassVideoWindow = PPx::FourCC("ccwn");
inline constexpr uint32_t kEventKindSizeChanged = PPx::FourCC("wnsc");
inline constexpr uint32_t kParamVideoSize = PPx::FourCC("ccsz");
inline constexpr uint32_t kTypeHISize = PPx::FourCC("hisz");

class CQVXVideoPlayView : public PPx::BaseView {
 public:
  CQVXVideoPlayView() = default;
  ~CQVXVideoPlayView() override;

  void Initialize(platform::ui::View* parent, const PPx::CGRect& frame, bool visible, bool enabled,
                  uint32_t features);
  void FinishInit();

  // The pixels stay the caller's, unchanged until the next call; length is
  // what they hold.
  int DisplayView(const unsigned char* pixels, uint32_t length, uint32_t width, uint32_t height);
  void SetUserName(const char* name, int length);
  bool IsAlterSize(uint32_t width, uint32_t height) const { return width != m_lastWidth || height != m_lastHeight; }

  // Draws the picture made at the last DisplayView.
  void DoControlDraw(platform::gfx::Context& context);
  // The picture as an image, or an empty one when the pixels do not hold
  // width x height x 3 bytes.
  platform::gfx::Image CreateImageFromRGBData() const;

  const std::string& UserName() const { return m_userName; }
  // The name as the tag shows it: cut in its middle (at whole characters,
  // with an ellipsis) to at most max_width in the tag's font.
  static std::string TagLabel(const std::string& name, double max_width);
  static constexpr double kTagFontSize = 11;
  uint32_t PictureWidth() const { return m_width; }
  uint32_t PictureHeight() const { return m_height; }

 private:
  static PPx::OSStatus DrawHandler(PPx::EventRef event, void* self);
  void DrawNameTag(platform::gfx::Context& context, const PPx::CGRect& local);
  // Draws the picture scaled beforehand to the device pixels of rect, for
  // a transform that only moves and scales onto whole device pixels; false
  // (nothing drawn) otherwise.
  bool DrawPrescaled(platform::gfx::Context& context, const PPx::CGRect& rect);
  // The picture column and row each device column and row of rect samples
  // when the picture is drawn there without interpolation.
  bool MeasureSamples(const platform::gfx::AffineTransform& transform, const PPx::CGRect& rect, int x0, int x1,
                      int y0, int y1);
  // The current pixels into m_picture as they are, or into m_scaled
  // through the samples measured.
  bool ConvertPicture();
  bool Prescale();

  const unsigned char* m_pixels = nullptr;
  uint32_t m_length = 0;
  uint32_t m_width = 0, m_height = 0;
  uint32_t m_lastWidth = 0, m_lastHeight = 0;
  std::string m_userName;
  PPx::EventHandlerRef m_drawHandler = 0;
  bool m_shown = false;  // the pixels hold the picture
  // The picture in native words, as it is.
  platform::gfx::NativeImage m_picture;
  bool m_pictureCurrent = false;
  // The picture scaled to the device pixels it covered when last drawn
  // with m_scaledTransform into m_scaledRect, while pictures keep the size
  // m_scaledFrom*: device row y (from the top) shows picture row m_rows[y];
  // each run puts count picture columns from `from` on (or, with count 0,
  // column `from` repeat times) at device column `to`.
  struct SampleRun {
    uint32_t to, from, count, repeat;
  };
  platform::gfx::NativeImage m_scaled;
  bool m_scaledCurrent = false;
  platform::gfx::AffineTransform m_scaledTransform;
  PPx::CGRect m_scaledRect;
  uint32_t m_scaledFromWidth = 0, m_scaledFromHeight = 0;
  std::vector<uint32_t> m_rows;
  std::vector<SampleRun> m_runs;
};
