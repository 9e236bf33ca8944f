// The component manifest "gpcmac.ini" as the companion reads it: sections
// of file items, each item's kind, versioned library names, the digest and
// signature checks of its downloaded archive and its unpacking; and the
// update of the active section, which decides what is outdated on disk and
// hands that to the installer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion/qlkplugin/qlk_docshow.h"
#include "outside/tndrerror/tndr_error.h"
#include "outside/tndrsecurity/tndr_security.h"

class QLKInstaller;

using QLKCompleteHandler = std::function<void()>;
using QLKErrorHandler = std::function<void(const TNDRError&)>;
// Chunk bytes, bytes received so far, total bytes.
using QLKProgressHandler = std::function<void(double, double, double)>;

class QLKGpcFileItem {
 public:
  enum Kind : int32_t { kUnsupported = 0, kApp = 1, kBundle = 2, kFramework = 3, kDylib = 4, kPkg = 5, kOsax = 6 };

  // Fills the item from the ";"-separated list of its 13 attributes.
  bool parse(const std::optional<std::string>& attributes, TNDRError* error);
  int32_t getFileItemType() const;
  // libfoo.dylib at 1.2.3 -> libfoo-1.2.3.dylib; nullopt without ".dylib".
  std::optional<std::string> dylibFullName() const;
  // libfoo-1.2.3.dylib -> 1.2.3.
  static std::optional<std::string> versionFromDylibFileName(const std::string& fileName);

  bool verifyHash(TNDRError* error) const;
  bool verifySignatureWithRSA(TNDRRSAKey* key, TNDRError* error) const;
  // Writes the archive into folder and unpacks it to folder/fileName.
  bool unpackAndWriteToFileWithDirectory(const std::string& folder, TNDRError* error) const;

  int32_t itemType() const { return itemType_; }
  const std::string& fileName() const { return fileName_; }
  const std::string& packName() const { return packName_; }
  const std::string& target() const { return target_; }
  const std::string& version() const { return version_; }
  uint64_t fileSize() const { return fileSize_; }
  uint64_t packSize() const { return packSize_; }
  const std::string& action() const { return action_; }
  const std::string& updateCtl() const { return updateCtl_; }
  const std::string& failCtl() const { return failCtl_; }
  uint64_t osVersion() const { return osVersion_; }
  const std::string& hashValue() const { return hashValue_; }
  const std::string& algorithm() const { return algorithm_; }
  const std::string& signature() const { return signature_; }
  const std::vector<uint8_t>& data() const { return data_; }
  void setData(std::vector<uint8_t> data) { data_ = std::move(data); }
  void clearData() { std::vector<uint8_t>().swap(data_); }

 private:
  int32_t itemType_ = kUnsupported;
  std::string fileName_, packName_, target_, version_;
  uint64_t fileSize_ = 0, packSize_ = 0;
  std::string action_, updateCtl_, failCtl_;
  uint64_t osVersion_ = 0;
  std::string hashValue_, algorithm_, signature_;
  std::vector<uint8_t> data_;
};

class QLKGpcSection {
 public:
  explicit QLKGpcSection(std::string name) : sectionName_(std::move(name)) {}
  static std::shared_ptr<QLKGpcSection> initWithName(std::string name) {
    return std::make_shared<QLKGpcSection>(std::move(name));
  }

  // Fills downloadItems and downloadSize; true when something is outdated.
  bool checkItemsNeedUpdate(bool backwardCompatible);

  const std::string& sectionName() const { return sectionName_; }
  uint64_t count() const { return count_; }
  void setCount(uint64_t n) { count_ = n; }
  std::vector<std::shared_ptr<QLKGpcFileItem>>& items() { return items_; }
  const std::optional<std::string>& installPath() const { return installPath_; }
  void setInstallPath(std::optional<std::string> p) { installPath_ = std::move(p); }
  std::vector<std::shared_ptr<QLKGpcFileItem>>& downloadItems() { return downloadItems_; }
  uint64_t downloadSize() const { return downloadSize_; }
  void setDownloadSize(uint64_t n) { downloadSize_ = n; }

 private:
  std::string sectionName_;
  uint64_t count_ = 0;
  std::vector<std::shared_ptr<QLKGpcFileItem>> items_;
  std::optional<std::string> installPath_;
  std::vector<std::shared_ptr<QLKGpcFileItem>> downloadItems_;
  uint64_t downloadSize_ = 0;
};

class QLKGpc {
 public:
  // hostBundleIdentifier names the installer's temporary folder.
  explicit QLKGpc(const std::string& hostBundleIdentifier = "");
  ~QLKGpc();
  QLKGpc(const QLKGpc&) = delete;
  QLKGpc& operator=(const QLKGpc&) = delete;

  bool parseGpcIni(const std::optional<std::string>& text, TNDRError* error);

  // Brings the active section up to date; exactly one of complete and
  // error is called (none after cancelUpdate).
  void updateActiveSectionWithCompleteHandler(QLKCompleteHandler complete, QLKErrorHandler error,
                                              QLKProgressHandler progress);
  bool isBackwardCompatibleWhenUpdate() const;
  void cancelUpdate();

  QLKDocshow* docshow() const { return docshow_.get(); }
  void setDocshow(std::unique_ptr<QLKDocshow> d) { docshow_ = std::move(d); }
  std::map<std::string, std::shared_ptr<QLKGpcSection>>& sections() { return sections_; }
  QLKInstaller& installer() { return *installer_; }

 private:
  std::unique_ptr<QLKDocshow> docshow_;
  std::map<std::string, std::shared_ptr<QLKGpcSection>> sections_;
  std::unique_ptr<QLKInstaller> installer_;
};

// A manifest file name must be one plain name; an archive path relative,
// without "." or ".." parts, empty parts or "\".
bool QLKGpcIsPlainFileName(const std::string& name);
bool QLKGpcIsSafePackName(const std::string& name);
// The number in the user's locale with grouping ("3,500" in English).
std::string QLKGpcFormatDecimal(uint64_t n);
