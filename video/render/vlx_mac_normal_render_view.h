// The render view without a surface: the main thread draws the picture
// (RGB24 only, stretched over the view), then the overlay pictures, then
// the overlay texts, straight into the view tree's drawing. A lock guards
// the picture and the overlays, so the raw renderer may let go of the old
// sample as soon as renderFrame returns.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/view.h"
#include "platform/video/picture_converter.h"
#include "video/render/vlx_mac_render_view.h"

// This view's reading of a caller's rectangle, in fractions of a view of
// the given size, origin bottom-left: its edge bits read the other way
// from the surface views'. A rectangle in points in a view without a size
// is empty.
platform::gfx::Rect VlxNormalTranslateRenderRect(VlxRenderRect rect, platform::gfx::Size bounds);

struct VlxMacRenderPictureInfo {
  platform::gfx::Image picture;  // the caller's, copied
  VlxRenderRect rect;
};

struct VlxMacRenderTextInfo {
  std::string text;
  platform::ui::TextAttributes attributes;
  bool has_attributes = false;
  VlxRenderRect rect;
};

class VlxMacNormalRenderView : public platform::ui::View, public VlxMacRenderView {
 public:
  explicit VlxMacNormalRenderView(const platform::gfx::Rect& frame);
  ~VlxMacNormalRenderView() override;

  // -1, keeping the previous picture, for a null pointer, a colour space
  // other than RGB24, sides outside 1..8192 or a length short of the
  // picture's rows.
  int renderFrame_Length_Width_Height_ColorSpace(char* pixels, size_t length, int width, int height,
                                                 int colorSpace) override;
  int clearFrame() override;
  platform::gfx::Rect translateRenderRect(VlxRenderRect rect) override;
  int addPicture_withID_withRect(const platform::gfx::Image* picture, unsigned id,
                                 VlxRenderRect rect) override;
  int removePictureWithID(unsigned id) override;
  int addText_withAttributes_withID_withRect(const std::string* text,
                                             const platform::ui::TextAttributes* attributes,
                                             unsigned id, VlxRenderRect rect) override;
  int removeTextWithID(unsigned id) override;
  // -1 for null; no colour set: the view paints no background.
  int setRenderBackgroundColor(const platform::gfx::Color* color) override;
  int setAspectRadioMode(int mode) override;  // kept; this view always stretches
  int lockRender() override { return 0; }
  int unlockRender() override { return 0; }
  int reRender() override;
  void cleanUp() override {}

  // A redraw on the main thread, asked for from any thread.
  void refresh();
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;

  int aspect_ratio_mode() const { return arMode; }

 private:
  std::recursive_mutex m_lock;
  const char* frameData = nullptr;  // the raw renderer's sample memory
  size_t frameLen = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  std::map<unsigned, VlxMacRenderPictureInfo> pictureMap;
  std::map<unsigned, VlxMacRenderTextInfo> textMap;
  std::optional<platform::gfx::Color> backColor;
  int arMode = 0;
  platform::video::PictureConverter m_picture;  // the picture as drawn
  std::shared_ptr<VlxMacNormalRenderView*> m_alive;
};
