/*
 * Samples processor, clock and memory figures when the controller is built, then turns them into
 * two profile numbers on the first query that finds the architecture known. That result is kept,
 * so later queries answer from the members without measuring again. The graphics query stands
 * apart and asks the host on each call. Callers get the object from the factory at the end and
 * give it back through Release.
 */
#include "video/SvcClientEngine/vlx_static_performance_controller.h"

#include <cstring>
#include <string>

#include "video/SvcClientEngine/vlx_host_facts.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {
constexpr int kArchitectureX86 = 10;

// Maps PCI vendor ids to text. An unlisted id gives OTHER, so the result is a string literal and
// not null.
const char* VendorText(uint32_t vendor) {
  switch (vendor) {
    case 0x1002: return "ATI";
    case 0x10DE: return "NVIDIA";
    case 0x8086: return "INTEL";
    default: return "OTHER";
  }
}
}  // namespace

int Get_CPU_Core(unsigned int& physical, unsigned int& logical) { return VlxHostFacts().CpuCores(physical, logical); }

int Get_CPU_Frequency(unsigned int& mhz) {
  VlxHostFacts().CpuFrequencyMhz(mhz);
  return 0;
}

int Get_memory_capacity(unsigned int& kb) {
  unsigned int total = 0, free = 0;
  if (VlxHostFacts().MemoryKb(total, free) != 0) return 1;
  kb = total;
  return 0;
}

int Get_CPU_Brandingstring(char*&) { return 0; }

CVlxMacPerformanceController::CVlxMacPerformanceController() {
  int arch = 0;
  m_nArchitecture = VlxHostFacts().Architecture(arch) == 0 ? arch : 0;
  Get_CPU_Core(m_nProcessorCores, m_nLogicalHalf);
  // Halved in place, so 4 logical cores are kept as 2. The dual-core rule in the query reads this
  // half.
  m_nLogicalHalf >>= 1;
  Get_CPU_Frequency(m_nSpeedMhz);
  Get_memory_capacity(m_nMemoryKb);
  char* brand = m_szBrand;
  Get_CPU_Brandingstring(brand);
}

int32_t CVlxMacPerformanceController::QueryHostPerformanceProfile(VlxPerformanceProfileType* p2p,
                                                                  VlxPerformanceProfileType* svcMeeting) {
  if (p2p == nullptr || svcMeeting == nullptr) return VLX_E_INVALIDARG;
  if (m_bProfilesKnown) {
    *p2p = m_nP2pProfile;
    *svcMeeting = m_nSvcProfile;
    return VLX_S_OK;
  }
  if (m_nArchitecture <= 0) {
    // Unknown so far: ask again, so that a passing failure is not final.
    int arch = 0;
    if (VlxHostFacts().Architecture(arch) == 0) m_nArchitecture = arch;
    if (m_nArchitecture <= 0) return 1;
  }
  if (m_nArchitecture == kArchitectureX86) {
    m_nP2pProfile = m_nSvcProfile = 2;
    if (m_nProcessorCores >= 4) {
      m_nP2pProfile = m_nSvcProfile = 3;
    } else if (m_nProcessorCores == 2) {
      // A dual-core host with at least 4 logical cores (half of 2) needs 1200 MHz, one with fewer
      // needs 2400. Passing lifts just the point-to-point profile: 2 cores, 4 logical, 1500 MHz
      // gives 3 and 2. Counts of 1 and 3 stay at 2.
      const unsigned int needed = m_nLogicalHalf >= 2 ? 1200 : 2400;
      if (m_nSpeedMhz >= needed) m_nP2pProfile = 3;
    }
  } else {
    m_nP2pProfile = m_nSvcProfile = 0;
  }
  // Set after a classification, not on the early return of 1, so an unknown architecture is asked
  // for again next time.
  m_bProfilesKnown = true;
  *p2p = m_nP2pProfile;
  *svcMeeting = m_nSvcProfile;
  VLX_INFO_TRACE(" CVlxMacPerformanceController::QueryHostPerformanceProfile CPU core Number = "
                 << m_nProcessorCores << " logical core number = " << m_nLogicalHalf << " CPU speed = " << m_nSpeedMhz
                 << " memory capacity = " << m_nMemoryKb);
  VLX_INFO_TRACE(" CVlxMacPerformanceController::QueryHostPerformanceProfile P2P_profile = "
                 << m_nP2pProfile << " SVCmeeting_profile = " << m_nSvcProfile);
  return VLX_S_OK;
}

void CVlxMacPerformanceController::GetCpuProducttype(char*& brand, int& mhz) {
  // Points into the controller, so the text lives as long as it does and must not be freed.
  brand = m_szBrand;
  mhz = static_cast<int>(m_nSpeedMhz);
  VLX_INFO_TRACE(" CVlxMacPerformanceController::GetCpuProducttype, CPU string = " << m_szBrand
                                                                                  << "Working frequency = " << mhz);
}

unsigned int CVlxMacPerformanceController::SetVideoSessionMode(unsigned int mode) {
  m_nVideoSessionMode = mode;
  return mode;
}

int32_t CVlxMacPerformanceController::GetGPUDeviceInfo(VlxGPUDeviceInfo& info) {
  // Cleared first: a failed lookup leaves an all-zero struct, and since strncpy below stops one
  // byte short, longer names are cut at 255 characters with the final zero kept.
  std::memset(&info, 0, sizeof info);
  uint32_t vendor = 0, device = 0;
  std::string model;
  if (VlxHostFacts().GpuDevice(vendor, device, model) != 0) return VLX_E_FAIL;
  std::strncpy(info.szVendor, VendorText(vendor), sizeof info.szVendor - 1);
  std::strncpy(info.szDevice, model.c_str(), sizeof info.szDevice - 1);
  VLX_INFO_TRACE(" CVlxMacPerformanceController::GetGPUDeviceInfo, GPU vendor = "
                 << info.szVendor << " device = " << info.szDevice << " model = " << info.szModel);
  return VLX_S_OK;
}

int CreateStaticPerformanceController(IVlxStaticPerformanceController** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* c = new CVlxMacPerformanceController();
  c->AddRef();
  *out = c;
  return VLX_S_OK;
}
