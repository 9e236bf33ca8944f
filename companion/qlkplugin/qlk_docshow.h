// The parameter set of one launch request: the launch parameters, the
// product-version folder that components are installed into and the
// parameter file is written to, and the key that checks component
// signatures.
#pragma once

#include <optional>
#include <string>

#include "companion/qlkbase/qlk_value.h"
#include "outside/tndrerror/tndr_error.h"
#include "outside/tndrsecurity/tndr_security.h"

class QLKDocshow {
 public:
  // Copies the parameters and finds (making it when missing) the install
  // folder; when that fails the folder stays absent and the error is logged.
  explicit QLKDocshow(QLKValue::Dictionary parameters);
  static QLKDocshow initWithDataParam(QLKValue::Dictionary parameters) { return QLKDocshow(std::move(parameters)); }
  ~QLKDocshow();
  QLKDocshow(QLKDocshow&& o) noexcept;
  QLKDocshow& operator=(QLKDocshow&&) = delete;
  QLKDocshow(const QLKDocshow&) = delete;
  QLKDocshow& operator=(const QLKDocshow&) = delete;

  // <Application Support>/Tandor Folder/<gpcproductversion>, created with
  // its parents when missing. The version must be one plain folder name.
  std::optional<std::string> extractInstallPath(TNDRError* error);
  // The key of "gpccertification", built once; null (error set on the
  // first call) when it cannot be built.
  TNDRRSAKey* sharedRSA(TNDRError* error);
  // Writes "tandorparameters.txt" into the install folder, one record per
  // parameter ended by a line feed, replacing the old file atomically.
  bool saveToFile(TNDRError* error);

  const QLKValue::Dictionary& data() const { return data_; }
  void setData(QLKValue::Dictionary data) { data_ = std::move(data); }
  const std::optional<std::string>& installPath() const { return installPath_; }
  void setInstallPath(std::optional<std::string> path) { installPath_ = std::move(path); }

  // A parameter's text ("" when absent or not text).
  std::string text(const std::string& key) const;

 private:
  QLKValue::Dictionary data_;
  std::optional<std::string> installPath_;
  TNDRRSAKey* rsa_ = nullptr;
  bool rsaTried_ = false;
  TNDRError rsaError_;
};
