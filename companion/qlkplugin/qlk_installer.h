// Brings the outdated items of one manifest section into its install
// folder: downloads every archive (at most 8 at once), checks its digest
// and signature, unpacks it into a private temporary folder and, once all
// have arrived, moves the results into place; a shared library becomes a
// versioned file behind a relative link. Ends in exactly one call of the
// complete or the error handler, or in none after cancelUpdate. Handlers
// run on the main run loop.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "companion/qlkplugin/qlk_gpc.h"
#include "companion/tndrnetwork/tndr_network.h"

class QLKInstaller {
 public:
  // The temporary folder is the private temporary folder plus one folder
  // named by hostBundleIdentifier (the application's name when that is no
  // plain name).
  explicit QLKInstaller(const std::string& hostBundleIdentifier);
  ~QLKInstaller();
  QLKInstaller(const QLKInstaller&) = delete;
  QLKInstaller& operator=(const QLKInstaller&) = delete;

  void installSection(std::shared_ptr<QLKGpcSection> section, TNDRRSAKey* key, const std::string& rootURL,
                      QLKCompleteHandler complete, QLKErrorHandler error, QLKProgressHandler progress);
  bool copyFilesForSection(QLKGpcSection& section, TNDRError* error);
  bool cleanTempFiles(TNDRError* error);
  void cancelUpdate();

  std::map<std::string, std::shared_ptr<TNDRNetworkOperation>>& executingDownloads() { return executingDownloads_; }
  TNDROperationQueue& downloadQueue() { return *downloadQueue_; }
  const std::string& tempFolder() const { return tempFolder_; }

 private:
  struct Installation;
  void OnComplete(const std::shared_ptr<Installation>& inst, const std::shared_ptr<QLKGpcFileItem>& item,
                  const std::string& url, const std::vector<uint8_t>& data);
  void OnError(const std::shared_ptr<Installation>& inst, const std::string& url, const TNDRError& error);
  void Fail(const std::shared_ptr<Installation>& inst, const std::string& url, const TNDRError& error);

  std::map<std::string, std::shared_ptr<TNDRNetworkOperation>> executingDownloads_;
  std::unique_ptr<TNDROperationQueue> downloadQueue_;
  std::string tempFolder_;
};
