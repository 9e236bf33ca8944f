// The messages every render view answers, and the overlay records passed
// to them. A render view is a platform::ui::View that also implements
// VlxMacRenderView; the renderer adds it to the caller's host view and
// talks to it only through this interface. Each view guards its own state:
// renderFrame may come on any thread, the rest on the thread that owns the
// view tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"
#include "platform/ui/text_attributes.h"

// 1 = the OpenGL parent view; any other value = the plain view.
typedef int VlxMacRenderType;
enum : int { VlxMacRenderTypeOpenGL = 1 };

// Colour-space codes of renderFrame.
enum : int { VlxRenderColorSpaceRGB24 = 0, VlxRenderColorSpaceYUY2 = 1 };

// An overlay rectangle: fractions of the view when kVlxRenderRectFractions
// is set, view points otherwise; the edge bits say which edges the four
// values are measured from (each view says how it reads them).
struct VlxRenderRect {
  uint32_t flags;
  float left;
  float top;
  float right;
  float bottom;
};
constexpr uint32_t kVlxRenderRectFromLeft = 0x01;
constexpr uint32_t kVlxRenderRectFromRight = 0x02;
constexpr uint32_t kVlxRenderRectFromTop = 0x04;
constexpr uint32_t kVlxRenderRectFromBottom = 0x08;
constexpr uint32_t kVlxRenderRectFractions = 0x10;

// An overlay picture; the caller owns both the record and the picture.
struct MMD_BMP_RENDER_STRUCT {
  const platform::gfx::Image* picture;
  VlxRenderRect rect;
};

// An overlay text: UTF-8 bytes, not terminated; the views use the
// attributes' colour. Always placed in fractions of the view.
struct MMD_TEXT_RENDER_STRUCT {
  const char* text;
  int length;
  const platform::ui::TextAttributes* attributes;
  float left;
  float top;
  float right;
  float bottom;
};

class VlxMacRenderView {
 public:
  virtual ~VlxMacRenderView() = default;

  // 0 accepted, -1 refused.
  virtual int renderFrame_Length_Width_Height_ColorSpace(char* pixels, size_t length, int width,
                                                         int height, int colorSpace) = 0;
  // Forgets the picture and redraws the background; 0.
  virtual int clearFrame() = 0;
  // In fractions of the view, origin bottom-left.
  virtual platform::gfx::Rect translateRenderRect(VlxRenderRect rect) = 0;
  // 0, or -1 for a null picture.
  virtual int addPicture_withID_withRect(const platform::gfx::Image* picture, unsigned id,
                                         VlxRenderRect rect) = 0;
  virtual int removePictureWithID(unsigned id) = 0;
  // 0, or -1 for a null or empty text.
  virtual int addText_withAttributes_withID_withRect(const std::string* text,
                                                     const platform::ui::TextAttributes* attributes,
                                                     unsigned id, VlxRenderRect rect) = 0;
  virtual int removeTextWithID(unsigned id) = 0;
  // 0, -1 for null.
  virtual int setRenderBackgroundColor(const platform::gfx::Color* color) = 0;
  // 1 keeps the picture's aspect ratio, 0 stretches it.
  virtual int setAspectRadioMode(int mode) = 0;
  virtual int lockRender() = 0;
  virtual int unlockRender() = 0;
  virtual int reRender() = 0;  // asks for a redraw
  // Before the view leaves its host.
  virtual void cleanUp() = 0;
};

namespace platform::ui {
class View;
}

// A render view the OpenGL parent view draws through (the windowed or the
// full-screen one): what the parent asks of it besides the messages above.
class VlxDrawingView : public VlxMacRenderView {
 public:
  virtual platform::ui::View& view() = 0;
  virtual void setHidden(bool hidden) = 0;
  // The current picture as RGB, R first, rows padded to four bytes.
  virtual void fetchRGBDataFromContent(void* buffer, int w, int h) = 0;
  virtual void recoverBackGroundWithNormalDraw() = 0;
  virtual void pauseMultiThreadDrawing(bool pause) = 0;
};
