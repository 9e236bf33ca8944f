/*
 * Binds a framework bundle at run time and passes calls to it through function pointers.
 * InsertObject loads the bundle, fills the pointers and creates the instance, whose handle goes
 * first in every forwarded call; RemoveObject undoes this in reverse. The pointers lead into the
 * bundle's code, so they are reset whenever that code is unloaded or replaced.
 */
#include "player/qvx_play/qvx_pfw_module.h"

#include "platform/base/bundle.h"
#include "player/qvx_play/bundle_util.h"

namespace {

template <typename F>
void Bind(QVXPfwModule& module, F& slot, const char* name) {
  // Looks up only empty slots; a name that isn't found leaves the slot null, which the forwarders
  // test for.
  if (slot == nullptr) slot = reinterpret_cast<F>(module.GetProcessAddress(name));
}

}  // namespace

QVXPfwModule::QVXPfwModule() = default;

QVXPfwModule::~QVXPfwModule() { RemoveObject(); }

// The new bundle is opened and loaded before any member changes, so a failure leaves the current
// bundle and its functions in place.
bool QVXPfwModule::LoadQVXPfwDll(const char* bundle_name) {
  // The name must be one file name beside the application.
  const std::string path = PackageItemPath(bundle_name);
  if (path.empty()) return false;
  std::unique_ptr<platform::Bundle> bundle;
  if (CreateBundleFromFSSpec(path, bundle) != kNoErr || !bundle) return false;
  if (!bundle->Load()) return false;
  // Functions of a bundle this replaces would dangle.
  if (m_bundle) ForgetFunctions();
  m_bundle = std::move(bundle);
  return true;
}

void* QVXPfwModule::GetProcessAddress(const char* function_name) {
  // The leading :: selects the free function; without it the name would resolve to this member.
  // With no bundle held, the result is null.
  return ::GetProcessAddress(m_bundle.get(), function_name);
}

bool QVXPfwModule::IsBundleLoaded() const { return m_bundle && m_bundle->IsLoaded(); }

void QVXPfwModule::ForgetFunctions() {
  m_pNewInstance = nullptr;
  m_pDeleteInstance = nullptr;
  m_pSetControlParams = nullptr;
  m_pSetControlParams2 = nullptr;
  m_pSetAdditionParams = nullptr;
  m_pSetServerType = nullptr;
  m_pSetCertInfo = nullptr;
}

void QVXPfwModule::FreeQVXPfwDll() {
  ForgetFunctions();
  // The bundle object is kept after unloading, so IsBundleLoaded must ask it about its code and
  // not just test the pointer.
  if (m_bundle) m_bundle->Unload();
}

bool QVXPfwModule::InsertObject(uint32_t a, uint32_t b, const char* bundle_name) {
  if (bundle_name == nullptr || !LoadQVXPfwDll(bundle_name)) return false;
  Bind(*this, m_pNewInstance, "QVXNewInstance");
  Bind(*this, m_pDeleteInstance, "QVXDeleteInstance");
  Bind(*this, m_pSetControlParams, "QVX2_SetControlParams");
  Bind(*this, m_pSetControlParams2, "QVX2_SetControlParams2");
  Bind(*this, m_pSetAdditionParams, "QVX2_SetAdditionParams");
  Bind(*this, m_pSetServerType, "QVX2_SetServerType");
  Bind(*this, m_pSetCertInfo, "QVX2_SetCertInfo");
  // Both are required together: an instance that couldn't be deleted later must not be created.
  if (m_pNewInstance != nullptr && m_pDeleteInstance != nullptr) {
    // The handle isn't examined: true means the call was made, even if it returned 0.
    m_handle = m_pNewInstance(a, b);
    return true;
  }
  // No instance was created on this path, so unloading is enough and nothing needs deleting.
  FreeQVXPfwDll();
  return false;
}

int32_t QVXPfwModule::RemoveObject() {
  int32_t result = 0;
  // Must run while the code is still loaded, hence before FreeQVXPfwDll.
  if (m_pDeleteInstance != nullptr) result = m_pDeleteInstance(m_handle);
  // A second call, such as the destructor's after an explicit RemoveObject, finds null here, skips
  // the delete and returns 0.
  m_pDeleteInstance = nullptr;
  m_handle = 0;
  FreeQVXPfwDll();
  return result;
}

void QVXPfwModule::QVX2_SetControlParams(int32_t mode, const char* p1, const char* p2,
                                         const char* p3, const char* p4, const char* p5,
                                         const char* p6, const char* p7, const char* p8,
                                         const char* p9, const char* p10, const char* p11,
                                         const char* p12) {
  if (m_pSetControlParams != nullptr) {
    m_pSetControlParams(m_handle, mode, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12);
  }
}

int32_t QVXPfwModule::QVX2_SetControlParams2(int32_t mode, const char* text) {
  // A 0 may come from the framework or mean that the function is absent; callers can't tell which.
  return m_pSetControlParams2 != nullptr ? m_pSetControlParams2(m_handle, mode, text) : 0;
}

void QVXPfwModule::QVX2_SetAdditionParams(const char* p1, const char* p2, const char* p3,
                                          const char* p4, const char* p5, const char* p6,
                                          const char* p7, const char* p8) {
  if (m_pSetAdditionParams != nullptr) m_pSetAdditionParams(m_handle, p1, p2, p3, p4, p5, p6, p7, p8);
}

void QVXPfwModule::QVX2_SetServerType(const char* server_type) {
  if (m_pSetServerType != nullptr) m_pSetServerType(m_handle, server_type);
}

void QVXPfwModule::QVX2_SetCertInfo(const char* certificate, const char* status) {
  if (m_pSetCertInfo != nullptr) m_pSetCertInfo(m_handle, certificate, status);
}
