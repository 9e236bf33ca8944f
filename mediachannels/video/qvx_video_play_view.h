// The video plug-in's view inside the host's view: a strip of the
// meeting's cameras, one tile each with the owner's name under it, the
// speaker's (the source playing) larger. The current picture (three bytes
// per pixel, blue first, as the decoder writes them) is drawn in the
// speaker's tile with its shape kept (bars of the tile's colour beside or
// above it); a camera that sent no picture for kStaleMs of play shows its
// name on a plain tile instead. A new picture size is announced to the
// window as event "ccwn"/"wnsc" with parameter "ccsz" (two floats).
// A scaled picture is converted straight to the device pixels it covers,
// sampled as drawing it without interpolation would, and drawn as a copy.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/kqppx/base_view.h"
#include "platform/gfx/affine_transform.h"
#include "platform/gfx/image.h"
#include "platform/gfx/native_image.h"
#include "platform/gfx/retained.h"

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

  // The cameras' owners, in the order of their tiles.
  void SetCameras(std::vector<std::string> names);
  // The play time; a picture older than kStaleMs (or shown later, before
  // a jump back) is no longer shown.
  void SetPlayTime(uint32_t ms);
  static constexpr uint32_t kStaleMs = 3000;
  // The picture last displayed (one a jump caught up to) would have been
  // shown at play time ms in straight play, before or after the play time
  // now: it goes stale kStaleMs after that.
  void SetPictureTime(uint32_t ms);
  // No picture until the next one (a blank frame's).
  void ClearPicture();
  // Whether the speaker's tile shows the picture now.
  bool ShowsPicture() const;

  // The strip in a view of size: a tile per name (label under each), the
  // one at big larger, the others in a row under it (a column beside it in
  // a wide view). Top-down coordinates from the view's top left.
  struct Strip {
    std::vector<PPx::CGRect> tiles;
    std::vector<PPx::CGRect> labels;
  };
  static Strip LayOutStrip(double width, double height, size_t count, size_t big);
  // The largest rectangle of the picture's shape inside tile, centred, on
  // whole pixels.
  static PPx::CGRect FitPicture(const PPx::CGRect& tile, uint32_t width, uint32_t height);
  static constexpr double kMargin = 4, kGap = 4, kLabelHeight = 16;

  const std::string& UserName() const { return m_userName; }
  // The name as the tag shows it: cut in its middle (at whole characters,
  // with an ellipsis) to at most max_width in the tag's font.
  static std::string TagLabel(const std::string& name, double max_width);
  static constexpr double kTagFontSize = 11;
  uint32_t PictureWidth() const { return m_width; }
  uint32_t PictureHeight() const { return m_height; }

 private:
  static PPx::OSStatus DrawHandler(PPx::EventRef event, void* self);
  // The tiles' names (the speaker's added when it is not among the
  // cameras) and which tile is the speaker's.
  std::vector<std::string> TileNames(size_t& big) const;
  // A top-down rectangle of the strip in the view's coordinates.
  PPx::CGRect InView(const PPx::CGRect& local, const PPx::CGRect& r) const;
  void DrawLabel(platform::gfx::Context& context, const PPx::CGRect& box, const std::string& name);
  // The name tag of the picture's owner in the line box under its tile: the
  // strip (left cap 4 x 20 from the box's top left, the middle as wide as
  // the name, at most the box's width - 8, the right cap 4 x 20 after it),
  // over the line and the 4 points under it, and the name on it, 4 points
  // in and 6 above the strip's foot.
  // NameTagRect lays the tag out (the strip, the label as cut, the
  // middle's width); DrawNameTag draws it.
  PPx::CGRect NameTagRect(const PPx::CGRect& box, const std::string& name, std::string& label, double& middle) const;
  void DrawNameTag(platform::gfx::Context& context, const PPx::CGRect& strip, const std::string& label, double middle);
  // Draws the picture scaled beforehand to the device pixels of rect, for
  // a transform that only moves and scales onto whole device pixels (not
  // scaled, into a bitmap, converted straight into its pixels); false
  // (nothing drawn) otherwise.
  bool DrawPrescaled(platform::gfx::Context& context, const PPx::CGRect& rect);
  // The picture column and row each device column and row of rect samples
  // when the picture is drawn there without interpolation.
  bool MeasureSamples(const platform::gfx::AffineTransform& transform, const PPx::CGRect& rect, int x0, int x1,
                      int y0, int y1);
  // The current pixels into m_picture as they are, or into m_scaled
  // through the samples measured.
  bool ConvertPicture();
  // The current pixels through the samples measured into rowWords words
  // a row, rows toStride bytes apart from base.
  bool Prescale(uint8_t* base, size_t toStride, uint32_t rowWords);

  // The tag's left, middle and right pieces from the plug-in's resources,
  // loaded at the first tag drawn (empty when missing).
  platform::gfx::RetainedImage m_tagImages[3];
  bool m_tagImagesLoaded = false;
  const unsigned char* m_pixels = nullptr;
  uint32_t m_length = 0;
  uint32_t m_width = 0, m_height = 0;
  uint32_t m_lastWidth = 0, m_lastHeight = 0;
  std::string m_userName;
  std::vector<std::string> m_cameras;
  uint32_t m_playTime = 0;
  uint32_t m_pictureTime = 0;  // play time the last picture goes stale from
  uint32_t m_shownAt = 0;      // play time it was displayed at
  bool m_fresh = false;        // as last drawn or checked
  // Where the last drawing put the picture (empty when it drew none), and
  // the picture size it fitted there.
  PPx::CGRect m_drawnPicture;
  uint32_t m_drawnWidth = 0, m_drawnHeight = 0;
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
  // Instead of the runs when they are short: the byte offset in a picture
  // row of what each device column shows.
  std::vector<uint32_t> m_columnBytes;
};
