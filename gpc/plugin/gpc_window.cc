#include "gpc/plugin/gpc_window.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "gpc/common/gpc_time_reporter.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_url_encode.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/lib7zip/lib7zip.h"
#include "gpc/common/gpc_deployment.h"
#include "gpc/plugin/gpc_provider.h"
#include "gpc/plugin/gpc_trace_catcher.h"
#include "gpc/plugin/np_browser.h"
#include "gpc/plugin/parameter_file.h"
#include "platform/base/bundle.h"

namespace {

int32_t OwnStreamCallback(GPCMessage* message) {
  return message && message->userData ? static_cast<CGpcWindow*>(message->userData)->OnGpcStreamMessage(message) : 0;
}

bool EqualsIgnoringCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

constexpr char kMessageKey[] = "Setup was unsuccessful. Please restart browser and try again.\n\n\nError [%d]";

// Joins a query to an endpoint the page gave: "?" when it has none, "&"
// unless it already ends in a separator. An endpoint without "?" that ends
// in "&" is malformed and used as it is.
std::string JoinQuery(const std::string& endpoint, const std::string& query, bool* malformed) {
  *malformed = false;
  bool has_query = endpoint.find('?') != std::string::npos;
  char last = endpoint.empty() ? '\0' : endpoint.back();
  if (!has_query) {
    if (last == '&') {
      *malformed = true;
      return endpoint;
    }
    return endpoint + "?" + query;
  }
  if (last == '?' || last == '&') return endpoint + query;
  return endpoint + "&" + query;
}

}  // namespace

bool ValidateParameterLength(const char* name, const char* value) {
  if (!name || !value) return false;
  size_t n = strlen(value);
  if (EqualsIgnoringCase(name, "GpcProductVersion") || EqualsIgnoringCase(name, "GpcProductRoot")) return n <= 32;
  if (EqualsIgnoringCase(name, "GpcComponentName")) return n <= 64;
  return true;
}

CGpcWindow::CGpcWindow(NPP instance)
    : m_nppInstance(instance),
      m_extMgr(std::make_unique<CGpcExtMgr>(*this)),
      m_provider(std::make_unique<CGpcProvider>(instance, this)) {
  m_timer = platform::ScopedTimer(platform::RunLoop::Current(), platform::Duration(0), kGpcTimerInterval,
                                  [this] { OnTimer(); });
}

CGpcWindow::~CGpcWindow() {
  ExitExtension();
  CleanupDownloadingStreamFiles();
  if (m_lib7zip) dlclose(m_lib7zip);
}

bool CGpcWindow::ValidateParameterLength(const char* name, const char* value) const {
  return ::ValidateParameterLength(name, value);
}

bool CGpcWindow::FApprovedDomain(const char* url, uint32_t flags, const IObjectSafetySiteLock::SiteList* list,
                                 int32_t count) {
  MacDebugTrace("CGpcWindow::FApprovedDomain,url=%s", url ? url : "");
  if (CSiteCheckBase::FApprovedDomain(url, flags, list, count)) return true;
  const char* lock = GetParameter("gpcsitelock");
  if (!lock && m_embedNames) {
    for (int32_t i = 0; i < m_embedCount; ++i)
      if (EqualsIgnoringCase(m_embedNames[i], "gpcsitelock")) {
        lock = m_embedValues[i];
        break;
      }
  }
  if (!lock) lock = "1";
  MacInfoTrace("siteLockFlag = %s", lock);
  return strcmp(lock, "0") == 0 && GpcDeploymentSettings().allow_site_lock_off;
}

bool CGpcWindow::SetParameters(int32_t count, const char* const* names, const char* const* values) {
  if (count < 0 || (count > 0 && (!names || !values))) return false;
  // The root is checked before anything is written, and the file carries
  // the accepted (https) form the launcher will use.
  std::vector<std::string> checked(values, values + count);
  m_embedNames = names;
  m_embedValues = values;
  m_embedCount = count;
  bool refused = false;
  for (int32_t i = 0; i < count && !refused; ++i) {
    if (!names[i] || !values[i]) continue;
    if (EqualsIgnoringCase(names[i], "GpcUrlRoot")) {
      std::string root = CorrectSchemaofUrlRoot(values[i]);
      if (root.empty()) {
        MacErrorTrace("CGpcWindow::SetParameters, Mac parameter[%s,%s] is not corrent!", names[i], values[i]);
        refused = true;
      }
      checked[i] = root;
    }
  }
  m_embedNames = nullptr;
  m_embedValues = nullptr;
  m_embedCount = 0;
  if (refused) return false;

  std::vector<const char*> checked_values;
  for (const std::string& v : checked) checked_values.push_back(v.c_str());
  if (!SaveParameters(count, names, checked_values.data())) {
    MacErrorTrace("CGpcWindow::SetParameters,call SaveParameters is failed!");
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const char* name = names[i] ? names[i] : "";
    MacInfoTrace("CGpcWindow::SetParameters,%d : %s = %s ", i, name, checked_values[i]);
    m_params.push_back(std::make_unique<CItem>(CItem{name, checked[i]}));
  }
  m_stopped = 0;
  return true;
}

void CGpcWindow::StoreParameter(const std::string& name, const std::string& value) {
  if (name.empty() || value.empty()) return;
  for (auto& item : m_params) {
    if (EqualsIgnoringCase(item->name.c_str(), name.c_str())) {
      item->value = value;
      return;
    }
  }
  m_params.push_back(std::make_unique<CItem>(CItem{name, value}));
}

bool CGpcWindow::SetParameter(const char* name, const char* value) {
  if (!name || !value) return false;
  bool length_ok = ValidateParameterLength(name, value);
  if (EqualsIgnoringCase(name, "GpcUrlRoot")) {
    std::string root = CorrectSchemaofUrlRoot(value);
    if (!root.empty() && length_ok) {
      StoreParameter(name, root);
      MacInfoTrace("CGpcWindow::SetParameter :[%s],[%s]", name, root.c_str());
      return true;
    }
  } else if (length_ok) {
    StoreParameter(name, value);
    return true;
  }
  MacErrorTrace("CGpcWindow::SetParameter, Mac parameter[%s,%s] is not corrent!", name, value);
  return false;
}

const char* CGpcWindow::GetParameter(const char* name) const {
  if (!name) return nullptr;
  for (const auto& item : m_params) {
    if (!item->name.empty() && EqualsIgnoringCase(item->name.c_str(), name))
      return item->value.empty() ? nullptr : item->value.c_str();
  }
  return nullptr;
}

bool CGpcWindow::GetParameterAt(int32_t index, const char** name, const char** value) const {
  if (!name || !value || index < 0 || index >= GetParameterCount()) return false;
  const CItem& item = *m_params[static_cast<size_t>(index)];
  *name = item.name.empty() ? nullptr : item.name.c_str();
  *value = item.value.empty() ? nullptr : item.value.c_str();
  return true;
}

void CGpcWindow::RequestHostPage() {
  if (m_hostPageRequested || !m_nppInstance) return;
  NPError err =
      NPN_GetURLNotify(m_nppInstance, kGpcHostPageRequest, nullptr, reinterpret_cast<void*>(NOTIFICATION_GET_HOSTSITE));
  if (err == NPERR_NO_ERROR)
    m_hostPageRequested = true;
  else
    MacWarnTrace("CGpcWindow::OnTimer,requesting the host page failed: %d", err);
}

void CGpcWindow::OnTimer() {
  if (m_stopped) {
    CheckLocationChanging();
    return;
  }
  if (!m_hostPageApproved) {
    RequestHostPage();
    CheckLocationChanging();
    return;
  }
  if (!m_managerStarted) {
    m_managerStarted = 1;
    m_extMgr->Init();
  }
  if (m_loadRequest) {
    m_loadRequest = false;
    InitExtension();
  }
  if (m_gpcHeartbeat) {
    ++m_heartbeats;
    m_gpcHeartbeat(GetGpcCookie(), m_extHandle);
  }
  if (m_reentrance > 0) return;
  ++m_reentrance;
  CheckFileDownloading();
  CheckLocationChanging();
  --m_reentrance;
}

int16_t CGpcWindow::SetWindow(void* window) {
  if (!m_nativeWindow && window) m_nativeWindow = window;
  if (m_gpcSetWindow) m_gpcSetWindow(GetGpcCookie(), window, m_extHandle);
  return 0;
}

bool CGpcWindow::HandleEvent(void* event, bool flag) {
  return m_gpcHandleEvent && m_gpcHandleEvent(GetGpcCookie(), event, flag ? 1 : 0, m_extHandle) != 0;
}

void CGpcWindow::OnHostPageData(const void* data, int32_t length) {
  if (!data || length <= 0) return;
  std::string url(static_cast<const char*>(data), static_cast<size_t>(length));
  url.resize(strlen(url.c_str()));
  MacInfoTrace("NPWRAP : NPP_Write,The URL of the host page: %s", url.c_str());
  std::vector<IObjectSafetySiteLock::SiteList> sites = rgslTrustedSites();
  if (FApprovedDomain(url.c_str(), 0, sites.data(), static_cast<int32_t>(sites.size()))) {
    m_hostPageApproved = true;
    m_stopped = 0;
  } else {
    ShowMessage(111, nullptr);
  }
}

bool CGpcWindow::ChangeLocation(const char* frame, const char* url) {
  MacDebugTrace("CGpcWindow::ChangeLocation");
  AddFrameTargetLocation(frame, url);
  return true;
}

void CGpcWindow::AddFrameTargetLocation(const char* frame, const char* url) {
  if (!url) {
    MacWarnTrace("CGpcWindow::AddFrameTargetLocation,url is nil!");
    return;
  }
  m_frameTargets.push_back(CFrameTarget{frame ? frame : "", url, false, 0});
}

const CFrameTarget* CGpcWindow::GetNextFrameTargetLocation() const {
  return m_frameTargets.empty() ? nullptr : &m_frameTargets.front();
}

void CGpcWindow::RemoveNextFrameTargetLocation() {
  if (!m_frameTargets.empty()) m_frameTargets.pop_front();
}

void CGpcWindow::CheckLocationChanging() {
  if (!m_nppInstance) {
    MacWarnTrace("CGpcWindow::CheckLocationChanging,m_nppInstance is nil!");
    return;
  }
  if (m_frameTargets.empty() || m_frameTargets.front().requested) return;
  CFrameTarget& target = m_frameTargets.front();
  const char* frame = target.frame.empty() ? nullptr : target.frame.c_str();
  NPError err = NPN_GetURLNotify(m_nppInstance, target.url.c_str(), frame, &target);
  if (err == NPERR_NO_ERROR) {
    target.requested = true;
    if (frame)
      MacInfoTrace("CGpcWindow::CheckLocationChanging,Requesting url[%s] at frame[%s] succeeded!", target.url.c_str(),
                   frame);
    else
      MacInfoTrace("CGpcWindow::CheckLocationChanging,Requesting url[%s] succeeded!", target.url.c_str());
  } else if (frame) {
    MacWarnTrace("CGpcWindow::CheckLocationChanging,Requesting url[%s] at frame[%s] failed!", target.url.c_str(),
                 frame);
  } else {
    MacWarnTrace("CGpcWindow::CheckLocationChanging,Requesting url[%s] failed!", target.url.c_str());
  }
}

NPError CGpcWindow::OnNppDestroyStream(NPStream* stream, NPReason reason) {
  if (!stream || !stream->url) {
    MacWarnTrace("CGpcWindow::OnNppDestroyStream,stream or request url is nil!");
    return NPERR_NO_DATA;
  }
  if (m_frameTargets.empty()) return NPERR_NO_ERROR;
  CFrameTarget& target = m_frameTargets.front();
  if (!target.url.empty() && (target.url == stream->url || stream->notifyData == &target)) {
    target.requested = false;
    if (reason == NPRES_DONE) m_frameTargets.pop_front();
  }
  return NPERR_NO_ERROR;
}

void CGpcWindow::OnGetUrlNotify(const char* url, NPReason reason) {
  if (url && !m_frameTargets.empty() && EqualsIgnoringCase(m_frameTargets.front().url.c_str(), url)) {
    CFrameTarget& target = m_frameTargets.front();
    target.requested = false;
    if (reason == NPRES_DONE) {
      m_frameTargets.pop_front();
      return;
    }
    ++target.retries;
    MacWarnTrace("CGpcWindow::OnGetUrlNotify,url[%s] failed, retry count : %d", url, target.retries);
    if (target.retries >= 4) {
      MacErrorTrace("CGpcWindow::OnGetUrlNotify,url[%s] failed after 3 times retry,remove this target!", url);
      m_frameTargets.pop_front();
    }
    return;
  }
  MacDebugTrace("CGpcWindow::OnGetUrlNotify,%zu frame targets", m_frameTargets.size());
}

std::string CGpcWindow::LoadResourceString(int number) const {
  if (number != 100 && number != 103 && number != 107 && number != 109 && number != 111) return "";
  std::string format = kMessageKey;
  std::string table = std::string("Localizable_") + localizedExtNameFromLanguageID(GetParameter("gpclocalsetting"));
  if (platform::Bundle* bundle = platform::Bundle::FindLoaded(kGpcPluginIdentifier)) {
    if (auto text = bundle->LocalizedString(kMessageKey, table)) format = *text;
  }
  if (format.empty() || format.find("%d") == std::string::npos) {
    MacErrorTrace("CGpcWindow::LoadResourceString,invalid format string,nResourceId[%d]", number);
    return "";
  }
  // The table's text is ours but is still only filled where its %d stands.
  std::string out = format;
  size_t at = out.find("%d");
  out.replace(at, 2, std::to_string(number));
  return out;
}

void CGpcWindow::ShowMessage(int number, const char* /*detail*/) {
  WriteErrorLog(number, nullptr);
  std::string text = LoadResourceString(number);
  if (text.empty()) {
    MacErrorTrace("CGpcWindow::ShowMessage,get [%d] resource string failed!", number);
    return;
  }
  ShowMessage(text.c_str());
}

void CGpcWindow::ShowMessage(const char* text) {
  if (!text) return;
  size_t capacity = 6 * strlen(text);
  std::vector<char> encoded(capacity + 1);
  URLEncode(text, encoded.data(), capacity);
  const char* page = GetParameter("GpcErrorPageUrl");
  if (!page) {
    MacErrorTrace("CGpcWindow::ShowMessage: ErrorPageURL is nil.");
    return;
  }
  bool malformed = false;
  std::string url = JoinQuery(page, std::string("ErrorType=1&ErrorMsg=") + encoded.data(), &malformed);
  if (malformed) MacWarnTrace("CGpcWindow::ShowMessage: ErrorPageURL is not right.");
  MacInfoTrace("CGpcWindow::ShowMessage,url is %s", url.c_str());
  ChangeLocation("_top", url.c_str());
}

int CGpcWindow::WriteErrorLog(int code, const char* detail) {
  MacInfoTrace("CGpcWindow::WriteErrorLog,errorcode =%d", code);
  std::string traces = GPCTraceCatcher::sharedInstance()->QueryTraces(true);
  const char* logging = GetParameter("LoggingURL");
  const char* meeting = GetParameter("MeetingID");
  const char* session = GetParameter("SessionID");
  if (!logging) {
    MacWarnTrace("CGpcWindow::WriteErrorLog,LoggingURL is nil!");
    return 0;
  }
  if (!meeting) {
    MacWarnTrace("CGpcWindow::WriteErrorLog,MeetingID is nil!");
    return 0;
  }
  if (!session) {
    MacWarnTrace("CGpcWindow::WriteErrorLog,SessionID is nil!");
    return 0;
  }
  MacInfoTrace("CGpcWindow::WriteErrorLog,JMF parameters: %s,%s,%s", logging, meeting, session);
  std::string query =
      std::string("ConfID=") + meeting + "&SessionID=" + session + "&Module=1&ErrorCode=" + std::to_string(code);
  if (detail) query += std::string("&OptInfo1=") + detail;
  query += "&OptInfo3=" + traces;
  bool malformed = false;
  std::string url = JoinQuery(logging, query, &malformed);
  if (malformed) MacWarnTrace("CGpcWindow::WriteErrorLog,LoggingURL is not right!");
  ChangeLocation(nullptr, url.c_str());
  MacInfoTrace("CGpcWindow::WriteErrorLog,Save the error message log to [%s] is [%s]", url.c_str(), "SUCCESS");
  return 1;
}

bool CGpcWindow::GetFileAtUrl(GpcGetFileCallback callback, void* user_data, const char* url) {
  if (url)
    MacInfoTrace("CGpcWindow::GetFileAtUrl,url=[%s]", url);
  else
    MacInfoTrace("CGpcWindow::GetFileAtUrl");
  auto item = std::make_unique<CGetFileItem>();
  item->callback = callback;
  item->user_data = user_data;
  item->url = url ? url : "";
  m_vectorFileItem.push_back(std::move(item));
  return true;
}

int CGpcWindow::UnpackFile(const char* archive, const char* destination) {
  return UnpackFileFrom(archive, -1, destination);
}

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// No write access for group and others below folder; links are left alone.
void DropGroupAndOtherWrite(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::perms drop = fs::perms::group_write | fs::perms::others_write;
  fs::permissions(folder, drop, fs::perm_options::remove | fs::perm_options::nofollow, ec);
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_symlink(ec)) fs::permissions(it->path(), drop, fs::perm_options::remove, ec);
}

}  // namespace

int CGpcWindow::UnpackFileFrom(const char* archive, int fd, const char* destination) {
  if (!archive) {
    MacErrorTrace("CGpcWindow::UnpackFile,src file is nil!");
    return 20100;
  }
  static const unsigned char kSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  unsigned char head[6] = {};
  const int rfd = fd >= 0 ? fd : open(archive, O_RDONLY | O_CLOEXEC);
  const bool is7z = rfd >= 0 && pread(rfd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                    memcmp(head, kSignature, sizeof head) == 0;
  if (fd < 0 && rfd >= 0) close(rfd);
  std::string dest = destination ? destination : "";
  while (dest.size() > 1 && dest.back() == '/') dest.pop_back();
  if (!is7z) {
    MacInfoTrace("CGpcWindow::UnpackFile, srcFile = %s, destFile = %s,b7zipFormat = %d", archive, dest.c_str(), 0);
    MacErrorTrace("CGpcWindow::UnpackFile,file is not 7zip file!");
    return 20009;
  }
  if (dest.empty()) return 20100;
  std::string target = dest;
  if (EndsWith(dest, ".app") || EndsWith(dest, ".bundle") || EndsWith(dest, ".pkg") || EndsWith(dest, ".framework"))
    target = std::filesystem::path(dest).parent_path().string();
  if (!m_lib7zip) {
    std::string plugin = GpcPluginBundlePath();
    if (plugin.empty()) return 20100;
    std::string path = plugin + "/Frameworks/" + kGpcLib7zipName;
    m_lib7zip = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!m_lib7zip) {
      const char* err = dlerror();
      MacErrorTrace("dlopen lib7zip.dylib RTLD_LAZY failed, path = %s, err = %s", path.c_str(), err ? err : "");
      return 20007;
    }
    m_decompress7z = reinterpret_cast<GpcDecompressFile7zFn>(dlsym(m_lib7zip, kGpcDecompressFile7zName));
    if (!m_decompress7z) {
      const char* err = dlerror();
      MacErrorTrace("dlsym lib7zip.dylib failed, path = %s, err = %s", path.c_str(), err ? err : "");
      return 20007;
    }
    MacInfoTrace("Load 7zip.dylib success");
  }
  if (!m_decompress7z) {
    MacErrorTrace("interface in 7zip.dylib failed!");
    return 20007;
  }
  // The library unpacks into a folder of its own beside the destination
  // and moves the result over it only when the whole archive unpacked, so
  // a failure keeps what was installed. A checked descriptor is read
  // through its own name, never the path that may have been replaced.
  const std::string source = fd >= 0 ? "/proc/self/fd/" + std::to_string(fd) : std::string(archive);
  int rc = m_decompress7z(source.c_str(), target.c_str());
  if (rc != 0) {
    MacErrorTrace("CGpcWindow::UnpackFile,call GpcDecompressFile7z failed[%d],destfile=%s!", rc, dest.c_str());
    return rc;
  }
  RemoveFile(archive);
  DropGroupAndOtherWrite(target);
  MacInfoTrace("CGpcWindow::UnpackFile,unpack file success!");
  return 0;
}

void CGpcWindow::CheckFileDownloading() {
  if (m_vectorFileItem.empty()) return;
  if (!m_httpDownloadMode) {
    if (m_gpcStream) return;
    if (!m_gpcSap) m_gpcSap = m_provider->RegisterSap(&OwnStreamCallback, this);
    if (!OpenDownloadingStreamFile()) return;
    const std::string& url = m_vectorFileItem.front()->url;
    CGpcStream* stream = nullptr;
    m_provider->StreamGet(m_gpcSap, url.empty() ? nullptr : url.c_str(), 0, &stream);
    if (!stream) {
      CloseDownloadingStreamFile();
      RemoveFile(m_streamFilePath);
      m_streamFilePath.clear();
      return;
    }
    m_gpcStream = stream;
    m_streamItemFinished = false;
    return;
  }
  for (auto& task : m_downloadTasks) {
    if (task && (task->State() == kDownloadFailed || task->State() == kDownloadProxyAsked)) {
      MacWarnTrace("CGpcWindow::CheckFileDownloading,need use old download mode!");
      m_httpDownloadMode = 0;
      for (int i = 0; i < kGpcDownloadSlots; ++i) {
        m_downloadTasks[i].reset();
        m_downloadUrls[i].clear();
      }
      return;
    }
  }
  for (auto& task : m_downloadTasks)
    if (task && task->State() == kDownloading) task->CheckTask();
  for (const auto& item : m_vectorFileItem) {
    bool running = false;
    for (const auto& task : m_downloadTasks)
      if (task && task->Item() == item.get()) running = true;
    if (running) continue;
    int slot = -1;
    for (int i = 0; i < kGpcDownloadSlots && slot < 0; ++i)
      if (!m_downloadTasks[i]) slot = i;
    if (slot < 0) break;
    MacInfoTrace("CGpcWindow::CheckFileDownloading,index[%d] stream is nil,create new download task!", slot);
    MacInfoTrace("CGpcWindow::CheckFileDownloading,url=[%s]", item->url.c_str());
    m_downloadTasks[slot] = std::make_unique<GPCDownloadTask>(item->url.c_str(), false, this);
    m_downloadTasks[slot]->SetItem(item.get());
    m_downloadUrls[slot] = item->url.substr(0, 1023);
    m_downloadTasks[slot]->Start();
  }
}

void CGpcWindow::OnDataReceived(int32_t bytes, CGetFileItem* item) {
  if (!item) return;
  item->received += bytes;
  if (item->callback)
    item->callback(GetGpcCookie(), item->user_data, kGpcGetFileProgress,
                   reinterpret_cast<const void*>(static_cast<intptr_t>(bytes)));
}

void CGpcWindow::OnDownloadCompleate() { CheckDownloadingTasks(); }

void CGpcWindow::CheckDownloadingTasks() {
  for (int i = 0; i < kGpcDownloadSlots; ++i) {
    if (!m_downloadTasks[i] || m_downloadTasks[i]->State() != kDownloadCompleted) continue;
    MacInfoTrace("CGpcWindow::CheckDownloadingTasks,begin handle stream[%d],url[%s]", i, m_downloadUrls[i].c_str());
    GPCDownloadTask* task = m_downloadTasks[i].get();
    m_finishedTasks.push_back(std::move(m_downloadTasks[i]));
    m_downloadUrls[i].clear();
    if (CGetFileItem* item = task->Item()) {
      GpcGetFileCallback callback = item->callback;
      void* user_data = item->user_data;
      std::string url = item->url;
      for (auto it = m_vectorFileItem.begin(); it != m_vectorFileItem.end(); ++it)
        if (it->get() == item) {
          MacInfoTrace("CGpcWindow::CheckDownloadingTasks,m_vectorFileItem erase item[%s]", url.c_str());
          m_vectorFileItem.erase(it);
          break;
        }
      task->SetItem(nullptr);
      if (callback) callback(GetGpcCookie(), user_data, kGpcGetFileFinished, task->FilePath().c_str());
    }
    MacInfoTrace("CGpcWindow::CheckDownloadingTasks,end handle stream[%d]", i);
  }
}

int32_t CGpcWindow::OnGpcStreamMessage(GPCMessage* m) {
  switch (m->type) {
    case GPC_STREAM_READY: MacDebugTrace("CGpcWindow::OnGpcStreamMessage:GPC_STREAM_READY"); break;
    case GPC_STREAM_DATA: AppendToDownloadingStreamFile(m->data.data, m->data.length); break;
    case GPC_STREAM_FILE: MacDebugTrace("CGpcWindow::OnGpcStreamMessage:GPC_STREAM_FILE"); break;
    case GPC_STREAM_DESTROY:
      if (m->stream != m_gpcStream) break;
      if (!m_streamItemFinished) FinishDownloadingStreamFile(m->destroy.reason == NPRES_DONE);
      if (!m_vectorFileItem.empty()) m_vectorFileItem.erase(m_vectorFileItem.begin());
      m_gpcStream = nullptr;
      m_streamItemFinished = false;
      break;
    case GPC_STREAM_DELETE: MacDebugTrace("CGpcWindow::OnGpcStreamMessage:GPC_STREAM_DELETE"); break;
    case GPC_PENDING_RELEASE: MacDebugTrace("CGpcWindow::OnGpcStreamMessage:GPC_PENDING_RELEASE"); break;
    case GPC_SAP_DETACH:
      m_gpcStream = nullptr;
      m_gpcSap = nullptr;
      break;
    default: break;
  }
  return 0;
}

bool CGpcWindow::OpenDownloadingStreamFile() {
  std::string folder = GetTempPath();
  if (folder.empty()) return false;
  if (folder.back() != '/') folder += '/';
  for (int tries = 0; tries < 100; ++tries) {
    std::string path;
    if (GetTempFileName(folder, "APK", path) == 0) return false;
    m_streamFd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_streamFd >= 0) {
      m_streamFilePath = path;
      MacInfoTrace("CGpcWindow::OpenDownloadingStreamFile,file=%s", path.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void CGpcWindow::AppendToDownloadingStreamFile(const void* data, int32_t length) {
  if (m_streamFd < 0 || m_streamItemFinished || m_vectorFileItem.empty() || !data || length <= 0) return;
  if (int64_t{m_vectorFileItem.front()->received} + length > GpcMaxDownloadBytes()) {
    // The rest of the stream is dropped: the file is gone already.
    MacErrorTrace("CGpcWindow::AppendToDownloadingStreamFile,file passes %lld bytes, refused!",
                  static_cast<long long>(GpcMaxDownloadBytes()));
    FinishDownloadingStreamFile(false);
    return;
  }
  const char* p = static_cast<const char*>(data);
  size_t left = static_cast<size_t>(length);
  while (left > 0) {
    ssize_t w = write(m_streamFd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      MacErrorTrace("CGpcWindow::AppendToDownloadingStreamFile,write file failed, maybe disk is full!");
      ShowMessage(109, nullptr);
      // A short file is no download: the item fails now, once.
      FinishDownloadingStreamFile(false);
      return;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  CGetFileItem* item = m_vectorFileItem.front().get();
  item->received += length;
  MacDebugTrace("CGpcWindow::AppendToDownloadingStreamFile,dwonloading file=%s,%d bytes", m_streamFilePath.c_str(),
                item->received);
  if (item->callback)
    item->callback(GetGpcCookie(), item->user_data, kGpcGetFileProgress,
                   reinterpret_cast<const void*>(static_cast<intptr_t>(length)));
}

void CGpcWindow::FinishDownloadingStreamFile(bool success) {
  MacInfoTrace("CGpcWindow::FinishDownloadingStreamFile,bsuccess=%d", success ? 1 : 0);
  CloseDownloadingStreamFile();
  m_streamItemFinished = true;
  if (!m_vectorFileItem.empty()) {
    CGetFileItem* item = m_vectorFileItem.front().get();
    if (item->received != 0)
      MacInfoTrace("CGpcWindow::FinishDownloadingStreamFile,dwonloaded file=%s,%d bytes", m_streamFilePath.c_str(),
                   item->received);
    else if (item->url.find("/client/") != std::string::npos)
      MacErrorTrace("CGpcWindow::FinishDownloadingStreamFile,[%s] Can't Find on Client Package!", item->url.c_str());
    if (item->callback)
      item->callback(GetGpcCookie(), item->user_data, kGpcGetFileFinished,
                     success && !m_streamFilePath.empty() ? m_streamFilePath.c_str() : nullptr);
  }
  if (!m_streamFilePath.empty()) RemoveFile(m_streamFilePath);
  m_streamFilePath.clear();
}

void CGpcWindow::CloseDownloadingStreamFile() {
  if (m_streamFd >= 0) close(m_streamFd);
  m_streamFd = -1;
}

void CGpcWindow::CleanupDownloadingStreamFiles() {
  CloseDownloadingStreamFile();
  if (!m_streamFilePath.empty()) RemoveFile(m_streamFilePath);
  m_streamFilePath.clear();
}

bool CGpcWindow::isMyURL(const char* url) const {
  return url && !m_vectorFileItem.empty() && m_vectorFileItem.front()->url == url;
}

void CGpcWindow::OnStreamNetworkError(const char* url) {
  if (m_httpDownloadMode || !m_gpcStream || m_streamItemFinished || !isMyURL(url)) return;
  FinishDownloadingStreamFile(false);
}

void CGpcWindow::InitExtension() {
  MacInfoTrace("CGpcWindow::InitExtension,Begin");
  m_extMgr->Stamp(kGpcLoadExtension);
  std::string path = m_extMgr->GetExtensionPath(UsesOwnExtension());
  if (!UsesOwnExtension()) {
    std::unique_ptr<platform::Bundle> probe = platform::Bundle::Open(path);
    if (!probe) {
      MacWarnTrace("CGpcWindow::InitExtension, cannot load bundle %s,  We will switch to local plugin's extention",
                   path.c_str());
      path = m_extMgr->GetExtensionPath(true);
    } else if (!GpcIsLoadableObject(probe->ExecutablePath())) {
      MacWarnTrace(
          "CGpcWindow::InitExtension, bundle( %s ) has no arch 64bit. We will switch to local plugin's extention",
          path.c_str());
      path = m_extMgr->GetExtensionPath(true);
    }
  }
  m_extBundle = LoadLibrary(path);
  if (m_extBundle) {
    MacInfoTrace("CGpcWindow::InitExtension,load GPC extension:%s success!", path.c_str());
    m_gpcInitInstance = reinterpret_cast<GpcInitInstanceFn>(GetFunctionPointer(m_extBundle, "GpcInitInstance"));
    m_gpcExitInstance = reinterpret_cast<GpcExitInstanceFn>(GetFunctionPointer(m_extBundle, "GpcExitInstance"));
    m_gpcActionNotify = reinterpret_cast<GpcActionNotifyFn>(GetFunctionPointer(m_extBundle, "GpcActionNotify"));
    m_gpcSetWindow = reinterpret_cast<GpcSetWindowFn>(GetFunctionPointer(m_extBundle, "GpcSetWindow"));
    m_gpcHandleEvent = reinterpret_cast<GpcHandleEventFn>(GetFunctionPointer(m_extBundle, "GpcHandleEvent"));
  } else {
    MacErrorTrace("CGpcWindow::InitExtension,load GPC extension:%s failed!", path.c_str());
  }
  if (!m_extBundle || !m_gpcInitInstance) {
    if (m_extBundle) MacErrorTrace("CGpcWindow::InitExtension,real load GPC extension:%s failed!", path.c_str());
    if (!m_shown107) {
      m_shown107 = true;
      ShowMessage(107, nullptr);
    }
    m_stopped = 1;
    MacInfoTrace("CGpcWindow::InitExtension,End");
    return;
  }
  MacInfoTrace("CGpcWindow::InitExtension,Initialize GPC extension...");
  int32_t rc = m_gpcInitInstance(GetGpcCookie(), &GpcHostFunctionTable(), &m_extHandle);
  MacInfoTrace("CGpcWindow::InitExtension,Initialize GPC extension,return value =%d", rc);
  // The heartbeat starts only once the extension is initialised.
  m_gpcHeartbeat = reinterpret_cast<GpcHeartbeatFn>(GetFunctionPointer(m_extBundle, "GpcHeartbeat"));
  MacInfoTrace("CGpcWindow::InitExtension,End");
}

void CGpcWindow::ExitExtension() {
  MacInfoTrace("CGpcWindow::ExitExtension,Begin");
  if (GpcExitInstanceFn exit_instance = m_gpcExitInstance) {
    m_gpcExitInstance = nullptr;
    exit_instance(GetGpcCookie(), m_extHandle);
  }
  if (m_extBundle) FreeLibrary(m_extBundle);
  m_extBundle = nullptr;
  m_extHandle = nullptr;
  m_gpcInitInstance = nullptr;
  m_gpcHeartbeat = nullptr;
  m_gpcActionNotify = nullptr;
  m_gpcSetWindow = nullptr;
  m_gpcHandleEvent = nullptr;
}
