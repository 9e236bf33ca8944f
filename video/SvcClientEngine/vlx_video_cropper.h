// A processing stage that cuts every picture to the largest centred
// rectangle of the crop base (160 x 90 unless set) times a power of two,
// and hands the result to its own deliverers. RGB rows here are 3W bytes,
// not padded; they equal the padded rows of the decoder and converter for
// every width divisible by 4, which every crop output is.
//
// Pictures that need no cut, and RGB pictures that lose only rows, pass
// without a copy on the sample path. Input shorter than its layout is
// refused. The base and the raw form's buffer are not locked: the base is
// set before pictures flow, and one thread uses the raw form at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_unknown.h"

class IVlxVideoCropper : public IYwUnknown {
 public:
  // Both at least 1, else VLX_E_INVALIDARG.
  virtual int32_t SetCropBase(unsigned long width, unsigned long height) = 0;
  // out points into data, or into the cropper's buffer until the next call.
  virtual int32_t Crop(unsigned char* data, int len, video_frame_struct_& format, unsigned char*& out,
                       unsigned int& outLen) = 0;
  // out holds one reference for the caller.
  virtual int32_t Crop(bool inPlace, IVlxVideoSample* in, IVlxVideoSample** out) = 0;

 protected:
  ~IVlxVideoCropper() = default;
};

// The crop of a W x H picture: c x e at (x, y); false when it is smaller
// than the base.
struct VlxCropRect {
  unsigned long x, y, c, e;
};
bool VlxComputeCrop(unsigned long width, unsigned long height, unsigned long baseWidth, unsigned long baseHeight,
                    VlxCropRect& crop);

class CVlxVideoCropper : public IVlxVideoCropper,
                         public IVlxVideoDeliverer,
                         public IVlxVideoProvider,
                         public CYwUnknown,
                         public CDelivererMgr,
                         public IVlxVideoDeliverer_VA {
 public:
  // allocator may be null here; CreateVideoCropper refuses that.
  explicit CVlxVideoCropper(IVlxVideoSampleAllocator* allocator);
  ~CVlxVideoCropper() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t SetCropBase(unsigned long width, unsigned long height) override;
  int32_t Crop(unsigned char* data, int len, video_frame_struct_& format, unsigned char*& out,
               unsigned int& outLen) override;
  int32_t Crop(bool inPlace, IVlxVideoSample* in, IVlxVideoSample** out) override;

  int32_t DeliverImage(IVlxVideoSample* in) override;
  int32_t VAGetCurrentSupportedType(unsigned long* mask) override;
  int32_t VADeliverImage(const VAContent* content) override;

  int32_t AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) override;

 private:
  std::unique_ptr<unsigned char[]> m_pCropBuffer;
  size_t m_ulCropBufferSize = 0;
  unsigned long m_ulBaseWidth = 160;
  unsigned long m_ulBaseHeight = 90;
  IVlxVideoSampleAllocator* m_pAllocator;
};

// VLX_E_INVALIDARG for a null out or a zero base; VLX_E_FAIL for a null
// allocator. out receives the cropper's deliverer side with one reference.
int CreateVideoCropper(unsigned long baseWidth, unsigned long baseHeight, IVlxVideoSampleAllocator* allocator,
                       IVlxVideoDeliverer** out);
