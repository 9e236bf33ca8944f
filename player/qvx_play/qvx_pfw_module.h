// The launcher's binding of the player framework bundle: loads it from the
// application folder, looks up its seven functions by name, creates and
// deletes the framework instance and forwards the launcher's settings.
// QVXNewInstance and QVXDeleteInstance are required; a missing optional
// function makes its forwarder do nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "outside/qvxpfw/qvxpfw_api.h"

namespace platform {
class Bundle;
}

class QVXPfwModule {
 public:
  QVXPfwModule();
  ~QVXPfwModule();  // RemoveObject()
  QVXPfwModule(const QVXPfwModule&) = delete;
  QVXPfwModule& operator=(const QVXPfwModule&) = delete;

  // Binding. InsertObject is true once QVXNewInstance(a, b) was called.
  bool InsertObject(uint32_t a, uint32_t b, const char* bundle_name);
  bool LoadQVXPfwDll(const char* bundle_name);
  void* GetProcessAddress(const char* function_name);
  // Unloads the code and forgets every function, which would dangle.
  void FreeQVXPfwDll();
  // Deletes the instance (when QVXDeleteInstance is known) and unloads.
  // Returns what QVXDeleteInstance returned (non-zero: the framework
  // failed), 0 when there was nothing to delete.
  int32_t RemoveObject();

  // Forwarders: the framework handle first, then the arguments as given.
  void QVX2_SetControlParams(int32_t mode, const char* p1, const char* p2, const char* p3,
                             const char* p4, const char* p5, const char* p6, const char* p7,
                             const char* p8, const char* p9, const char* p10, const char* p11,
                             const char* p12);
  int32_t QVX2_SetControlParams2(int32_t mode, const char* text);  // 0 without the function
  void QVX2_SetAdditionParams(const char* p1, const char* p2, const char* p3, const char* p4,
                              const char* p5, const char* p6, const char* p7, const char* p8);
  void QVX2_SetServerType(const char* server_type);
  void QVX2_SetCertInfo(const char* certificate, const char* status);

  uint32_t handle() const { return m_handle; }
  bool IsBundleLoaded() const;

 private:
  void ForgetFunctions();

  std::unique_ptr<platform::Bundle> m_bundle;
  uint32_t m_handle = 0;
  QVXNewInstanceProc m_pNewInstance = nullptr;
  QVXDeleteInstanceProc m_pDeleteInstance = nullptr;
  QVX2_SetControlParamsProc m_pSetControlParams = nullptr;
  QVX2_SetControlParams2Proc m_pSetControlParams2 = nullptr;
  QVX2_SetAdditionParamsProc m_pSetAdditionParams = nullptr;
  QVX2_SetServerTypeProc m_pSetServerType = nullptr;
  QVX2_SetCertInfoProc m_pSetCertInfo = nullptr;
};
