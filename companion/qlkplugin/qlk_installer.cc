#include "companion/qlkplugin/qlk_installer.h"

#include <curl/curl.h>
#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkplugin/qlk_fs.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "platform/base/paths.h"

namespace {

TNDRError Make(const char* domain, long code, std::string text) {
  TNDRError e;
  e.domain = domain;
  e.code = code;
  e.localizedDescription = std::move(text);
  return e;
}

TNDRError DownloadFailed(const TNDRError& underlying) {
  TNDRError e = Make(QLKCommonPluginErrorDomain, 4, "Download file item failed");
  e.underlying = std::make_shared<TNDRError>(underlying);
  return e;
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// An absolute http(s) URL.
bool ParsesAsURL(const std::string& url) {
  CURLU* h = curl_url();
  if (!h) return false;
  bool ok = curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  if (ok) {
    char* scheme = nullptr;
    ok = curl_url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
         (strcmp(scheme, "http") == 0 || strcmp(scheme, "https") == 0);
    curl_free(scheme);
  }
  curl_url_cleanup(h);
  return ok;
}

}  // namespace

struct QLKInstaller::Installation {
  std::shared_ptr<QLKGpcSection> section;
  TNDRRSAKey* key = nullptr;
  QLKCompleteHandler complete;
  QLKErrorHandler error;
  QLKProgressHandler progress;
  size_t itemCount = 0;
  uint64_t downloadSize = 0;
  size_t done = 0;
  double received = 0.0;
  bool ended = false;
};

QLKInstaller::QLKInstaller(const std::string& hostBundleIdentifier)
    : downloadQueue_(std::make_unique<TNDROperationQueue>(static_cast<int>(qlk_web_max_concurrent))) {
  const std::string name = IsPlainName(hostBundleIdentifier) ? hostBundleIdentifier : platform::paths::ApplicationName();
  const std::string base = platform::paths::TemporaryItemsFolder();
  tempFolder_ = (base.empty() ? platform::paths::TemporaryItemsFolderPath() : base) + "/" + name;
  QLK_PLUGIN_LOG(2, "tmpFolder: %s", tempFolder_.c_str());
  if (base.empty() || !platform::paths::MakeDirectories(tempFolder_, 0700))
    QLK_PLUGIN_LOG(8, "Create temp folder failed: %s", base.empty() ? "no private temporary folder" : strerror(errno));
}

QLKInstaller::~QLKInstaller() {
  executingDownloads_.clear();
  downloadQueue_->cancelAllOperations();
}

void QLKInstaller::installSection(std::shared_ptr<QLKGpcSection> section, TNDRRSAKey* key, const std::string& rootURL,
                                  QLKCompleteHandler complete, QLKErrorHandler error, QLKProgressHandler progress) {
  auto inst = std::make_shared<Installation>();
  inst->section = section;
  inst->key = key;
  inst->complete = std::move(complete);
  inst->error = std::move(error);
  inst->progress = std::move(progress);
  inst->itemCount = section->downloadItems().size();
  inst->downloadSize = section->downloadSize();
  QLK_PLUGIN_LOG(2, "Root URL: %s", rootURL.c_str());

  // Every URL is checked before the first download starts: one archive
  // listed twice, or one that forms no URL, ends the installation at once.
  std::set<std::string> seen;
  for (const auto& item : section->downloadItems()) {
    const std::string url = rootURL + "/" + item->packName();
    TNDRError failure;
    if (!ParsesAsURL(url)) {
      failure = DownloadFailed(Make(kTNDRNetworkErrorDomain, 0, "Request URL invalid: " + url));
    } else if (!seen.insert(url).second) {
      failure = Make(QLKCommonPluginErrorDomain, 4, "Archive listed twice in section: " + url);
    } else {
      continue;
    }
    inst->ended = true;
    if (inst->error) inst->error(failure);
    return;
  }

  for (const auto& item : section->downloadItems()) {
    const std::string url = rootURL + "/" + item->packName();
    auto running = executingDownloads_.find(url);
    if (running != executingDownloads_.end()) {
      QLK_PLUGIN_LOG(2, "Cancel previous web operation: %s", url.c_str());
      running->second->cancel();
      executingDownloads_.erase(running);
    }
    QLK_PLUGIN_LOG(2, "Download begin: %s", item->fileName().c_str());
    auto op = TNDRNetworkOperation::initWithURL(
        url, [this, inst, item, url](const std::vector<uint8_t>& data) { OnComplete(inst, item, url, data); },
        [this, inst, url](const TNDRError& e) { OnError(inst, url, e); },
        [inst](double chunk, double again, double) {
          inst->received += again;
          if (inst->progress) inst->progress(chunk, inst->received, static_cast<double>(inst->downloadSize));
        });
    op->setTimeoutInterval(180.0);
    if (item->packSize() > 0) op->setMaxBodySize(static_cast<size_t>(item->packSize()));
    executingDownloads_[url] = op;
    downloadQueue_->addOperation(op);
  }
}

void QLKInstaller::Fail(const std::shared_ptr<Installation>& inst, const std::string& url, const TNDRError& error) {
  downloadQueue_->cancelAllOperations();
  executingDownloads_.erase(url);
  if (inst->ended) return;
  inst->ended = true;
  if (inst->error) inst->error(error);
}

void QLKInstaller::OnComplete(const std::shared_ptr<Installation>& inst, const std::shared_ptr<QLKGpcFileItem>& item,
                              const std::string& url, const std::vector<uint8_t>& data) {
  QLK_PLUGIN_LOG(2, "Download end: %s", item->fileName().c_str());
  // The body is taken from its operation rather than copied.
  std::shared_ptr<TNDRNetworkOperation> op;
  if (auto it = executingDownloads_.find(url); it != executingDownloads_.end()) op = it->second;
  executingDownloads_.erase(url);
  if (inst->ended) return;
  item->setData(op && &op->data() == &data ? op->takeData() : data);
  TNDRError error;
  bool ok = item->verifyHash(&error) && item->verifySignatureWithRSA(inst->key, &error);
  if (!ok) {
    QLK_PLUGIN_LOG(2, "Verify hash & signature failed: %s", item->packName().c_str());
  } else {
    ok = item->unpackAndWriteToFileWithDirectory(tempFolder_, &error);
  }
  item->clearData();
  if (!ok) {
    Fail(inst, url, error);
    return;
  }
  if (++inst->done < inst->itemCount) return;
  inst->ended = true;
  TNDRError copyError;
  if (copyFilesForSection(*inst->section, &copyError)) {
    if (inst->complete) inst->complete();
  } else if (inst->error) {
    inst->error(copyError);
  }
}

void QLKInstaller::OnError(const std::shared_ptr<Installation>& inst, const std::string& url, const TNDRError& error) {
  Fail(inst, url, error.domain == QLKUserActionErrorDomain ? error : DownloadFailed(error));
}

bool QLKInstaller::copyFilesForSection(QLKGpcSection& section, TNDRError* error) {
  const std::string folder = section.installPath().value_or("");
  for (const auto& item : section.downloadItems()) {
    const std::string dest = folder + "/" + item->fileName();
    const std::string source = tempFolder_ + "/" + item->fileName();
    // The old copy goes only when the new one is there to replace it.
    if (!QLKItemExists(source)) {
      QLK_PLUGIN_LOG(4, "Can not find extracted package: %s", source.c_str());
      if (error) *error = Make(QLKCommonPluginErrorDomain, 4, "Can not find extracted package: " + source);
      return false;
    }
    if (item->itemType() == QLKGpcFileItem::kDylib) {
      const std::optional<std::string> full = item->dylibFullName();
      if (!full) {
        if (error) *error = Make(QLKCommonPluginErrorDomain, 4, "No versioned name for " + item->fileName());
        return false;
      }
      if (QLKItemExists(dest)) {
        std::string target = QLKReadLink(dest);
        if (!target.empty()) {
          if (target.front() != '/') target = folder + "/" + target;
          if (QLKItemExists(target)) {
            if (!QLKRemoveItem(target, error)) return false;
            QLK_PLUGIN_LOG(2, "Link dest removed: %s", target.c_str());
          }
        }
        if (!QLKRemoveItem(dest, error)) return false;
      }
      const std::string versioned = folder + "/" + *full;
      if (!QLKRemoveItem(versioned, error)) return false;
      if (!QLKMoveItem(source, versioned, error)) return false;
      if (!QLKCreateSymbolicLink(dest, *full, error)) return false;
      QLK_PLUGIN_LOG(2, "Link created from %s to %s", dest.c_str(), versioned.c_str());
    } else {
      if (!QLKRemoveItem(dest, error)) return false;
      if (!QLKMoveItem(source, dest, error)) return false;
    }
  }
  return true;
}

bool QLKInstaller::cleanTempFiles(TNDRError* error) {
  DIR* dir = opendir(tempFolder_.c_str());
  if (!dir) return true;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : names)
    if (!QLKRemoveItem(tempFolder_ + "/" + name, error)) return false;
  return true;
}

void QLKInstaller::cancelUpdate() {
  downloadQueue_->cancelAllOperations();
  executingDownloads_.clear();
  cleanTempFiles(nullptr);
}
