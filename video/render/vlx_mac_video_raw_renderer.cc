/*
 * Hands video samples to the render view made in Init and forwards overlays and settings to that
 * same view. m_SampleMutex is held through a delivery, while m_bInited tells delivering threads
 * whether there is a view to use. CreateVideoRenderer builds and initialises the object; Uninit,
 * which the destructor also runs, first shuts deliveries out, then removes the view, then drops
 * the sample. Without a view, the forwarding calls return VLX_E_FAIL, whereas a delivery returns
 * 1.
 */
#include "video/render/vlx_mac_video_raw_renderer.h"

#include <string>

#include "platform/base/encoding.h"
#include "video/common/vlx_result.h"
#include "video/render/vlx_mac_normal_render_view.h"
#include "video/render/vlx_mac_opengl_render_view_parent.h"

namespace {

std::unique_ptr<platform::ui::View> MakeBuiltInView(VlxMacRenderType type,
                                                    const platform::gfx::Rect& frame) {
  if (type == VlxMacRenderTypeOpenGL) return VlxMacOpenGLRenderViewParent::Make(type, frame);
  return std::make_unique<VlxMacNormalRenderView>(frame);
}

VlxRenderViewMaker g_maker = &MakeBuiltInView;

}  // namespace

// Affects only later Init calls; a renderer that already has a view keeps it.
void SetVlxRenderViewMaker(VlxRenderViewMaker maker) { g_maker = maker ? maker : &MakeBuiltInView; }

CVlxMacVideoRawRenderer::~CVlxMacVideoRawRenderer() { Uninit(); }

int32_t CVlxMacVideoRawRenderer::QueryInterface(const _YWUUID& iid, void** out) {
  // Both ids are answered with the same base pointer. The cast selects the IVlxVideoRenderer part
  // of an object that has two bases.
  if (iid == VLXIID_IVlxVideoRenderer || iid == VLXIID_IVlxVideoDeliverer) {
    return GetInterface(static_cast<IVlxVideoRenderer*>(this), out);
  }
  return CYwUnknown::QueryInterface(iid, out);
}

int CVlxMacVideoRawRenderer::Init(VlxMacRenderType type, platform::ui::View* hostView) {
  m_RenderType = type;
  m_pHostView = hostView;
  platform::gfx::Rect frame = hostView ? hostView->frame() : platform::gfx::Rect();
  // The host's frame is placed in its own superview's coordinates; as a subview filling the host,
  // the render view must start at 0, 0.
  frame.origin = {0, 0};
  std::unique_ptr<platform::ui::View> view = g_maker(type, frame);
  auto* render = dynamic_cast<VlxMacRenderView*>(view.get());
  // Catches both a null view and one that is not a VlxMacRenderView; in the second case the local
  // unique_ptr destroys it.
  if (render == nullptr) return 0;
  m_pRenderView = std::move(view);
  m_pRender = render;
  m_pRenderView->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  // The host is given a bare pointer and m_pRenderView stays the owner, so Uninit must detach the
  // view before destroying it.
  if (hostView) hostView->AddSubviewBelowOthers(m_pRenderView.get());
  // Set last, so a delivering thread that reads 1 also finds m_pRender in place.
  m_bInited = 1;
  return 1;
}

void CVlxMacVideoRawRenderer::Uninit() {
  {
    // Under the sample mutex, so that no delivery is still inside the view
    // once it goes.
    CVlxMutexGuardT<CVlxMutex> guard(m_SampleMutex);
    m_bInited = 0;
  }
  if (m_pRenderView) {
    m_pRender->cleanUp();
    (void)m_pRenderView->RemoveFromSuperview();
    m_pRenderView.reset();
  }
  m_pRender = nullptr;
  m_pHostView = nullptr;
  // The sample goes after the view because the view draws straight from its pixels. On a second
  // call the pointers are already null and nothing is released twice.
  CVlxMutexGuardT<CVlxMutex> guard(m_SampleMutex);
  if (m_pSample) m_pSample->Release();
  m_pSample = nullptr;
}

int32_t CVlxMacVideoRawRenderer::DeliverImage(IVlxVideoSample* sample) {
  if (sample == nullptr) return VLX_E_INVALIDARG;
  unsigned char* data = nullptr;
  size_t length = 0;
  video_frame_struct_ format = {};
  sample->GetDataPointer(&data);
  sample->GetDataLength(&length);
  sample->GetVideoFormat(&format);
  if (data == nullptr || length == 0) return VLX_E_INVALIDARG;
  // A quick way out without the mutex. It decides nothing for good, as Uninit may still run before
  // the lock is taken; hence the second test below.
  if (!m_bInited) return 1;
  // From here each way out must either release this reference or hand it to m_pSample.
  sample->AddRef();
  CVlxMutexGuardT<CVlxMutex> guard(m_SampleMutex);
  if (!m_bInited) {  // torn down while this call waited
    sample->Release();
    return 1;
  }
  // Every type other than VlxYUY2 is passed on as RGB24.
  const int colorSpace = format.type == VlxYUY2 ? VlxRenderColorSpaceYUY2 : VlxRenderColorSpaceRGB24;
  // Sides above INT_MAX become negative here, which the view refuses.
  const int rv = m_pRender->renderFrame_Length_Width_Height_ColorSpace(
      reinterpret_cast<char*>(data), length, int(format.width), int(format.height), colorSpace);
  // Only now: the view has let go of the old picture inside renderFrame.
  if (m_pSample) m_pSample->Release();
  // Takes over the reference added above, also when the view returned -1. As that one was added
  // before the old one was released, delivering the same sample twice in a row cannot free it in
  // between.
  m_pSample = sample;
  return rv;
}

int32_t CVlxMacVideoRawRenderer::AddRenderPicture(unsigned id, MMD_BMP_RENDER_STRUCT* picture) {
  if (picture == nullptr) return 1;
  if (!m_pRender) return VLX_E_FAIL;
  // A null image inside the record is left for the view to refuse with -1; only a null record
  // gives 1.
  return m_pRender->addPicture_withID_withRect(picture->picture, id, picture->rect);
}

int32_t CVlxMacVideoRawRenderer::RemovePicture(unsigned id) {
  return m_pRender ? m_pRender->removePictureWithID(id) : VLX_E_FAIL;
}

int32_t CVlxMacVideoRawRenderer::GetRenderPictureDesc(unsigned, MMD_BMP_RENDER_STRUCT*) {
  return VLX_E_NOTIMPL;  // no picture descriptions are kept
}

int32_t CVlxMacVideoRawRenderer::SetBKColor(void* color) {
  if (!m_pRender) return VLX_E_FAIL;
  // The untyped pointer must really point to a platform::gfx::Color. Null is passed on and refused
  // by the view with -1.
  return m_pRender->setRenderBackgroundColor(static_cast<const platform::gfx::Color*>(color));
}

int32_t CVlxMacVideoRawRenderer::ClearStream() {
  if (!m_pRender) return VLX_E_FAIL;
  const int rv = m_pRender->clearFrame();
  CVlxMutexGuardT<CVlxMutex> guard(m_SampleMutex);
  if (m_pSample) m_pSample->Release();
  m_pSample = nullptr;
  return rv;
}

int32_t CVlxMacVideoRawRenderer::LockDraw() {
  return m_pRender ? m_pRender->lockRender() : VLX_E_FAIL;
}

int32_t CVlxMacVideoRawRenderer::UnlockDraw() {
  return m_pRender ? m_pRender->unlockRender() : VLX_E_FAIL;
}

int32_t CVlxMacVideoRawRenderer::ReDraw() { return m_pRender ? m_pRender->reRender() : VLX_E_FAIL; }

int32_t CVlxMacVideoRawRenderer::SetAspectRatioMode(VlxRendererAspectRatioMode mode) {
  // Stored before the view is checked, so GetAspectRatioMode reports the new mode even when this
  // call fails.
  m_AspectRatioMode = mode;
  if (!m_pRender) return VLX_E_FAIL;
  // Only mode 1 keeps the aspect ratio; any other value, such as 2, reaches the view as 0 and
  // stretches the picture.
  return m_pRender->setAspectRadioMode(mode == 1 ? 1 : 0);
}

int32_t CVlxMacVideoRawRenderer::GetAspectRatioMode(VlxRendererAspectRatioMode* out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  *out = m_AspectRatioMode;
  return VLX_S_OK;
}

int32_t CVlxMacVideoRawRenderer::AddRenderText(unsigned id, MMD_TEXT_RENDER_STRUCT* text) {
  if (text == nullptr) return 1;
  if (!m_pRender) return VLX_E_FAIL;
  // Bytes that are not UTF-8 make no string, as does a bad length; the
  // view refuses the missing string.
  std::string string;
  // Null text with length 0 counts as an empty string, while null text with length 5 or a negative
  // length counts as no string; the view answers -1 to both.
  const bool have_bytes = text->length >= 0 && (text->text != nullptr || text->length == 0);
  if (have_bytes && text->length > 0) string.assign(text->text, size_t(text->length));
  const bool valid = have_bytes && platform::text::IsValidUtf8(string);
  const VlxRenderRect rect = {kVlxRenderRectFractions, text->left, text->top, text->right,
                              text->bottom};
  return m_pRender->addText_withAttributes_withID_withRect(valid ? &string : nullptr,
                                                           text->attributes, id, rect);
}

int32_t CVlxMacVideoRawRenderer::RemoveText(unsigned id) {
  return m_pRender ? m_pRender->removeTextWithID(id) : VLX_E_FAIL;
}

bool IsSupportOpenGL() { return true; }

int32_t CreateVideoRenderer(void* hostView, IVlxVideoRenderer** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* renderer = new CVlxMacVideoRawRenderer();
  // This is the reference the caller receives; if Init fails it is given back instead.
  renderer->AddRef();
  if (!renderer->Init(IsSupportOpenGL() ? VlxMacRenderTypeOpenGL : 0,
                      static_cast<platform::ui::View*>(hostView))) {
    renderer->Release();
    return VLX_E_FAIL;
  }
  *out = renderer;
  return VLX_S_OK;
}
