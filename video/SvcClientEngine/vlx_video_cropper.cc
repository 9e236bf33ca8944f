/*
 * Cuts pictures to one centred rectangle along three routes that share VlxComputeCrop and the crop
 * base. DeliverImage takes a sample, crops it through the sample form of Crop and hands the result
 * to the deliverers. The raw form of Crop works on plain memory and returns a pointer instead of
 * delivering. VADeliverImage touches no pixels: it narrows the rectangle that goes with a shared
 * handle. The delivering routes release the samples and interfaces they obtained before they
 * return.
 */
#include "video/SvcClientEngine/vlx_video_cropper.h"

#include <cstring>
#include <new>

#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxVideoCropper";

bool IsRgb(int type) {
  return type == VlxRGB24 || type == VlxBGR24 || type == VlxRGB24Flip || type == VlxBGR24Flip;
}

// Has to be asked before CropSize, LayoutSize or CutInto, whose last branch treats whatever type
// is left as planar with quarter-size chroma.
bool IsSupported(int type) { return IsRgb(type) || type == VlxI420 || type == VlxYV12 || type == VlxYUY2; }

// Bytes a crop of c x e takes.
size_t CropSize(int type, size_t c, size_t e) {
  if (IsRgb(type)) return 3 * c * e;
  if (type == VlxYUY2) return 2 * c * e;
  return 3 * c * e / 2;
}

// Bytes the reads of a W x H picture reach: the planar layouts end with the
// second chroma plane at 5WH/4.
size_t LayoutSize(int type, size_t w, size_t h) {
  if (IsRgb(type)) return 3 * w * h;
  if (type == VlxYUY2) return 2 * w * h;
  return 5 * w * h / 4 + (w / 2) * (h / 2);
}

// Packs the rows: the source moves by its full row, the target by the bytes copied. memcpy needs
// separate memory, which holds because cuts that stay in the input buffer move the pointer instead
// of calling this.
void CopyRows(unsigned char* dst, const unsigned char* src, size_t rowBytes, size_t rows, size_t step) {
  for (size_t i = 0; i < rows; ++i) std::memcpy(dst + i * rowBytes, src + i * step, rowBytes);
}

// Writes the cut of p (W x H) into dst, CropSize bytes.
void CutInto(int type, const unsigned char* p, size_t W, size_t H, const VlxCropRect& r, unsigned char* dst) {
  const size_t c = r.c, e = r.e, x = r.x, y = r.y;
  if (IsRgb(type)) {
    CopyRows(dst, p + 3 * W * y + 3 * x, 3 * c, e, 3 * W);
  } else if (type == VlxYUY2) {
    CopyRows(dst, p + 2 * W * y + 2 * x, 2 * c, e, 2 * W);
  } else {
    CopyRows(dst, p + W * y + x, c, e, W);
    if (e / 2 >= 1) {
      // The chroma planes have half the width and height, so their offsets are half the luma ones,
      // and (H - e) / 2 / 2 is (H - e) / 4. For 640 x 480 cut to 640 x 360: 307200 + 320 * 30 =
      // 316800.
      const size_t chroma = W * H + (W / 2) * ((H - e) / 4) + (W - c) / 4;
      unsigned char* out = dst + c * e;
      CopyRows(out, p + chroma, c / 2, e / 2, W / 2);
      // The second plane lies W * H / 4 further on. Both are copied in stored order, so I420 and
      // YV12 need no separate cases.
      CopyRows(out + (c / 2) * (e / 2), p + chroma + W * H / 4, c / 2, e / 2, W / 2);
    }
  }
}

bool TooShort(int type, size_t length, size_t w, size_t h) {
  if (length >= LayoutSize(type, w, h)) return false;
  VLX_ERROR_TRACE("CVlxVideoCropper::Crop() data shorter than its picture, length = "
                  << static_cast<unsigned long>(length) << ", type = " << type << ", width = "
                  << static_cast<unsigned long>(w) << ", height = " << static_cast<unsigned long>(h));
  return true;
}

}  // namespace

// Doubles the base until it reaches the width, steps back once if it went past, then halves until
// the height fits too. 1000 x 500 with base 160 x 90 goes 160, 320, 640, 1280, back to 640 x 360,
// and lands at (180, 70).
bool VlxComputeCrop(unsigned long W, unsigned long H, unsigned long bw, unsigned long bh, VlxCropRect& crop) {
  if (bw == 0 || bh == 0 || W < bw || H < bh) return false;
  unsigned long c = bw, e = bh;
  while (c < W) {
    c *= 2;
    e *= 2;
  }
  if (c > W) {
    c /= 2;
    e /= 2;
  }
  // A loop, since a wide, low picture may need several steps: 1280 x 300 goes from 720 rows to 360
  // to 180. It ends at the base at the latest, because H is at least bh, and each halving undoes a
  // doubling without remainder.
  while (H < e) {
    c /= 2;
    e /= 2;
  }
  crop = {(W - c) / 2, (H - e) / 2, c, e};
  return true;
}

CVlxVideoCropper::CVlxVideoCropper(IVlxVideoSampleAllocator* allocator) : m_pAllocator(allocator) {
  if (m_pAllocator != nullptr) m_pAllocator->AddRef();
}

CVlxVideoCropper::~CVlxVideoCropper() {
  if (m_pAllocator != nullptr) m_pAllocator->Release();
  ClearAll();
}

int32_t CVlxVideoCropper::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  // Each cast picks the base-class part that belongs to the id. These parts have different
  // addresses, so the caller must turn the void pointer back into exactly the interface it asked
  // for.
  if (iid == VLXIID_IVlxVideoCropper) return GetInterface(static_cast<IVlxVideoCropper*>(this), out);
  if (iid == VLXIID_IVlxVideoDeliverer_VA) return GetInterface(static_cast<IVlxVideoDeliverer_VA*>(this), out);
  if (iid == VLXIID_IVlxVideoDeliverer) return GetInterface(static_cast<IVlxVideoDeliverer*>(this), out);
  if (iid == VLXIID_IVlxVideoProvider) return GetInterface(static_cast<IVlxVideoProvider*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

int32_t CVlxVideoCropper::SetCropBase(unsigned long width, unsigned long height) {
  // A zero base would never stop doubling.
  if (width == 0 || height == 0) return VLX_E_INVALIDARG;
  m_ulBaseWidth = width;
  m_ulBaseHeight = height;
  return VLX_S_OK;
}

// Gives back the input itself or a new sample from the allocator. On an error out is not written.
// The pixel type matters just when something has to be cut, so a full-size picture of another type
// passes.
int32_t CVlxVideoCropper::Crop(bool inPlace, IVlxVideoSample* in, IVlxVideoSample** out) {
  if (in == nullptr || out == nullptr) return VLX_E_INVALIDARG;
  unsigned char* p = nullptr;
  size_t n = 0;
  video_frame_struct_ format{};
  in->GetDataPointer(&p);
  in->GetDataLength(&n);
  in->GetVideoFormat(&format);
  VlxCropRect crop{};
  if (!VlxComputeCrop(format.width, format.height, m_ulBaseWidth, m_ulBaseHeight, crop)) return VLX_E_INVALIDARG;
  const size_t W = format.width, H = format.height;

  IVlxVideoSample* result = nullptr;
  size_t size = n;
  if (crop.c == W && crop.e == H) {
    if (inPlace) {
      in->AddRef();
      result = in;
    } else {
      if (m_pAllocator->GetSample(n, &result) != VLX_S_OK) {
        VLX_ASSERT_TRACE(kModule, "(pSampleOutput)");
        return VLX_E_CREATE;
      }
      unsigned char* dst = nullptr;
      result->GetDataPointer(&dst);
      if (n != 0) std::memcpy(dst, p, n);
    }
  } else {
    if (!IsSupported(format.type)) {
      VLX_ASSERT_TRACE(kModule, "(0)");
      return VLX_E_NOTIMPL;
    }
    if (p == nullptr || TooShort(format.type, n, W, H)) return VLX_E_INVALIDARG;
    size = CropSize(format.type, crop.c, crop.e);
    if (IsRgb(format.type) && crop.c == W && inPlace) {
      in->AddRef();
      result = in;
      // With the full width kept, the rows of the cut are contiguous, so moving the start is
      // enough.
      result->SetDataPointer(p + 3 * W * crop.y);
    } else {
      if (m_pAllocator->GetSample(size, &result) != VLX_S_OK) {
        VLX_ASSERT_TRACE(kModule, "(pSampleOutput)");
        return VLX_E_CREATE;
      }
      unsigned char* dst = nullptr;
      result->GetDataPointer(&dst);
      CutInto(format.type, p, W, H, crop, dst);
    }
  }
  // When result is the input, these calls change the caller's own sample, which afterwards
  // describes the cut picture too.
  result->SetDataLength(size);
  format.width = static_cast<uint32_t>(crop.c);
  format.height = static_cast<uint32_t>(crop.e);
  result->SetVideoFormat(&format);
  *out = result;
  return VLX_S_OK;
}

int32_t CVlxVideoCropper::Crop(unsigned char* data, int len, video_frame_struct_& format, unsigned char*& out,
                               unsigned int& outLen) {
  outLen = static_cast<unsigned int>(len);
  VlxCropRect crop{};
  if (!VlxComputeCrop(format.width, format.height, m_ulBaseWidth, m_ulBaseHeight, crop)) return VLX_E_INVALIDARG;
  const size_t W = format.width, H = format.height;
  if (crop.c == W && crop.e == H) {
    out = data;
    return VLX_S_OK;
  }
  if (!IsSupported(format.type)) {
    VLX_ASSERT_TRACE(kModule, "(0)");
    return VLX_E_NOTIMPL;
  }
  // A negative length must be caught before the cast to size_t, where it would become huge and
  // pass the length test.
  if (data == nullptr || len < 0 || TooShort(format.type, static_cast<size_t>(len), W, H)) return VLX_E_INVALIDARG;
  const size_t size = CropSize(format.type, crop.c, crop.e);
  if (IsRgb(format.type) && crop.c == W) {
    out = data + 3 * W * crop.y;
  } else {
    if (m_ulCropBufferSize < size) {
      m_pCropBuffer.reset(new (std::nothrow) unsigned char[size]);
      // A failed allocation has already dropped the old buffer; capacity 0 makes the next call try
      // again.
      m_ulCropBufferSize = m_pCropBuffer ? size : 0;
      if (!m_pCropBuffer) return VLX_E_CREATE;
    }
    CutInto(format.type, data, W, H, crop, m_pCropBuffer.get());
    out = m_pCropBuffer.get();
  }
  outLen = static_cast<unsigned int>(size);
  format.width = static_cast<uint32_t>(crop.c);
  format.height = static_cast<uint32_t>(crop.e);
  return VLX_S_OK;
}

int32_t CVlxVideoCropper::DeliverImage(IVlxVideoSample* in) {
  if (in == nullptr) return VLX_E_INVALIDARG;
  if (!HasDeliverer()) return VLX_S_OK;
  IVlxVideoSample* out = nullptr;
  const int32_t rv = Crop(true, in, &out);
  if (rv != VLX_S_OK) return rv;
  DoDeliverImage(out);
  // Releases the reference Crop gave out; a deliverer that keeps the picture beyond its call needs
  // one of its own.
  out->Release();
  return VLX_S_OK;
}

namespace {

// The interface comes with a reference that the caller has to release; null means the deliverer
// does not offer it.
IVlxVideoDeliverer_VA* QueryVA(IVlxVideoDeliverer* deliverer) {
  void* va = nullptr;
  if (deliverer->QueryInterface(VLXIID_IVlxVideoDeliverer_VA, &va) != VLX_S_OK) return nullptr;
  return static_cast<IVlxVideoDeliverer_VA*>(va);
}

struct SupportWalk {
  bool all = true;
};

unsigned long CheckSupport(IVlxVideoDeliverer* deliverer, void* user) {
  auto* walk = static_cast<SupportWalk*>(user);
  IVlxVideoDeliverer_VA* va = QueryVA(deliverer);
  unsigned long mask = 0;
  // Bit 0 is the one type this stage passes on, and the same bit VAGetCurrentSupportedType reports
  // upward. The failure goes into the walk, as the return value is seen by the enumeration alone.
  const bool ok = va != nullptr && va->VAGetCurrentSupportedType(&mask) == VLX_S_OK && (mask & 1) != 0;
  if (va != nullptr) va->Release();
  if (!ok) walk->all = false;
  return ok ? 0 : 1;
}

struct VAWalk {
  const VAContent* content;
  int32_t result = VLX_S_OK;
  const void* self;
};

unsigned long PassVA(IVlxVideoDeliverer* deliverer, void* user) {
  auto* walk = static_cast<VAWalk*>(user);
  IVlxVideoDeliverer_VA* va = QueryVA(deliverer);
  if (va == nullptr) return 0;
  const int32_t r = va->VADeliverImage(walk->content);
  va->Release();
  if (r != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxVideoCropper::VADeliverImage, pVA->VADeliverImage failed,ret=" << r << ",this="
                                                                                       << walk->self);
    walk->result = r;
  }
  return 0;
}

}  // namespace

int32_t CVlxVideoCropper::VAGetCurrentSupportedType(unsigned long* mask) {
  if (mask == nullptr) {
    VLX_ERROR_TRACE("CVlxVideoCropper::VAGetCurrentSupportedType() invalid argument. pulVAType is empty!");
    return VLX_E_INVALIDARG;
  }
  SupportWalk walk;
  CDelivererMgr::EnumVideoDeliverer(&CheckSupport, &walk);
  if (!walk.all) return VLX_E_FAIL;
  *mask = 1;
  return VLX_S_OK;
}

int32_t CVlxVideoCropper::VADeliverImage(const VAContent* content) {
  if (content == nullptr) {
    VLX_ERROR_TRACE("CVlxVideoCropper::VADeliverImage() invalid argument. pContent is empty!");
    return VLX_E_INVALIDARG;
  }
  if (content->vatype != VA_D3D9Ex_ShareHandle || content->pInfo == nullptr) {
    VLX_ERROR_TRACE(
        "CVlxVideoCropper::VADeliverImage() invalid argument(VlxVideoCropper only support VA_D3D9Ex_ShareHandle). "
        "type unknown! pContent->vatype = %d"
        << content->vatype);
    return VLX_E_INVALIDARG;
  }
  const auto& info = *static_cast<const VAShareHandleInfo*>(content->pInfo);
  // The sizes are widened to signed 64 bits so that an unsigned size is not compared with a signed
  // edge. An empty rectangle gets through here and is refused by VlxComputeCrop.
  if (info.lImageLeft < 0 || info.lImageTop < 0 || info.lImageRight > static_cast<int64_t>(info.uiWidthSH) ||
      info.lImageBottom > static_cast<int64_t>(info.uiHeightSH) || info.lImageRight < info.lImageLeft ||
      info.lImageBottom < info.lImageTop) {
    VLX_ERROR_TRACE("CVlxVideoCropper::VADeliverImage() invalid argument! pinfo->uiWidthSH = "
                    << info.uiWidthSH << ",pinfo->uiHeightSH = " << info.uiHeightSH
                    << ",pinfo->lImageLeft = " << info.lImageLeft << ",pinfo->lImageTop = " << info.lImageTop
                    << ",pinfo->lImageRight = " << info.lImageRight << ",pinfo->lImageBottom = "
                    << info.lImageBottom);
    return VLX_E_INVALIDARG;
  }
  const auto W = static_cast<unsigned long>(info.lImageRight - info.lImageLeft);
  const auto H = static_cast<unsigned long>(info.lImageBottom - info.lImageTop);
  VlxCropRect crop{};
  if (!VlxComputeCrop(W, H, m_ulBaseWidth, m_ulBaseHeight, crop)) return VLX_E_INVALIDARG;
  // Works on a copy, so the caller's rectangle stays as it was. Edges 0, 0, 640, 480 become 0, 60,
  // 640, 420. The copy lives on this stack and is valid during the walk below.
  VAShareHandleInfo copy = info;
  copy.lImageLeft = info.lImageLeft + static_cast<int32_t>(crop.x);
  copy.lImageTop = info.lImageTop + static_cast<int32_t>(crop.y);
  copy.lImageRight = copy.lImageLeft + static_cast<int32_t>(crop.c);
  copy.lImageBottom = copy.lImageTop + static_cast<int32_t>(crop.e);
  const VAContent cut{VA_D3D9Ex_ShareHandle, &copy};
  VAWalk walk{&cut, VLX_S_OK, this};
  CDelivererMgr::EnumVideoDeliverer(&PassVA, &walk);
  return walk.result;
}

int32_t CVlxVideoCropper::AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) return VLX_E_INVALIDARG;
  // The qualified name is needed: the bare one would call this override again.
  CDelivererMgr::AppendVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxVideoCropper::RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) return VLX_E_INVALIDARG;
  CDelivererMgr::RemoveVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxVideoCropper::EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) {
  if (callback == nullptr) return VLX_E_INVALIDARG;
  CDelivererMgr::EnumVideoDeliverer(callback, user);
  return VLX_S_OK;
}

int CreateVideoCropper(unsigned long baseWidth, unsigned long baseHeight, IVlxVideoSampleAllocator* allocator,
                       IVlxVideoDeliverer** out) {
  if (out == nullptr || baseWidth == 0 || baseHeight == 0) return VLX_E_INVALIDARG;
  auto* cropper = new (std::nothrow) CVlxVideoCropper(allocator);
  if (cropper == nullptr) return VLX_E_CREATE;
  // Counted before the allocator test, so that Release can dispose of the object on that path.
  cropper->AddRef();
  if (allocator == nullptr) {
    cropper->Release();
    return VLX_E_FAIL;
  }
  cropper->SetCropBase(baseWidth, baseHeight);
  *out = static_cast<IVlxVideoDeliverer*>(cropper);
  return VLX_S_OK;
}
