/*
 * Decides whether the downloaded extension bundle matches the version the page names, fetches and
 * checks a package when it does not, and then asks the window to load. Init leads to
 * CheckExtension, which either reaches LoadExtension at once or starts a download whose end comes
 * back through the static GpcGetFileNotify. That callback opens the package once, has CheckPackage
 * examine the descriptor and only then unpacks from it. Settings are page parameters read through
 * m_window at the moment of use. A refused package ends in FailPackage, and no load is requested
 * for it.
 */
#include "gpc/plugin/gpc_ext_mgr.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "gpc/common/gpc_time_reporter.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/crypto_wrapper.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/plugin/gpc_window.h"
#include "platform/base/bundle.h"

namespace {

// A function-local static exists from its first use, whatever order globals are set up in.
std::string& PluginPathOverride() {
  static std::string path;
  return path;
}

bool Empty(const char* s) { return !s || !*s; }

}  // namespace

// A non-empty override wins over the lookup. With no loaded bundle of that identifier the result
// is empty, which GetExtensionDir hands on as an empty folder.
std::string GpcPluginBundlePath() {
  if (!PluginPathOverride().empty()) return PluginPathOverride();
  platform::Bundle* b = platform::Bundle::FindLoaded(kGpcPluginIdentifier);
  return b ? b->Path() : std::string();
}

void SetGpcPluginBundlePathForTesting(const std::string& path) { PluginPathOverride() = path; }

// Does nothing unless both parameters are present. The value stays an empty optional unless
// with_value is set, which adds the shared reporter's gpcStartWorkTime.
void CGpcExtMgr::Stamp(const char* key, bool with_value) {
  const char* version = m_window.GetParameter("GpcProductVersion");
  const char* meeting = m_window.GetParameter("MeetingID");
  if (!version || !meeting) return;
  std::optional<double> value;
  if (with_value) value = gpctimereporter::sharedInstance().gpcStartWorkTime;
  gpctimereporter::appendTimeStamp_meetingid_key_value(version, meeting, key, value);
}

// A missing GpcUrlRoot ends the work here with message 100, before the extension on disk is looked
// at.
void CGpcExtMgr::Init() {
  MacDebugTrace("CGpcExtMgr::Init");
  if (!m_window.GetParameter("GpcUrlRoot")) {
    MacErrorTrace("CGpcExtMgr::Init,GpcUrlRoot is nil!");
    m_window.ShowMessage(100, nullptr);
    m_window.StopDownload();
    return;
  }
  // With either version absent there is nothing to compare against, so the window is switched to
  // its own copy. This has to happen before CheckExtension, which reads that choice.
  if (Empty(m_window.GetParameter("GpcUnpackVersion")) || Empty(m_window.GetParameter("GpcExtVersion"))) {
    MacWarnTrace("CGpcExtMgr::Init,GpcUnpackVersion is nil or GpcExtVersion is nil!");
    m_window.SetUseOwnExtension();
  }
  CheckExtension();
}

void CGpcExtMgr::CheckExtension() {
  MacDebugTrace("CGpcExtMgr::CheckExtension");
  Stamp(kGpcJMT1000, true);
  Stamp(kGpcCheckExtension);
  if (m_window.UsesOwnExtension()) {
    LoadExtension();
    return;
  }
  // The temporary path string lives until the whole condition has been evaluated, so its c_str()
  // stays valid throughout NeedUpdate.
  if (!NeedUpdate(GetExtensionPath(false).c_str(), m_window.GetParameter("GpcExtVersion"))) {
    LoadExtension();
    return;
  }
  Stamp(kGpcStartUpdateExtension);
  // GpcGetFileNotify gets this pointer back as its manager argument, so the object has to outlive
  // the download.
  m_window.GetFileAtUrl(&CGpcExtMgr::GpcGetFileNotify, this, GetExtensionUrl().c_str());
}

// A missing file, an unreadable version and a differing version all give true. The test is for
// difference, not age: a file at 2.0 is replaced when the page requires 1.9. Only the required
// text goes through FormalizeVersionString; the file's version is compared as GetFileVersionString
// returned it.
bool CGpcExtMgr::NeedUpdate(const char* path, const char* required) {
  MacDebugTrace("CGpcExtMgr::NeedUpdate,lpszFile=%s,lpszRequireVersion=%s", path ? path : "", required ? required : "");
  if (!path || !FileExists(path)) {
    MacInfoTrace("CGpcExtMgr::NeedUpdate,%s is not exist,need update!", path ? path : "");
    return true;
  }
  std::string want;
  FormalizeVersionString(want, required ? required : "");
  char have[256] = {};
  if (!GetFileVersionString(path, have, sizeof have)) {
    MacInfoTrace("CGpcExtMgr::NeedUpdate,get %s version info failed,need update!", path);
    return true;
  }
  if (want != have) {
    MacInfoTrace("CGpcExtMgr::NeedUpdate,%s need update from [%s] to [%s]!", path, have, want.c_str());
    return true;
  }
  MacInfoTrace("CGpcExtMgr::NeedUpdate,%s is not need update!", path);
  return false;
}

// The name becomes a single path component, so one with a slash is dropped. Empty names and names
// above 64 characters also fall back to the default: "abc" gives "abc.bundle", "a/b" gives
// "kqgpcext64.bundle".
std::string CGpcExtMgr::GetExtensionName() const {
  const char* name = m_window.GetParameter("GpcExtName");
  std::string out = name ? name : "";
  if (out.find('/') != std::string::npos) {
    MacWarnTrace("Invalid char '/' for GpcExtName, use default kqgpcext64");
    out.clear();
  }
  if (out.empty() || out.size() > 64) out = kGpcDefaultExtName;
  return out + ".bundle";
}

// An empty result means the base folder is unknown. Callers must test for it before appending, or
// they would build a path from the file system root.
std::string CGpcExtMgr::GetExtensionDir(bool own_copy) const {
  if (own_copy) {
    std::string plugin = GpcPluginBundlePath();
    return plugin.empty() ? std::string() : plugin + "/Frameworks";
  }
  std::string support = GetApplicationSupportDirectory();
  if (support.empty()) return std::string();
  if (support.back() != '/') support += '/';
  return support + kGpcTandorFolder;
}

// GpcExtName affects only the downloaded copy; the one inside the plug-in is looked up under the
// default name.
std::string CGpcExtMgr::GetExtensionPath(bool own_copy) const {
  std::string dir = GetExtensionDir(own_copy);
  if (dir.empty()) return dir;
  return dir + "/" + (own_copy ? std::string(kGpcDefaultExtName) + ".bundle" : GetExtensionName());
}

std::string CGpcExtMgr::GetExtensionUrl() const {
  const char* root = m_window.GetParameter("GpcUrlRoot");
  if (!root) {
    MacErrorTrace("CGpcExtMgr::GetExtensionUrl,GpcUrlRoot is nil!");
    return std::string();
  }
  size_t n = strlen(root);
  if (n == 0 || n >= 950) {
    MacErrorTrace("CGpcExtMgr::GetExtensionUrl,GpcUrlRoot is nil or lenth is over!");
    return root;
  }
  // A root ending in "client", no GpcExtName and the method "7ZIP" give
  // "client/kqgpcext64.bundle.7z". The method is matched without regard to case, and anything
  // else, or none, selects zip.
  std::string url = root;
  if (url.back() != '/') url += '/';
  const char* name = m_window.GetParameter("GpcExtName");
  if (!name) MacWarnTrace("CGpcExtMgr::GetExtensionUrl,GpcExtName is nil!");
  url += name ? name : kGpcDefaultExtName;
  const char* method = m_window.GetParameter("GpcCompressMethod");
  url += (method && strcasecmp(method, "7zip") == 0) ? ".bundle.7z" : ".bundle.zip";
  return url;
}

void CGpcExtMgr::LoadExtension() { m_window.RequestLoad(); }

// The steps build on each other: the digest ties the open file to the page's hash, the trust check
// accepts the signer, and the signer's key then verifies the signature over that digest. Missing
// values and a wrong digest give 111; certificate and signature failures give 103.
int CGpcExtMgr::CheckPackage(int fd) {
  const char* lock = m_window.GetParameter("gpcsitelock");
  const char* hash = m_window.GetParameter("GpcExtHash");
  const char* method = m_window.GetParameter("GpcHashMethod");
  const char* signature = m_window.GetParameter("GpcExtSignature");
  const char* certification = m_window.GetParameter("GpcCertification");
  // The lock value only selects the wording of a trace below. Neither value skips a check.
  if (!lock) lock = "1";
  const bool no_hash = Empty(hash);
  // The literal text "null" counts as no certification.
  const bool no_cert = Empty(certification) || strcmp(certification, "null") == 0;
  if (fd < 0 || no_hash || no_cert) {
    if (strcmp(lock, "0") == 0 && fd >= 0)
      MacErrorTrace(
          "CGpcExtMgr::GpcGetFileNotify,gpcsitelock is 0 means it run not check domain mode. we will check "
          "hashvalue of current package but hash or certification is invalid!");
    else if (no_hash)
      MacErrorTrace("CGpcExtMgr::GpcGetFileNotify,Check domain is pass, but Hash value is nil!");
    else if (no_cert)
      MacErrorTrace("CGpcExtMgr::GpcGetFileNotify,Check domain is pass, but Certification is nil!");
    return 111;
  }
  MacInfoTrace("CGpcExtMgr::GpcGetFileNotify, start to check site lock");
  std::string digest;
  if (method && strcmp(method, "sha1") == 0)
    digest = Sha1OfDescriptor(fd);
  else if (method && strcmp(method, "sha256") == 0)
    digest = Sha256OfDescriptor(fd);
  // A missing or unlisted GpcHashMethod leaves the digest empty and is refused here. Method names
  // are matched exactly, so "SHA256" is refused too, and the hash comparison is case-sensitive as
  // well.
  if (digest.empty() || digest != hash) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify,hash value not same,local hash=%s, remote hash= %s!", digest.c_str(),
                  hash);
    return 111;
  }
  if (Empty(signature)) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify, GpcExtSignature value is nil!");
    return 111;
  }
  std::vector<uint8_t> signature_bytes = base64Decode(signature);
  if (strlen(certification) <= 10) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify,invalid certification!");
    return 103;
  }
  // The last piece is the signer; undecodable intermediates are skipped.
  std::vector<std::string> pieces;
  std::string text = certification;
  // Splits at each bar: "A|B|C" yields three pieces, with C as the signer and A and B as
  // intermediates. Text without a bar yields one piece, the signer alone.
  for (size_t start = 0;;) {
    size_t bar = text.find('|', start);
    pieces.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  GpcCert signer = SecFromData(base64Decode(pieces.back()));
  if (!signer) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify,invalid certification!");
    return 103;
  }
  // The certificates are owned by intermediates, while untrusted only borrows their pointers. Both
  // must stay in place until TrustCertification returns, and get() must come before the move.
  std::vector<GpcCert> intermediates;
  std::vector<x509_st*> untrusted;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    GpcCert c = SecFromData(base64Decode(pieces[i]));
    if (!c) continue;
    untrusted.push_back(c.get());
    intermediates.push_back(std::move(c));
  }
  if (!TrustCertification(signer.get(), untrusted)) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify, invalid certification file or cannot believe!");
    return 103;
  }
  CryptoWrapper& crypto = CryptoWrapper::sharedInstance();
  // AllowsCodeSigning can be unset in the wrapper. That refuses the package instead of skipping
  // the test.
  if (!crypto.AllowsCodeSigning || !crypto.AllowsCodeSigning(signer.get())) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify, the certification may not sign code!");
    return 103;
  }
  std::optional<std::string> name = CommonNameOfCert(signer.get());
  if (!name || name->empty()) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify, invalid certification file or cannot believe, No common name!");
    return 103;
  }
  if (!GpcIsAcceptedSignerName(*name)) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify, the common name %s has a wrong suffix!", name->c_str());
    return 103;
  }
  GpcKey key = RSAFromCertification(signer.get());
  if (!key) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify, Failed to get public RSA object from certification!");
    return 103;
  }
  // The signature is verified over the digest text computed above, not over the file's bytes, so
  // it must be the same string that matched the page's hash.
  if (signature_bytes.empty() || !verifyDataWithSSL(key.get(), digest, signature_bytes)) {
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify, verify signature failed!");
    return 103;
  }
  return 0;
}

// Leaves the descriptor alone; the caller closes it first.
void CGpcExtMgr::FailPackage(int message) {
  m_window.ShowMessage(message, nullptr);
  m_window.StopDownload();
}

// Progress notices are ignored. A failed download arrives as finished with a null file, which
// leaves fd at -1 and makes CheckPackage answer 111.
void CGpcExtMgr::GpcGetFileNotify(void* /*cookie*/, void* manager, int32_t kind, const void* file) {
  MacDebugTrace("CGpcExtMgr::GpcGetFileNotify,GPCGetFileNotifyMessageType=%d", kind);
  if (kind != kGpcGetFileFinished || !manager) return;
  CGpcExtMgr* self = static_cast<CGpcExtMgr*>(manager);
  self->Stamp(kGpcFinishDownloadExtension);
  const char* path = static_cast<const char*>(file);
  // One descriptor for the check and the unpack: a file put in the
  // package's place after the check is never read.
  int fd = path ? open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
  int message = self->CheckPackage(fd);
  if (message != 0) {
    if (fd >= 0) close(fd);
    self->FailPackage(message);
    return;
  }
  // A zero message implies an open descriptor and therefore a non-null path, so path can be used
  // from here on.
  std::string dest = self->GetExtensionPath(false);
  MacInfoTrace("CGpcExtMgr::GpcGetFileNotify,Unpack extension from %s to %s", path, dest.c_str());
  int rc = self->m_window.UnpackFileFrom(path, fd, dest.c_str());
  close(fd);
  self->Stamp(kGpcFinishUpdateExtension);
  if (rc == 0)
    MacInfoTrace("CGpcExtMgr::GpcGetFileNotify,Load extension : %s", dest.c_str());
  else
    MacErrorTrace("CGpcExtMgr::GpcGetFileNotify,Fail to decompress extension!");
  // The load is requested whatever rc was; a failed unpack only changes the trace.
  self->LoadExtension();
}
