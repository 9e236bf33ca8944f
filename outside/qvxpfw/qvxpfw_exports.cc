// The C exports the launcher binds by name, over the Framework class.
//
// A document that cannot be played is printed on stderr and the loop is
// asked to stop; deleting the instance afterwards returns non-zero, which
// the launcher turns into its exit status.
#include <cstdio>
#include <memory>
#include <type_traits>

#include "outside/playercontract/trace_front.h"
#include "outside/qvxpfw/failure_text.h"
#include "outside/qvxpfw/framework.h"
#include "outside/qvxpfw/instance_table.h"
#include "outside/qvxpfw/qvxpfw_api.h"
#include "platform/base/export.h"
#include "platform/base/run_loop.h"

namespace {

constexpr char kTraceModule[] = "QVXPFW";

// Posted, so a quit asked for before the launcher's loop runs (a document
// on the command line) still ends it once it starts.
void QuitApplication() {
  platform::RunLoop& loop = platform::RunLoop::Main();
  loop.PostTask([&loop] { loop.Stop(); });
}

void ReportFailure(const std::string& why) { qvxpfw::PrintCannotPlay(why); }

qvxpfw::Framework* Find(uint32_t handle, const char* function) {
  qvxpfw::Framework* framework = qvxpfw::InstanceTable::Get().Find(handle);
  if (framework == nullptr) TNDWARN2(kTraceModule, "%s: unknown handle %u", function, handle);
  return framework;
}

}  // namespace

extern "C" {

QVX_EXPORT uint32_t QVXNewInstance(uint32_t a, uint32_t b) {
  return qvxpfw::InstanceTable::Get().Add(
      std::make_unique<qvxpfw::Framework>(a, b, QuitApplication, ReportFailure));
}

QVX_EXPORT int32_t QVXDeleteInstance(uint32_t handle) {
  std::unique_ptr<qvxpfw::Framework> framework = qvxpfw::InstanceTable::Get().Remove(handle);
  if (!framework) {
    TNDWARN2(kTraceModule, "QVXDeleteInstance: unknown handle %u", handle);
    return -1;
  }
  // The play's files are finished first: one that cannot be written fails it.
  framework->Close();
  const bool failed = framework->failed();
  framework.reset();
  return failed ? 1 : 0;
}

QVX_EXPORT void QVX2_SetControlParams(uint32_t handle, int32_t mode, const char* p1,
                                      const char* p2, const char* p3, const char* p4,
                                      const char* p5, const char* p6, const char* p7,
                                      const char* p8, const char* p9, const char* p10,
                                      const char* p11, const char* p12) {
  if (qvxpfw::Framework* f = Find(handle, "QVX2_SetControlParams")) {
    f->SetControlParams(mode, {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12});
  }
}

QVX_EXPORT int32_t QVX2_SetControlParams2(uint32_t handle, int32_t mode, const char* text) {
  qvxpfw::Framework* f = Find(handle, "QVX2_SetControlParams2");
  return f != nullptr ? f->SetControlParams2(mode, text) : 0;
}

QVX_EXPORT void QVX2_SetAdditionParams(uint32_t handle, const char* p1, const char* p2,
                                       const char* p3, const char* p4, const char* p5,
                                       const char* p6, const char* p7, const char* p8) {
  if (qvxpfw::Framework* f = Find(handle, "QVX2_SetAdditionParams")) {
    f->SetAdditionParams({p1, p2, p3, p4, p5, p6, p7, p8});
  }
}

QVX_EXPORT void QVX2_SetServerType(uint32_t handle, const char* server_type) {
  if (qvxpfw::Framework* f = Find(handle, "QVX2_SetServerType")) f->SetServerType(server_type);
}

QVX_EXPORT void QVX2_SetCertInfo(uint32_t handle, const char* certificate, const char* status) {
  if (qvxpfw::Framework* f = Find(handle, "QVX2_SetCertInfo")) f->SetCertInfo(certificate, status);
}

}  // extern "C"

// The signatures must match what the launcher binds.
static_assert(std::is_same_v<decltype(&QVXNewInstance), QVXNewInstanceProc>);
static_assert(std::is_same_v<decltype(&QVXDeleteInstance), QVXDeleteInstanceProc>);
static_assert(std::is_same_v<decltype(&QVX2_SetControlParams), QVX2_SetControlParamsProc>);
static_assert(std::is_same_v<decltype(&QVX2_SetControlParams2), QVX2_SetControlParams2Proc>);
static_assert(std::is_same_v<decltype(&QVX2_SetAdditionParams), QVX2_SetAdditionParamsProc>);
static_assert(std::is_same_v<decltype(&QVX2_SetServerType), QVX2_SetServerTypeProc>);
static_assert(std::is_same_v<decltype(&QVX2_SetCertInfo), QVX2_SetCertInfoProc>);
