// The renderer a caller gets for a host view. It makes a render view
// covering the host, below the host's other subviews, and forwards
// pictures, overlays and settings to it. It copies no pixels: the view
// draws from the newest sample, which the renderer keeps referenced until
// the next one has been handed over. Lock order: the sample mutex, then
// the view's own drawing lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/gfx/rect.h"
#include "platform/ui/view.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_unknown.h"
#include "video/render/vlx_video_renderer.h"

// Makes the render view of a type, framed to frame; the result must also
// be a VlxMacRenderView. Null when no view can be made.
using VlxRenderViewMaker = std::unique_ptr<platform::ui::View> (*)(VlxMacRenderType type,
                                                                   const platform::gfx::Rect& frame);
// Replaces the maker of render views; null puts back the built-in one,
// which makes the OpenGL render parent view for type 1 and the plain view for
// others.
void SetVlxRenderViewMaker(VlxRenderViewMaker maker);

class CVlxMacVideoRawRenderer : public CYwUnknown, public IVlxVideoRenderer {
 public:
  CVlxMacVideoRawRenderer() = default;
  ~CVlxMacVideoRawRenderer() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t DeliverImage(IVlxVideoSample* sample) override;
  int32_t AddRenderPicture(unsigned id, MMD_BMP_RENDER_STRUCT* picture) override;
  int32_t RemovePicture(unsigned id) override;
  int32_t GetRenderPictureDesc(unsigned id, MMD_BMP_RENDER_STRUCT* out) override;
  int32_t SetBKColor(void* color) override;
  int32_t ClearStream() override;
  int32_t LockDraw() override;
  int32_t UnlockDraw() override;
  int32_t ReDraw() override;
  int32_t SetAspectRatioMode(VlxRendererAspectRatioMode mode) override;
  int32_t GetAspectRatioMode(VlxRendererAspectRatioMode* out) override;

  // 1 once the view is in the host, 0 when no view could be made.
  int Init(VlxMacRenderType type, platform::ui::View* hostView);
  // Takes the view out of the host and drops the held sample; safe twice.
  void Uninit();
  int32_t AddRenderText(unsigned id, MMD_TEXT_RENDER_STRUCT* text);
  int32_t RemoveText(unsigned id);

 private:
  platform::ui::View* m_pHostView = nullptr;
  std::unique_ptr<platform::ui::View> m_pRenderView;
  VlxMacRenderView* m_pRender = nullptr;  // m_pRenderView as a render view
  VlxMacRenderType m_RenderType = 0;
  std::atomic<uint16_t> m_bInited = 0;  // read by delivering threads
  VlxRendererAspectRatioMode m_AspectRatioMode = 0;
  IVlxVideoSample* m_pSample = nullptr;
  CVlxMutex m_SampleMutex;
};

// Always true: the OpenGL render views are the ones in use.
bool IsSupportOpenGL();

// 0 and a renderer holding one reference in *out; 0x80000003 for a null
// out; 0x80000001 when no render view could be made (*out untouched).
int32_t CreateVideoRenderer(void* hostView, IVlxVideoRenderer** out);
