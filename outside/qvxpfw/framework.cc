#include "outside/qvxpfw/framework.h"

#include <utility>

#include "player/tracing/trace_front.h"

namespace qvxpfw {
namespace {

constexpr char kTraceModule[] = "QVXPFW";

template <size_t N>
std::string DescribeAll(const std::array<const char*, N>& texts) {
  std::string out;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) out += ", ";
    out += DescribeValue(texts[i]);
  }
  return out;
}

}  // namespace

OptionalText CopyText(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

std::string DescribeValue(const char* text) {
  if (text == nullptr) return "null";
  return "(" + std::to_string(std::char_traits<char>::length(text)) + " bytes)";
}

Framework::Framework(uint32_t a, uint32_t b, std::function<void()> quit)
    : a_(a), b_(b), quit_(std::move(quit)) {
  TNDINFO2(kTraceModule, "QVXNewInstance(%u, %u)", a, b);
}

Framework::~Framework() { TNDINFO2(kTraceModule, "QVXDeleteInstance"); }

void Framework::SetControlParams(int32_t mode,
                                 const std::array<const char*, kControlParamCount>& texts) {
  if (mode == kOpenDocumentMode) {
    if (texts[0] == nullptr) {
      TNDWARN2(kTraceModule, "QVX2_SetControlParams mode 1 without a document");
      return;
    }
    OpenDocument(texts[0]);
    return;
  }
  TNDINFO2(kTraceModule, "QVX2_SetControlParams mode %d: %s", mode, DescribeAll(texts).c_str());
  control_mode_ = mode;
  for (size_t i = 0; i < kControlParamCount; ++i) control_[i] = CopyText(texts[i]);
}

int32_t Framework::SetControlParams2(int32_t mode, const char* text) {
  TNDINFO2(kTraceModule, "QVX2_SetControlParams2 mode %d: %s", mode, DescribeValue(text).c_str());
  control2_.emplace_back(mode, CopyText(text));
  return 1;
}

void Framework::SetAdditionParams(const std::array<const char*, kAdditionParamCount>& texts) {
  TNDINFO2(kTraceModule, "QVX2_SetAdditionParams: %s", DescribeAll(texts).c_str());
  for (size_t i = 0; i < kAdditionParamCount; ++i) addition_[i] = CopyText(texts[i]);
}

void Framework::SetServerType(const char* server_type) {
  TNDINFO2(kTraceModule, "QVX2_SetServerType: %s", DescribeValue(server_type).c_str());
  server_type_ = CopyText(server_type);
}

void Framework::SetCertInfo(const char* certificate, const char* status) {
  TNDINFO2(kTraceModule, "QVX2_SetCertInfo: %s, %s", DescribeValue(certificate).c_str(),
           DescribeValue(status).c_str());
  certificate_ = CopyText(certificate);
  certificate_status_ = CopyText(status);
}

void Framework::OpenDocument(std::string path) {
  TNDINFO2(kTraceModule, "QVX2_SetControlParams mode 1: document %s", path.c_str());
  documents_.push_back(std::move(path));
  // Nothing can be played yet, so there is nothing to stay for.
  TNDINFO2(kTraceModule, "cannot play recordings yet; quitting");
  RequestQuit();
}

void Framework::RequestQuit() {
  if (quit_requested_) return;
  quit_requested_ = true;
  if (quit_) quit_();
}

}  // namespace qvxpfw
