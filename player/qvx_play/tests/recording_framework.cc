// A player framework that writes down every call and its arguments, for the
// launcher's tests. Built three times with different exports (all, without
// QVXDeleteInstance, without QVX2_SetCertInfo).
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/base/export.h"

namespace {

constexpr uint32_t kHandle = 7;
std::string g_log;
std::string g_taken;
// A document whose name ends in "fails.rec" makes the play fail: deleting
// the instance then reports it.
bool g_failed = false;

std::string Text(const char* s) { return s != nullptr ? "\"" + std::string(s) + "\"" : "null"; }

void Record(const std::string& function, std::initializer_list<std::string> args) {
  g_log += function + "(";
  bool first = true;
  for (const std::string& a : args) {
    if (!first) g_log += ", ";
    g_log += a;
    first = false;
  }
  g_log += ")\n";
}

}  // namespace

extern "C" {

QVX_EXPORT uint32_t QVXNewInstance(uint32_t a, uint32_t b) {
  Record("QVXNewInstance", {std::to_string(a), std::to_string(b)});
  return kHandle;
}

QVX_EXPORT int32_t QVXDeleteInstance(uint32_t handle) {
  Record("QVXDeleteInstance", {std::to_string(handle)});
  const bool failed = g_failed;
  g_failed = false;
  return failed ? 1 : 0;
}

QVX_EXPORT void QVX2_SetControlParams(uint32_t handle, int32_t mode, const char* p1,
                                      const char* p2, const char* p3, const char* p4,
                                      const char* p5, const char* p6, const char* p7,
                                      const char* p8, const char* p9, const char* p10,
                                      const char* p11, const char* p12) {
  const std::string suffix = "fails.rec";
  if (mode == 1 && p1 != nullptr) {
    const std::string doc(p1);
    if (doc.size() >= suffix.size() && doc.compare(doc.size() - suffix.size(), suffix.size(), suffix) == 0) {
      g_failed = true;
    }
  }
  Record("QVX2_SetControlParams",
         {std::to_string(handle), std::to_string(mode), Text(p1), Text(p2), Text(p3), Text(p4),
          Text(p5), Text(p6), Text(p7), Text(p8), Text(p9), Text(p10), Text(p11), Text(p12)});
}

QVX_EXPORT int32_t QVX2_SetControlParams2(uint32_t handle, int32_t mode, const char* text) {
  Record("QVX2_SetControlParams2", {std::to_string(handle), std::to_string(mode), Text(text)});
  return 42;
}

QVX_EXPORT void QVX2_SetAdditionParams(uint32_t handle, const char* p1, const char* p2,
                                       const char* p3, const char* p4, const char* p5,
                                       const char* p6, const char* p7, const char* p8) {
  Record("QVX2_SetAdditionParams", {std::to_string(handle), Text(p1), Text(p2), Text(p3),
                                    Text(p4), Text(p5), Text(p6), Text(p7), Text(p8)});
}

QVX_EXPORT void QVX2_SetServerType(uint32_t handle, const char* server_type) {
  Record("QVX2_SetServerType", {std::to_string(handle), Text(server_type)});
}

QVX_EXPORT void QVX2_SetCertInfo(uint32_t handle, const char* certificate, const char* status) {
  Record("QVX2_SetCertInfo", {std::to_string(handle), Text(certificate), Text(status)});
}

// The calls so far, one a line; clears the log. Valid until the next call.
QVX_EXPORT const char* TestFramework_TakeLog() {
  g_taken.swap(g_log);
  g_log.clear();
  return g_taken.c_str();
}

}  // extern "C"
