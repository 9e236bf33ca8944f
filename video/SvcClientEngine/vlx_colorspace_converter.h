// A processing stage that delivers every picture in one target layout.
// Same-layout pictures (and RGB or BGR against its own flipped form) pass
// as they are; RGB and BGR swap into each other here; everything else goes
// through the processing object of its own "cadexvp.bundle", in one step or
// through an I420 scratch picture. Surface pictures pass untouched.
//
// RGB rows are 3w bytes rounded up to a multiple of 4, YUY2 rows 2w so
// rounded; planar layouts have planes at 0, wh and 5wh/4. Input shorter
// than its layout is refused. One producer drives a converter: the
// processing object and the scratch buffer have no lock of their own.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_mem.h"
#include "video/common/vlx_unknown.h"

class ICadexVp;
struct VpPictureDesc;

namespace platform {
class Bundle;
}

class CVlxVideoColorspaceConverter : public CYwUnknown,
                                     public CDelivererMgr,
                                     public IVlxVideoDeliverer,
                                     public IVlxVideoDeliverer_VA,
                                     public IVlxVideoProvider {
 public:
  CVlxVideoColorspaceConverter() = default;
  ~CVlxVideoColorspaceConverter() override;  // Uninit

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t VAGetCurrentSupportedType(unsigned long* mask) override;
  int32_t VADeliverImage(const VAContent* content) override;
  int32_t DeliverImage(IVlxVideoSample* in) override;
  int32_t AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) override;

  // Loads the processing bundle and keeps a reference to the allocator.
  bool Init(VlxVideoType target, IVlxVideoSampleAllocator* allocator);
  void Uninit();

 private:
  // 0 or VLX_E_FAIL (traced with name), VLX_E_CREATE without scratch room.
  int32_t Convert(int inType, unsigned char* in, uint32_t w, uint32_t h, unsigned char* out, uint32_t w2,
                  uint32_t h2);
  int32_t Process(VpPictureDesc& src, VpPictureDesc& dst);

  VlxVideoType m_Target = 0;
  IVlxVideoSampleAllocator* m_pAllocator = nullptr;
  CVlxHeapMem m_Scratch{0};
  platform::Bundle* m_hModule_VP = nullptr;
  const void* m_pfnCreateVpInterface = nullptr;
  const void* m_pfnDestroyVpInterface = nullptr;
  ICadexVp* m_pVp = nullptr;
};

// VLX_E_INVALIDARG for a null out; VLX_E_FAIL when Init fails. out
// receives the converter's deliverer side with one reference.
int CreateVideoColorspaceConverter(VlxVideoType target, IVlxVideoSampleAllocator* allocator,
                                   IVlxVideoDeliverer** out);
