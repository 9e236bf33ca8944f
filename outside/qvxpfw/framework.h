// The player framework stand-in: one instance per QVXNewInstance. For now it
// keeps what the launcher hands it, traces each call and asks the
// application to quit once it has been given a document, since it cannot
// play one yet. Reading recordings, channel plug-ins, views and audio will
// hang off this class.
//
// Every text is copied: the launcher's pointers die at its next re-online
// event. The certificate and its status are kept as data only; nothing here
// trusts or distrusts anything because of them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvxpfw {

using OptionalText = std::optional<std::string>;

class Framework {
 public:
  static constexpr size_t kControlParamCount = 12;
  static constexpr size_t kAdditionParamCount = 8;
  // Mode of QVX2_SetControlParams whose first text is a document to open.
  static constexpr int32_t kOpenDocumentMode = 1;

  // quit asks the hosting application to end its run loop; called at most once.
  Framework(uint32_t a, uint32_t b, std::function<void()> quit);
  ~Framework();
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // The launcher's calls.
  void SetControlParams(int32_t mode, const std::array<const char*, kControlParamCount>& texts);
  int32_t SetControlParams2(int32_t mode, const char* text);
  void SetAdditionParams(const std::array<const char*, kAdditionParamCount>& texts);
  void SetServerType(const char* server_type);
  void SetCertInfo(const char* certificate, const char* status);

  // What it holds.
  uint32_t creation_a() const { return a_; }
  uint32_t creation_b() const { return b_; }
  // Settings of the last call in a mode other than kOpenDocumentMode.
  std::optional<int32_t> control_mode() const { return control_mode_; }
  const std::array<OptionalText, kControlParamCount>& control_params() const { return control_; }
  const std::vector<std::pair<int32_t, OptionalText>>& control_params2() const { return control2_; }
  const std::array<OptionalText, kAdditionParamCount>& addition_params() const { return addition_; }
  const OptionalText& server_type() const { return server_type_; }
  const OptionalText& certificate() const { return certificate_; }
  const OptionalText& certificate_status() const { return certificate_status_; }
  // Documents in the order they were given.
  const std::vector<std::string>& documents() const { return documents_; }
  bool quit_requested() const { return quit_requested_; }

 private:
  void OpenDocument(std::string path);
  void RequestQuit();

  uint32_t a_;
  uint32_t b_;
  std::function<void()> quit_;
  bool quit_requested_ = false;
  std::optional<int32_t> control_mode_;
  std::array<OptionalText, kControlParamCount> control_;
  std::vector<std::pair<int32_t, OptionalText>> control2_;
  std::array<OptionalText, kAdditionParamCount> addition_;
  OptionalText server_type_;
  OptionalText certificate_;
  OptionalText certificate_status_;
  std::vector<std::string> documents_;
};

// Text copied from a borrowed C string; nullopt for null.
OptionalText CopyText(const char* text);
// How a launcher-given value is traced: "null" or its size. Parameter-file
// values can carry session secrets, so they never reach the trace in clear.
std::string DescribeValue(const char* text);

}  // namespace qvxpfw
