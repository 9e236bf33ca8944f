// The picture sink a caller gets for a host view: pictures, overlays and
// display settings, all forwarded to a render view. Slot order is fixed.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/render/vlx_mac_render_view.h"

typedef int VlxRendererAspectRatioMode;

class IVlxVideoRenderer : public IVlxVideoDeliverer {
 public:
  virtual int32_t AddRenderPicture(unsigned id, MMD_BMP_RENDER_STRUCT* picture) = 0;
  virtual int32_t RemovePicture(unsigned id) = 0;
  virtual int32_t GetRenderPictureDesc(unsigned id, MMD_BMP_RENDER_STRUCT* out) = 0;
  virtual int32_t SetBKColor(void* color) = 0;  // a platform::gfx::Color*
  virtual int32_t ClearStream() = 0;
  virtual int32_t LockDraw() = 0;
  virtual int32_t UnlockDraw() = 0;
  virtual int32_t ReDraw() = 0;
  virtual int32_t SetAspectRatioMode(VlxRendererAspectRatioMode mode) = 0;
  virtual int32_t GetAspectRatioMode(VlxRendererAspectRatioMode* out) = 0;

 protected:
  ~IVlxVideoRenderer() = default;
};
