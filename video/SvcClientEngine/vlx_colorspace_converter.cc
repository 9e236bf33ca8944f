#include "video/SvcClientEngine/vlx_colorspace_converter.h"

#include <cstring>
#include <new>

#include "outside/cadex/svc_codec_api.h"
#include "platform/base/bundle.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_codec_util.h"
#include "video/common/vlx_module.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxVideoColorspaceConverter";

bool IsRgb(int t) { return t == VlxRGB24 || t == VlxBGR24 || t == VlxRGB24Flip || t == VlxBGR24Flip; }
bool IsFlip(int t) { return t == VlxRGB24Flip || t == VlxBGR24Flip; }
bool IsPlanar(int t) { return t == VlxI420 || t == VlxYV12; }

size_t RgbRow(size_t w) { return ((24 * w + 31) / 8) & ~static_cast<size_t>(3); }
size_t Yuy2Row(size_t w) { return ((16 * w + 31) / 8) & ~static_cast<size_t>(3); }

// Bytes a w x h picture of the layout takes.
size_t LayoutSize(int t, size_t w, size_t h) {
  if (IsRgb(t)) return RgbRow(w) * h;
  if (t == VlxYUY2) return Yuy2Row(w) * h;
  return 5 * w * h / 4 + (w / 2) * (h / 2);
}

bool Passes(int t, int target) {
  return t == target || (t == VlxBGR24 && target == VlxBGR24Flip) || (t == VlxBGR24Flip && target == VlxBGR24) ||
         (t == VlxRGB24 && target == VlxRGB24Flip) || (t == VlxRGB24Flip && target == VlxRGB24);
}

const char* RoutineName(int target) {
  switch (target) {
    case VlxRGB24:
      return "convert2RGB24";
    case VlxI420:
      return "convert2I420";
    case VlxYUY2:
      return "convert2YUY2";
    case VlxBGR24:
      return "convert2BGR24";
    case VlxYV12:
      return "convert2YV12";
    case VlxRGB24Flip:
      return "convert2RGB24VFlip";
    default:
      return "convert2BGR24VFlip";
  }
}

const char* RgbName(int t) {
  switch (t) {
    case VlxRGB24:
      return "RGB24";
    case VlxRGB24Flip:
      return "RGB24Flip";
    case VlxBGR24:
      return "BGR24";
    default:
      return "BGR24Flip";
  }
}

VpPictureDesc Describe(int t, unsigned char* data, uint32_t w, uint32_t h) {
  VpPictureDesc d{};
  d.iConstant8 = 8;
  d.iWidth = static_cast<int32_t>(w);
  d.iHeight = static_cast<int32_t>(h);
  d.iColorFormat = t == VlxYV12 ? 24 : GetColorSpace(t);
  if (IsPlanar(t)) {
    const size_t wh = static_cast<size_t>(w) * h;
    d.pPlane[0] = data;
    d.pPlane[1] = data + wh;
    d.pPlane[2] = data + 5 * wh / 4;
    d.iStride[0] = static_cast<int32_t>(w);
    d.iStride[1] = d.iStride[2] = static_cast<int32_t>(w / 2);
  } else {
    const auto row = static_cast<int32_t>(t == VlxYUY2 ? Yuy2Row(w) : RgbRow(w));
    for (int i = 0; i < 3; ++i) {
      d.pPlane[i] = data;
      d.iStride[i] = row;
    }
  }
  return d;
}

// First and third byte of every pixel exchanged; rows bottom to top when
// reversed.
void Swap(const unsigned char* in, unsigned char* out, size_t w, size_t h, bool reversed) {
  const size_t row = RgbRow(w);
  for (size_t y = 0; y < h; ++y) {
    const unsigned char* s = in + y * row;
    unsigned char* d = out + (reversed ? h - 1 - y : y) * row;
    for (size_t x = 0; x < w; ++x) {
      d[3 * x] = s[3 * x + 2];
      d[3 * x + 1] = s[3 * x + 1];
      d[3 * x + 2] = s[3 * x];
    }
  }
}

}  // namespace

CVlxVideoColorspaceConverter::~CVlxVideoColorspaceConverter() { Uninit(); }

int32_t CVlxVideoColorspaceConverter::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (iid == VLXIID_IVlxVideoProvider) return GetInterface(static_cast<IVlxVideoProvider*>(this), out);
  if (iid == VLXIID_IVlxVideoDeliverer) return GetInterface(static_cast<IVlxVideoDeliverer*>(this), out);
  if (iid == VLXIID_IVlxVideoDeliverer_VA) return GetInterface(static_cast<IVlxVideoDeliverer_VA*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

bool CVlxVideoColorspaceConverter::Init(VlxVideoType target, IVlxVideoSampleAllocator* allocator) {
  if (allocator == nullptr) return false;
  if (target < 1 || target > 7) {
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::Init() invalid argument. unknown videotype " << target);
    return false;
  }
  char path[512] = {};
  GetCurrentModulePath(path, sizeof path);
  std::strncat(path, "cadexvp.bundle", sizeof path - 1 - std::strlen(path));
  m_hModule_VP = LoadBundle(path);
  if (m_hModule_VP == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_hModule_VP)");
    return false;
  }
  m_pfnCreateVpInterface = GetProcessAddress(m_hModule_VP, "CreateVpInterface");
  m_pfnDestroyVpInterface = GetProcessAddress(m_hModule_VP, "DestroyVpInterface");
  if (m_pfnCreateVpInterface == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pfnCreateVpInterface)");
    return false;
  }
  if (m_pfnDestroyVpInterface == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pfnDestroyVpInterface)");
    return false;
  }
  void* vp = nullptr;
  const int32_t rv = VlxEntryPoint<PFN_CreateVpInterface>(m_pfnCreateVpInterface)(&vp, kVpInterfaceVersion);
  m_pVp = static_cast<ICadexVp*>(vp);
  if (m_pVp == nullptr) {
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::Init() CreateVpInterface failed. errorcode = " << rv);
    return false;
  }
  m_Target = target;
  m_pAllocator = allocator;
  m_pAllocator->AddRef();
  return true;
}

void CVlxVideoColorspaceConverter::Uninit() {
  m_Target = 0;
  if (m_pAllocator != nullptr) m_pAllocator->Release();
  m_pAllocator = nullptr;
  if (m_pVp != nullptr) VlxEntryPoint<PFN_DestroyVpInterface>(m_pfnDestroyVpInterface)(m_pVp, kVpInterfaceVersion);
  m_pVp = nullptr;
  m_pfnCreateVpInterface = nullptr;
  m_pfnDestroyVpInterface = nullptr;
  if (m_hModule_VP != nullptr) FreeBundle(m_hModule_VP);
  m_hModule_VP = nullptr;
  m_Scratch.Free();
  ClearAll();
}

int32_t CVlxVideoColorspaceConverter::Process(VpPictureDesc& src, VpPictureDesc& dst) {
  return m_pVp->Process(1, &src, &dst);
}

int32_t CVlxVideoColorspaceConverter::Convert(int t, unsigned char* in, uint32_t w, uint32_t h, unsigned char* out,
                                              uint32_t w2, uint32_t h2) {
  const char* name = RoutineName(m_Target);
  const bool rgbTarget = IsRgb(m_Target);
  if (IsRgb(t) && rgbTarget) {
    Swap(in, out, w, h, IsFlip(t) != IsFlip(m_Target));
    return VLX_S_OK;
  }
  const bool twoSteps = (IsRgb(t) && m_Target == VlxYUY2) || (t == VlxYUY2 && rgbTarget);
  if (!twoSteps) {
    VpPictureDesc src = Describe(t, in, w, h);
    VpPictureDesc dst = Describe(m_Target, out, w2, h2);
    const int32_t r = Process(src, dst);
    if (r == 0) return VLX_S_OK;
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::" << name << " , colorspace process failed! ret = " << r
                                                     << ",type = " << t << ",width = " << w << ",height = " << h
                                                     << ",widthNew = " << w2 << ",heightNew = " << h2);
    return VLX_E_FAIL;
  }
  if (!m_Scratch.Reallocate(static_cast<size_t>(w) * h * 3 / 2)) return VLX_E_CREATE;
  auto* scratch = static_cast<unsigned char*>(m_Scratch.GetData());
  VpPictureDesc src = Describe(t, in, w, h);
  VpPictureDesc mid = Describe(VlxI420, scratch, w, h);
  int32_t r = Process(src, mid);
  if (r != 0) {
    if (rgbTarget) {
      VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::" << name << " , colorspace process (YUY2) failed(YUY2 -> I420)! ret = "
                                                       << r << ",width = " << w << ",height = " << h
                                                       << ",widthNew = " << w2 << ",heightNew = " << h2);
    } else {
      VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::convert2YUY2 , colorspace process (YUY2) failed("
                      << RgbName(t) << " -> I420)! ret = " << r << ",width = " << w << ",height = " << h
                      << ",widthNew = " << w2 << ",heightNew = " << h2);
    }
    return VLX_E_FAIL;
  }
  VpPictureDesc dst = Describe(m_Target, out, w2, h2);
  mid = Describe(VlxI420, scratch, w, h);
  r = Process(mid, dst);
  if (r != 0) {
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::" << name << " , colorspace process (YUY2) failed(I420 -> "
                                                     << (rgbTarget ? "RGB24" : "YUY2") << ")! ret = " << r
                                                     << ",width = " << w << ",height = " << h << ",widthNew = " << w2
                                                     << ",heightNew = " << h2);
    return VLX_E_FAIL;
  }
  return VLX_S_OK;
}

int32_t CVlxVideoColorspaceConverter::DeliverImage(IVlxVideoSample* in) {
  if (in == nullptr) return VLX_E_INVALIDARG;
  in->AddRef();
  struct Hold {
    IVlxVideoSample* s;
    ~Hold() { s->Release(); }
  } hold{in};
  if (!HasDeliverer()) return VLX_S_OK;
  video_frame_struct_ format{};
  in->GetVideoFormat(&format);
  const int t = format.type;
  const uint32_t w = format.width, h = format.height;
  if (Passes(t, m_Target)) {
    DoDeliverImage(in);
    return VLX_S_OK;
  }
  if ((t == VlxI420 || t == VlxYUY2 || t == VlxYV12) && ((w & 1) != 0 || (h & 1) != 0)) {
    VLX_ERROR_TRACE(
        "CVlxVideoColorspaceConverter::DeliverImage() invalid argument. the size of yuv data is not normally. "
        "format.width = "
        << w << ",format.height = " << h);
    return VLX_E_INVALIDARG;
  }
  uint32_t w2 = w, h2 = h;
  size_t size = 0;
  if (IsRgb(m_Target)) {
    size = RgbRow(w) * h;
  } else {
    w2 = w & ~1u;
    h2 = h & ~1u;
    size = m_Target == VlxYUY2 ? 2 * static_cast<size_t>(w2) * h2 : 3 * static_cast<size_t>(w2) * h2 / 2;
  }
  if (w2 == 0 || h2 == 0) return VLX_E_INVALIDARG;
  if (t < 1 || t > 7) return VLX_E_INVALIDARG;
  unsigned char* data = nullptr;
  size_t length = 0;
  in->GetDataPointer(&data);
  in->GetDataLength(&length);
  if (data == nullptr || length < LayoutSize(t, w, h)) {
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::DeliverImage() data shorter than its picture, length = "
                    << static_cast<unsigned long>(length) << ",type = " << t << ",width = " << w
                    << ",height = " << h);
    return VLX_E_INVALIDARG;
  }
  IVlxVideoSample* out = nullptr;
  if (m_pAllocator == nullptr || m_pAllocator->GetSample(size, &out) != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::DeliverImage(),Failed to GetSample on VideoSampleAllocator!");
    return VLX_E_CREATE;
  }
  video_frame_struct_ outFormat = format;
  outFormat.type = m_Target;
  outFormat.width = w2;
  outFormat.height = h2;
  out->SetVideoFormat(&outFormat);
  out->SetDataLength(size);
  unsigned char* dst = nullptr;
  out->GetDataPointer(&dst);
  if (Convert(t, data, w, h, dst, w2, h2) != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::DeliverImage(),convert2XXX!");
  } else {
    DoDeliverImage(out);
  }
  out->Release();
  return VLX_S_OK;
}

namespace {

IVlxVideoDeliverer_VA* QueryVA(IVlxVideoDeliverer* deliverer) {
  void* va = nullptr;
  if (deliverer->QueryInterface(VLXIID_IVlxVideoDeliverer_VA, &va) != VLX_S_OK) return nullptr;
  return static_cast<IVlxVideoDeliverer_VA*>(va);
}

struct MaskWalk {
  unsigned long mask = ~0ul;
  bool failed = false;
};

unsigned long AndMask(IVlxVideoDeliverer* deliverer, void* user) {
  auto* walk = static_cast<MaskWalk*>(user);
  IVlxVideoDeliverer_VA* va = QueryVA(deliverer);
  unsigned long mask = 0;
  if (va == nullptr || va->VAGetCurrentSupportedType(&mask) != VLX_S_OK) mask = 0;
  if (va != nullptr) va->Release();
  walk->mask &= mask;
  walk->failed = walk->mask == 0;
  return walk->failed ? 1 : 0;
}

struct VAWalk {
  const VAContent* content;
  int32_t result;
  const void* self;
};

unsigned long PassVA(IVlxVideoDeliverer* deliverer, void* user) {
  auto* walk = static_cast<VAWalk*>(user);
  IVlxVideoDeliverer_VA* va = QueryVA(deliverer);
  if (va == nullptr) return 0;
  const int32_t r = va->VADeliverImage(walk->content);
  va->Release();
  if (r != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxVideoColorspaceConverter::VADeliverImage, pVA->VADeliverImage failed,ret="
                    << r << ",this=" << walk->self);
    walk->result = r;
  }
  return 0;
}

}  // namespace

int32_t CVlxVideoColorspaceConverter::VAGetCurrentSupportedType(unsigned long* mask) {
  if (mask == nullptr) return VLX_E_INVALIDARG;
  MaskWalk walk;
  CDelivererMgr::EnumVideoDeliverer(&AndMask, &walk);
  if (walk.failed) return VLX_E_FAIL;
  *mask = walk.mask;
  return VLX_S_OK;
}

int32_t CVlxVideoColorspaceConverter::VADeliverImage(const VAContent* content) {
  VAWalk walk{content, VLX_S_OK, this};
  CDelivererMgr::EnumVideoDeliverer(&PassVA, &walk);
  return walk.result;
}

int32_t CVlxVideoColorspaceConverter::AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) return VLX_E_INVALIDARG;
  CDelivererMgr::AppendVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxVideoColorspaceConverter::RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) return VLX_E_INVALIDARG;
  CDelivererMgr::RemoveVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxVideoColorspaceConverter::EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) {
  if (callback == nullptr) return VLX_E_INVALIDARG;
  CDelivererMgr::EnumVideoDeliverer(callback, user);
  return VLX_S_OK;
}

int CreateVideoColorspaceConverter(VlxVideoType target, IVlxVideoSampleAllocator* allocator,
                                   IVlxVideoDeliverer** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* converter = new (std::nothrow) CVlxVideoColorspaceConverter();
  if (converter == nullptr) return VLX_E_CREATE;
  converter->AddRef();
  if (!converter->Init(target, allocator)) {
    converter->Release();
    return VLX_E_FAIL;
  }
  *out = static_cast<IVlxVideoDeliverer*>(converter);
  return VLX_S_OK;
}
