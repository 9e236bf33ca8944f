// Classifies the host once, from facts that do not change while the
// program runs, into a profile for point-to-point calls and one for
// multi-party meetings; also reports the core count, clock speed and the
// first display's graphics device.
#pragma once

#include <cstdint>

#include "video/common/vlx_unknown.h"

// Higher is stronger: 0 not x86, 2 standard x86 host, 3 strong x86 host.
typedef int32_t VlxPerformanceProfileType;

struct VlxGPUDeviceInfo {
  int32_t nReserved;
  char szVendor[256];  // "ATI", "NVIDIA", "INTEL" or "OTHER"
  char szDevice[256];
  char szModel[256];
  char szExtra[256];
};

class IVlxStaticPerformanceController : public IYwUnknown {
 public:
  // 0, 1 while the architecture is unknown, VLX_E_INVALIDARG for a null pointer.
  virtual int32_t QueryHostPerformanceProfile(VlxPerformanceProfileType* p2p,
                                              VlxPerformanceProfileType* svcMeeting) = 0;
  virtual void GetCpuProducttype(char*& brand, int& mhz) = 0;
  virtual unsigned int SetVideoSessionMode(unsigned int mode) = 0;
  virtual unsigned int GetCpuCoreNum() = 0;
  virtual int32_t GetGPUDeviceInfo(VlxGPUDeviceInfo& info) = 0;

 protected:
  ~IVlxStaticPerformanceController() = default;
};

class CVlxMacPerformanceController : public IVlxStaticPerformanceController, public CYwUnknown {
 public:
  CVlxMacPerformanceController();
  ~CVlxMacPerformanceController() override = default;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override { return CYwUnknown::QueryInterface(iid, out); }

  int32_t QueryHostPerformanceProfile(VlxPerformanceProfileType* p2p, VlxPerformanceProfileType* svcMeeting) override;
  void GetCpuProducttype(char*& brand, int& mhz) override;
  unsigned int SetVideoSessionMode(unsigned int mode) override;
  unsigned int GetCpuCoreNum() override { return m_nProcessorCores; }
  int32_t GetGPUDeviceInfo(VlxGPUDeviceInfo& info) override;

  unsigned int MemoryCapacityKb() const { return m_nMemoryKb; }
  unsigned int HalvedLogicalCores() const { return m_nLogicalHalf; }
  unsigned int SpeedMhz() const { return m_nSpeedMhz; }

 private:
  unsigned int m_nProcessorCores = 2;
  unsigned int m_nLogicalHalf = 1;
  VlxPerformanceProfileType m_nP2pProfile = 2;
  VlxPerformanceProfileType m_nSvcProfile = 2;
  unsigned int m_nMemoryKb = 0;
  int m_nArchitecture = 0;
  unsigned int m_nSpeedMhz = 2800;
  char m_szBrand[256] = {};
  unsigned int m_nVideoSessionMode = 1;
  bool m_bProfilesKnown = false;
};

// Measurements, each 0 or 1 when the host could not tell (outputs then
// unchanged); the frequency always answers 0.
int Get_CPU_Core(unsigned int& physical, unsigned int& logical);
int Get_CPU_Frequency(unsigned int& mhz);
int Get_memory_capacity(unsigned int& kb);
int Get_CPU_Brandingstring(char*& brand);

// VLX_E_INVALIDARG for a null out; else a controller with one reference.
int CreateStaticPerformanceController(IVlxStaticPerformanceController** out);
