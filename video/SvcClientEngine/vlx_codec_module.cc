#include "video/SvcClientEngine/vlx_codec_module.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "outside/cadex/svc_codec_api.h"
#include "platform/base/bundle.h"
#include "video/common/vlx_module.h"
#include "video/common/vlx_trace.h"

IVlxModule* IVlxModule::Create(const char* name) { return new (std::nothrow) CVlxModule(name); }

CVlxModule::CVlxModule(const char* name) {
  if (name != nullptr) std::strncpy(m_szModuleName, name, sizeof m_szModuleName - 1);
  LoadModule();
}

CVlxModule::~CVlxModule() { UnloadModule(); }

void CVlxModule::LoadModule() {
  char path[512] = {};
  GetCurrentModulePath(path, sizeof path);
  const size_t used = std::strlen(path);
  std::strncat(path, m_szModuleName, sizeof path - 1 - used);
  m_hBundle = LoadBundle(path);
  VLX_INFO_TRACE("CVlxModule::LoadModule " << path << ", handle is "
                                           << static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_hBundle)));
}

void CVlxModule::UnloadModule() {
  if (m_hBundle != nullptr) FreeBundle(m_hBundle);
  m_hBundle = nullptr;
  VLX_INFO_TRACE("CVlxModule::UnloadModule " << m_szModuleName);
}

const void* CVlxModule::QueryMethod(const char* name) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  if (m_hBundle == nullptr) return nullptr;
  return GetProcessAddress(m_hBundle, name);
}

const char* CVlxModule::QueryModuleName() {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  return m_szModuleName;
}

namespace {

// Lives for the process, so a module destroyed at exit never meets a lock
// that is gone.
struct DecodeModules {
  CVlxMutex lock;
  IVlxModule* decoder = nullptr;
  IVlxModule* vp = nullptr;
  int users = 0;
  void* vhd = nullptr;
  bool failForTesting = false;
};

DecodeModules& Modules() {
  static DecodeModules* modules = new DecodeModules();
  return *modules;
}

void DestroyModules(DecodeModules& m) {
  delete m.decoder;
  delete m.vp;
  m.decoder = nullptr;
  m.vp = nullptr;
}

}  // namespace

int InitDecodeModule() {
  DecodeModules& m = Modules();
  CVlxMutexGuardT<CVlxMutex> guard(m.lock);
  VLX_INFO_TRACE("CVlxModule  Init decode Module g_pDecodeModule is"
                 << static_cast<long>(reinterpret_cast<intptr_t>(m.decoder)) << ", g_pVPModule is "
                 << static_cast<const void*>(m.vp));
  if (m.failForTesting) return -1;
  if (m.decoder == nullptr) m.decoder = IVlxModule::Create("cadexdec.bundle");
  if (m.vp == nullptr) m.vp = IVlxModule::Create("cadexvp.bundle");
  if (m.decoder != nullptr) {
    VLX_INFO_TRACE("--------------------------------create VHD DLL handle\n");
    auto create = VlxEntryPoint<PFN_CreateSVCVHDController>(m.decoder->QueryMethod("CreateSVCVHDController"));
    if (create != nullptr && create(&m.vhd, 0) == 0) {
      VLX_INFO_TRACE("--------------------------------create VHDController successfully\n");
    }
  }
  if (m.decoder == nullptr || m.vp == nullptr) return -1;
  ++m.users;
  return 0;
}

int UninitDecodeModule() {
  DecodeModules& m = Modules();
  CVlxMutexGuardT<CVlxMutex> guard(m.lock);
  --m.users;
  if (m.decoder != nullptr) {
    auto destroy = VlxEntryPoint<PFN_DestroySVCVHDController>(m.decoder->QueryMethod("DestroySVCVHDController"));
    if (destroy != nullptr) {
      destroy();
      m.vhd = nullptr;
      VLX_INFO_TRACE("--------------------------------destroy VHDController successfully\n");
    }
  }
  if (m.users == 0) DestroyModules(m);
  return 0;
}

IVlxModule* VlxGetDecodeModule() {
  DecodeModules& m = Modules();
  CVlxMutexGuardT<CVlxMutex> guard(m.lock);
  return m.decoder;
}

IVlxModule* VlxGetVPModule() {
  DecodeModules& m = Modules();
  CVlxMutexGuardT<CVlxMutex> guard(m.lock);
  return m.vp;
}

void* VlxGetVHDController() {
  DecodeModules& m = Modules();
  CVlxMutexGuardT<CVlxMutex> guard(m.lock);
  return m.vhd;
}

void VlxResetDecodeModuleForTesting() {
  DecodeModules& m = Modules();
  CVlxMutexGuardT<CVlxMutex> guard(m.lock);
  if (m.vhd != nullptr && m.decoder != nullptr) {
    auto destroy = VlxEntryPoint<PFN_DestroySVCVHDController>(m.decoder->QueryMethod("DestroySVCVHDController"));
    if (destroy != nullptr) destroy();
  }
  DestroyModules(m);
  m.users = 0;
  m.failForTesting = false;
  m.vhd = nullptr;
}

void VlxFailDecodeModuleForTesting(bool fail) {
  DecodeModules& m = Modules();
  CVlxMutexGuardT<CVlxMutex> guard(m.lock);
  m.failForTesting = fail;
}
